#include "platform/win32/contenttypes.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/rtl/strings.h"

namespace {

struct TGlobType {
    String Type;
    int Weight = 0;
};

// Extension (with its dot) to type, one map for the case-sensitive patterns and one, keyed in
// lower case, for all patterns.
struct TGlobTable {
    std::unordered_map<String, TGlobType> CaseSensitive;
    std::unordered_map<String, TGlobType> AnyCase;
};

// The database folders, the one that wins first.
std::vector<String> MimeFolders() {
    std::vector<String> Folders;
    const char* DataHome = std::getenv("XDG_DATA_HOME");
    const char* Home = std::getenv("HOME");
    if (DataHome && *DataHome)
        Folders.push_back(String(DataHome) + "/mime");
    else if (Home && *Home)
        Folders.push_back(String(Home) + "/.local/share/mime");
    const char* DataDirs = std::getenv("XDG_DATA_DIRS");
    String Dirs = DataDirs && *DataDirs ? DataDirs : "/usr/local/share:/usr/share";
    for (Integer P = Pos(":", Dirs); !Dirs.empty(); P = Pos(":", Dirs)) {
        const String Dir = P > 0 ? Copy(Dirs, 1, P - 1) : Dirs;
        Dirs = P > 0 ? Copy(Dirs, P + 1, Length(Dirs)) : String();
        if (!Dir.empty()) Folders.push_back(Dir + "/mime");
    }
    return Folders;
}

// Keeps the heavier of two patterns for one extension; of equal ones, the first.
void Offer(std::unordered_map<String, TGlobType>& Map, const String& Key, const TGlobType& Entry) {
    auto [It, Added] = Map.try_emplace(Key, Entry);
    if (!Added && Entry.Weight > It->second.Weight) It->second = Entry;
}

// Reads one globs2 file ("weight:type:pattern[:flags]"); only patterns of the form "*.ext"
// name an extension.
TGlobTable ReadGlobs(const String& File) {
    TGlobTable Table;
    std::ifstream In(File);
    String Line;
    while (std::getline(In, Line)) {
        if (Line.empty() || Line[0] == '#') continue;
        const size_t C1 = Line.find(':'), C2 = Line.find(':', C1 + 1);
        if (C1 == String::npos || C2 == String::npos) continue;
        const size_t C3 = Line.find(':', C2 + 1);
        const String Pattern = Line.substr(C2 + 1, C3 == String::npos ? String::npos : C3 - C2 - 1);
        const String Flags = C3 == String::npos ? String() : Line.substr(C3 + 1);
        if (Pattern.size() < 3 || Pattern.compare(0, 2, "*.") != 0 ||
            Pattern.find_first_of("*?[", 1) != String::npos)
            continue;
        const TGlobType Entry{Line.substr(C1 + 1, C2 - C1 - 1),
                              StrToIntDef(Line.substr(0, C1), 50)};
        const String Extension = Pattern.substr(1);
        if (Pos("cs", Flags) > 0)
            Offer(Table.CaseSensitive, Extension, Entry);
        else
            Offer(Table.AnyCase, LowerCase(Extension), Entry);
    }
    return Table;
}

const TGlobTable& Globs() {
    static TGlobTable Table;
    static std::once_flag Once;
    std::call_once(Once, [] {
        // An earlier folder's type for an extension stays.
        for (const String& Folder : MimeFolders()) {
            TGlobTable Own = ReadGlobs(Folder + "/globs2");
            Table.CaseSensitive.merge(Own.CaseSensitive);
            Table.AnyCase.merge(Own.AnyCase);
        }
    });
    return Table;
}

// Replaces the five predefined entities of XML text.
String DecodeEntities(String Text) {
    static const std::pair<const char*, const char*> Entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [From, To] : Entities)
        Text = StringReplace(Text, From, To, TReplaceFlags{rfReplaceAll});
    return Text;
}

// The first "<comment>" element (the one without xml:lang) of a type's file.
String ReadComment(const String& File) {
    std::ifstream In(File);
    String Line;
    while (std::getline(In, Line)) {
        const size_t Start = Line.find("<comment>");
        if (Start == String::npos) continue;
        const size_t End = Line.find("</comment>", Start);
        if (End == String::npos) return String();
        return DecodeEntities(Line.substr(Start + 9, End - Start - 9));
    }
    return String();
}

}  // namespace

String ZynSystemContentTypeComment(const String& Type) {
    // A type names one file below a database folder, never a way out of it.
    if (Type.empty() || Pos("..", Type) > 0 || Type[0] == '/') return String();
    static std::mutex Lock;
    static std::unordered_map<String, String> Cache;
    std::lock_guard<std::mutex> Guard(Lock);
    if (auto It = Cache.find(Type); It != Cache.end()) return It->second;
    String Comment;
    for (const String& Folder : MimeFolders()) {
        Comment = ReadComment(Folder + "/" + Type + ".xml");
        if (!Comment.empty()) break;
    }
    Cache.emplace(Type, Comment);
    return Comment;
}

String ZynSystemContentType(const String& Extension) {
    if (Length(Extension) < 2 || Extension[0] != '.') return String();
    const TGlobTable& Table = Globs();
    if (auto It = Table.CaseSensitive.find(Extension); It != Table.CaseSensitive.end())
        return It->second.Type;
    if (auto It = Table.AnyCase.find(LowerCase(Extension)); It != Table.AnyCase.end())
        return It->second.Type;
    return String();
}
