// The recent documents as the XDG bookmark file "recently-used.xbel": one <bookmark> per
// document with its file: URI, when it was added, changed and visited, its MIME type and the
// programs that used it with a count. The file is shared with every program of the desktop,
// so it is edited in place: only the bookmark of the document is touched, everything else is
// kept byte for byte, and the new text replaces the old one with a rename.
#include "platform/shell/recentdocs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/rtl/cmdline.h"
#include "platform/rtl/files.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/contenttypes.h"

namespace {

String EnvOr(const char* Name, const String& Default) {
    const char* V = std::getenv(Name);
    return V && *V ? String(V) : Default;
}

// A path as a file: URI: every byte outside the unreserved set and '/' is %-escaped.
String FileUri(const String& Path) {
    static const char Hex[] = "0123456789ABCDEF";
    String Uri = "file://";
    for (unsigned char C : Path) {
        if (std::isalnum(C) || C == '/' || C == '-' || C == '_' || C == '.' || C == '~') {
            Uri += char(C);
        } else {
            Uri += '%';
            Uri += Hex[C >> 4];
            Uri += Hex[C & 15];
        }
    }
    return Uri;
}

String XmlEscape(const String& Text) {
    String Out;
    for (char C : Text) {
        switch (C) {
            case '&':
                Out += "&amp;";
                break;
            case '<':
                Out += "&lt;";
                break;
            case '>':
                Out += "&gt;";
                break;
            case '"':
                Out += "&quot;";
                break;
            case '\'':
                Out += "&apos;";
                break;
            default:
                Out += C;
        }
    }
    return Out;
}

// Now in the file's time format: UTC with microseconds.
String Stamp() {
    const auto Now = std::chrono::system_clock::now();
    const auto Micros =
        std::chrono::duration_cast<std::chrono::microseconds>(Now.time_since_epoch()).count();
    const std::time_t Seconds = std::time_t(Micros / 1000000);
    std::tm Utc{};
    gmtime_r(&Seconds, &Utc);
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", Utc.tm_year + 1900,
                  Utc.tm_mon + 1, Utc.tm_mday, Utc.tm_hour, Utc.tm_min, Utc.tm_sec,
                  int(Micros % 1000000));
    return Buffer;
}

String MimeTypeOf(const String& Path, bool Folder) {
    if (Folder) return "inode/directory";
    const String Type = ZynSystemContentType(ExtractFileExt(Path));
    return Type.empty() ? String("application/octet-stream") : Type;
}

String ProgramName() {
    const String Name = ExtractFileName(ParamStr(0));
    return Name.empty() ? String("zyn") : Name;
}

String ApplicationElement(const String& Name, const String& Time, int Count) {
    return "<bookmark:application name=\"" + XmlEscape(Name) + "\" exec=\"" +
           XmlEscape("'" + Name + " %u'") + "\" modified=\"" + Time + "\" count=\"" +
           std::to_string(Count) + "\"/>";
}

String NewBookmark(const String& Uri, const String& Mime, const String& Time) {
    return "  <bookmark href=\"" + XmlEscape(Uri) + "\" added=\"" + Time + "\" modified=\"" + Time +
           "\" visited=\"" + Time +
           "\">\n"
           "    <info>\n"
           "      <metadata owner=\"http://freedesktop.org\">\n"
           "        <mime:mime-type type=\"" +
           XmlEscape(Mime) +
           "\"/>\n"
           "        <bookmark:applications>\n"
           "          " +
           ApplicationElement(ProgramName(), Time, 1) +
           "\n"
           "        </bookmark:applications>\n"
           "      </metadata>\n"
           "    </info>\n"
           "  </bookmark>\n";
}

const char* const EmptyFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "</xbel>\n";

// Sets attribute Name inside the tag Text[Begin, End) to Value, adding it when missing.
void SetAttribute(String& Text, size_t Begin, size_t& End, const String& Name,
                  const String& Value) {
    const String Key = " " + Name + "=\"";
    const size_t At = Text.find(Key, Begin);
    if (At != String::npos && At < End) {
        const size_t ValueBegin = At + Key.size();
        const size_t ValueEnd = Text.find('"', ValueBegin);
        if (ValueEnd == String::npos || ValueEnd > End) return;
        Text.replace(ValueBegin, ValueEnd - ValueBegin, Value);
        End = End - (ValueEnd - ValueBegin) + Value.size();
        return;
    }
    const size_t Close = Text[End - 2] == '/' ? End - 2 : End - 1;
    const String Added = Key + Value + "\"";
    Text.insert(Close, Added);
    End += Added.size();
}

// Marks the bookmark that starts at Text[Begin] used again by this program. The file may be
// anyone's: a tag that does not end leaves it as it is.
void Touch(String& Text, size_t Begin, const String& Time) {
    size_t TagEnd = Text.find('>', Begin);
    if (TagEnd == String::npos || Text.find('<', Begin + 1) < TagEnd) return;
    ++TagEnd;
    const bool Empty = Text[TagEnd - 2] == '/';
    SetAttribute(Text, Begin, TagEnd, "modified", Time);
    SetAttribute(Text, Begin, TagEnd, "visited", Time);
    // A bookmark without metadata (written by someone else) keeps having none.
    if (Empty) return;
    const size_t End = Text.find("</bookmark>", TagEnd);
    if (End == String::npos) return;
    const String Name = ProgramName();
    const String Own = "<bookmark:application name=\"" + XmlEscape(Name) + "\"";
    const size_t App = Text.find(Own, TagEnd);
    if (App != String::npos && App < End) {
        size_t AppEnd = Text.find('>', App);
        if (AppEnd == String::npos || Text.find('<', App + 1) < AppEnd) return;
        ++AppEnd;
        int Count = 0;
        const size_t C = Text.find(" count=\"", App);
        if (C != String::npos && C < AppEnd) Count = std::atoi(Text.c_str() + C + 8);
        SetAttribute(Text, App, AppEnd, "modified", Time);
        SetAttribute(Text, App, AppEnd, "count", std::to_string(std::max(Count, 0) + 1));
        return;
    }
    const size_t List = Text.find("</bookmark:applications>", TagEnd);
    if (List != String::npos && List < End)
        Text.insert(List, "  " + ApplicationElement(Name, Time, 1) + "\n        ");
}

bool ReadWhole(const String& Path, String& Text) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) return false;
    std::ostringstream S;
    S << In.rdbuf();
    Text = S.str();
    return true;
}

// Writes Text to a new file beside Path and renames it over Path.
bool Replace(const String& Path, const String& Text) {
    const String Temporary = Path + ".zyn-" + std::to_string(getpid());
    const int Fd = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Fd < 0) return false;
    const bool Written = ::write(Fd, Text.data(), Text.size()) == ssize_t(Text.size());
    ::close(Fd);
    if (!Written || ::rename(Temporary.c_str(), Path.c_str()) != 0) {
        ::unlink(Temporary.c_str());
        return false;
    }
    return true;
}

void AddPath(const String& Path) {
    struct stat St;
    if (Path.empty() || ::stat(Path.c_str(), &St) != 0) return;
    const String File = ZynRecentDocsFile();
    String Text;
    if (!ReadWhole(File, Text) || Text.find("</xbel>") == String::npos) {
        // A file that is not a bookmark file is never overwritten.
        if (FileExists(File)) return;
        Text = EmptyFile;
    }
    const String Uri = FileUri(Path), Time = Stamp();
    const size_t Begin = Text.find("<bookmark href=\"" + XmlEscape(Uri) + "\"");
    if (Begin != String::npos) {
        Touch(Text, Begin, Time);
    } else {
        Text.insert(Text.rfind("</xbel>"),
                    NewBookmark(Uri, MimeTypeOf(Path, S_ISDIR(St.st_mode)), Time));
    }
    ForceDirectories(ExtractFileDir(File));
    Replace(File, Text);
}

}  // namespace

String ZynRecentDocsFile() {
    return EnvOr("XDG_DATA_HOME", EnvOr("HOME", "") + "/.local/share") + "/recently-used.xbel";
}

void SHAddToRecentDocs(UINT uFlags, const void* pv) {
    if (!pv) return;
    switch (uFlags) {
        case SHARD_PIDL:
            AddPath(ZynPathFromIDList(static_cast<LPCITEMIDLIST>(pv)));
            break;
        case SHARD_PATHA:
            AddPath(static_cast<const char*>(pv));
            break;
        default:
            break;
    }
}
