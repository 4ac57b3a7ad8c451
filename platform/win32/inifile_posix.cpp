// INI files over POSIX files. A file is read whole into lines; a write changes the lines and
// replaces the file through a temporary file and rename(), under an flock() of the folder that
// serialises writers of every process.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/rtl/strings.h"
#include "platform/win32/profile.h"
#include "platform/win32/profilefolder.h"

namespace {

// HookLock guards only the std::function; ReplaceFile copies the hook under the lock and calls it
// with the lock released, so the hook may itself call ZynIniSetWriteHook without deadlock.
std::mutex HookLock;
std::function<void()> WriteHook;

Integer ErrnoToError(int E) {
    switch (E) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_WRITE_FAULT;
    }
}

String Arg(const char* P) {
    return P ? String(P) : String();
}

// Any byte up to the space counts as blank, control characters and '\r' included, which is how a
// CR LF line's '\r' falls away when trimmed; the unsigned cast keeps bytes from 0x80 up non-blank.
bool IsBlank(char C) {
    return static_cast<unsigned char>(C) <= ' ';
}

using TView = std::string_view;

TView TrimView(TView V) {
    while (!V.empty() && IsBlank(V.front())) V.remove_prefix(1);
    while (!V.empty() && IsBlank(V.back())) V.remove_suffix(1);
    return V;
}

// Case-insensitive byte-by-byte comparison through UpCase; different lengths never match.
bool SameTextView(TView A, const String& B) {
    if (A.size() != B.size()) return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (UpCase(A[I]) != UpCase(B[I])) return false;
    return true;
}

// The file as lines. Each line keeps its own ending ('\r' stays at its end when the file has
// CR LF breaks), so that lines we do not change are written back byte for byte. Lines are views
// into the file's text or into lines added since; reading looks at most lines only far enough
// to know their kind, which keeps a read of a large file cheap.
struct TIniText {
    TIniText() = default;
    TIniText(const TIniText&) = delete;  // the lines point into this object
    TIniText& operator=(const TIniText&) = delete;

    // A UTF-8 byte order mark taken off the front of Text and put back by Save.
    String Bom;
    // Owns the file's bytes; views in Lines point into it.
    String Text;
    // New lines live here: push_back on a deque leaves existing elements in place, so views
    // already taken stay valid.
    std::deque<String> Added;
    std::vector<TView> Lines;
    // False when the last line had no '\n' after it; only Load clears it, and edits that add a
    // last line set it again.
    bool FinalBreak = true;
    // Decided by the first line alone and applied to every line added.
    bool CrLf = false;

    enum TKind { lkBlank, lkComment, lkSection, lkEntry };
    struct TParsed {
        TKind Kind;
        String Name;   // section or entry name, trimmed
        String Value;  // entry value, trimmed, quotes still on
    };

    // Only the first non-blank character counts: ';' starts a comment, '[' a section header even
    // without a closing ']', and anything else, a line without '=' too, is an entry.
    static TKind KindOf(TView Raw) {
        const TView T = TrimView(Raw);
        if (T.empty()) return lkBlank;
        if (T[0] == ';') return lkComment;
        return T[0] == '[' ? lkSection : lkEntry;
    }

    // The trimmed name of a section header or of an entry.
    static TView NameOf(TView Raw) {
        const TView T = TrimView(Raw);
        // A header's name runs to the first ']' or to the end, so '[ Main ] x' gives 'Main'. An
        // entry's name is everything before the first '=', or the whole line: '  Width = 3' gives
        // 'Width'.
        if (!T.empty() && T[0] == '[') {
            const auto Close = T.find(']');
            return TrimView(T.substr(1, Close == TView::npos ? TView::npos : Close - 1));
        }
        return TrimView(T.substr(0, T.find('=')));
    }

    static TParsed Parse(TView Raw) {
        const TKind Kind = KindOf(Raw);
        if (Kind != lkSection && Kind != lkEntry) return {Kind, {}, {}};
        const TView T = TrimView(Raw);
        // The value follows the first '=', so 'a = b = c' has name 'a' and value 'b = c'; an entry
        // without '=' has an empty value.
        const auto Eq = Kind == lkEntry ? T.find('=') : TView::npos;
        return {Kind, String(NameOf(Raw)),
                Eq == TView::npos ? String() : String(TrimView(T.substr(Eq + 1)))};
    }

    // Splits at each '\n' with '\r' kept: 'a\nb' gives lines 'a' and 'b' with FinalBreak false,
    // 'a\n' gives the single line 'a', and an empty file gives no lines.
    void Load(const String& Content) {
        Text = Content;
        if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            Bom = Text.substr(0, 3);
            Text.erase(0, 3);
        }
        Lines.clear();
        const TView All(Text);
        size_t Start = 0;
        while (Start < All.size()) {
            size_t End = All.find('\n', Start);
            if (End == TView::npos) {
                Lines.push_back(All.substr(Start));
                FinalBreak = false;
                break;
            }
            Lines.push_back(All.substr(Start, End - Start));
            Start = End + 1;
        }
        CrLf = !Lines.empty() && !Lines[0].empty() && Lines[0].back() == '\r';
    }

    // For unedited lines this gives back exactly the bytes Load was given, which ModifyIni relies
    // on to tell whether anything changed.
    String Save() const {
        String Out = Bom;
        for (size_t I = 0; I < Lines.size(); ++I) {
            Out += Lines[I];
            if (I + 1 < Lines.size() || FinalBreak) Out += '\n';
        }
        return Out;
    }

    // Stores the line, with '\r' added in a CR LF file, and returns a view of the stored copy.
    TView NewLine(const String& Line) {
        Added.push_back(CrLf ? Line + "\r" : Line);
        return Added.back();
    }

    // Sections named Name: each as [header index, end index) of its lines; a section ends at
    // the next header of any name.
    std::vector<std::pair<size_t, size_t>> Sections(const String& Name) const {
        std::vector<std::pair<size_t, size_t>> Found;
        for (size_t I = 0; I < Lines.size(); ++I) {
            if (KindOf(Lines[I]) != lkSection) continue;
            // An end of 0 marks a section still open, which no closed section can have since its
            // end lies past its header; the next header of any name closes it. Example: '[A]',
            // 'x=1', '[B]', '[a]' give A the ranges [0, 2) and [3, 4).
            if (!Found.empty() && Found.back().second == 0) Found.back().second = I;
            if (SameTextView(NameOf(Lines[I]), Name)) Found.push_back({I, 0});
        }
        if (!Found.empty() && Found.back().second == 0) Found.back().second = Lines.size();
        return Found;
    }

    // Looks only in the first section of that name and returns its first matching entry; comments
    // and blank lines are skipped.
    bool FindEntry(const String& Section, const String& Key, size_t& Index) const {
        const auto Found = Sections(Section);
        if (Found.empty()) return false;
        for (size_t I = Found[0].first + 1; I < Found[0].second; ++I)
            if (KindOf(Lines[I]) == lkEntry && SameTextView(NameOf(Lines[I]), Key)) {
                Index = I;
                return true;
            }
        return false;
    }
};

// Strips one pair of matching single or double quotes; a lone quote or mismatched quotes stay as
// they are.
String Unquote(const String& V) {
    if (V.size() >= 2 && (V[0] == '"' || V[0] == '\'') && V.back() == V[0])
        return V.substr(1, V.size() - 2);
    return V;
}

// The value as written to the file, quoted when reading would otherwise change it.
String Quote(const String& V) {
    if (V.empty()) return V;
    const bool Quoted = V.size() >= 2 && (V[0] == '"' || V[0] == '\'') && V.back() == V[0];
    // A value already in matching quotes is wrapped again so reading strips only the outer pair,
    // and one with a blank at either end is quoted so trimming keeps it: ' a' is written as "\"
    // a\"".
    if (Quoted || IsBlank(V.front()) || IsBlank(V.back())) return '"' + V + '"';
    return V;
}

bool HasBreak(const String& S) {
    return S.find_first_of("\r\n") != String::npos;
}

// Reads the whole file. A missing file is an empty one; other failures set the error.
bool ReadFile(const String& Path, String& Content, bool& Exists) {
    Content.clear();
    Exists = false;
    const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        // A missing file or folder reads as empty and succeeds; Exists tells ModifyIni whether
        // there are permissions to keep.
        if (errno == ENOENT || errno == ENOTDIR) return true;
        SetLastError(ErrnoToError(errno));
        return false;
    }
    Exists = true;
    char Buffer[65536];
    for (;;) {
        const ssize_t N = read(Fd, Buffer, sizeof Buffer);
        if (N < 0) {
            if (errno == EINTR) continue;
            SetLastError(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
            close(Fd);
            return false;
        }
        if (N == 0) break;
        Content.append(Buffer, static_cast<size_t>(N));
    }
    close(Fd);
    return true;
}

// A null or empty name is refused; otherwise the name goes through ZynIniFilePath and a missing
// file leaves Ini with no lines.
bool ReadIni(const char* lpFileName, TIniText& Ini) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    String Content;
    bool Exists;
    if (!ReadFile(ZynIniFilePath(lpFileName), Content, Exists)) return false;
    Ini.Load(Content);
    return true;
}

// Loops over partial writes and retries on EINTR; any other error returns false with errno left
// set for the caller.
bool WriteAll(int Fd, const char* Data, size_t Size) {
    while (Size) {
        const ssize_t N = write(Fd, Data, Size);
        if (N < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        Data += N;
        Size -= static_cast<size_t>(N);
    }
    return true;
}

// Replaces the file with Content through a temporary file in the same folder.
bool ReplaceFile(const String& Path, const String& Content, mode_t Mode) {
    static std::atomic<unsigned> Counter{0};
    const auto Slash = Path.find_last_of('/');
    const String Dir = Path.substr(0, Slash + 1);
    // The temporary file sits beside the target, named from a leading dot, the file name, the
    // process id and a per-process counter, so rename() replaces the target in one step on the
    // same file system and concurrent writers do not collide; O_EXCL refuses a name already taken.
    const String Temp = Dir + "." + Path.substr(Slash + 1) + "." + std::to_string(getpid()) + "." +
                        std::to_string(Counter++) + ".tmp";
    const int Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd < 0) {
        SetLastError(ErrnoToError(errno));
        return false;
    }
    // Keep the old file's permissions (open() applied the umask to a new one).
    if (Mode) fchmod(Fd, Mode & 07777);
    // The content goes out in two halves with the write hook called between them, while the
    // temporary file is half written and the target is still untouched.
    const size_t Half = Content.size() / 2;
    bool Ok = WriteAll(Fd, Content.data(), Half);
    if (Ok) {
        std::function<void()> Hook;
        {
            std::lock_guard G(HookLock);
            Hook = WriteHook;
        }
        if (Hook) Hook();
    }
    // fsync() before the rename so the data is on disk before the file takes the target's name.
    Ok = Ok && WriteAll(Fd, Content.data() + Half, Content.size() - Half) && fsync(Fd) == 0;
    // errno is kept before close() can change it.
    const int WriteErrno = errno;
    close(Fd);
    // A rename failure reports rename()'s errno, a write failure the saved one; either way the
    // temporary file is removed.
    if (!Ok || rename(Temp.c_str(), Path.c_str()) != 0) {
        SetLastError(ErrnoToError(Ok ? errno : WriteErrno));
        unlink(Temp.c_str());
        return false;
    }
    // The folder is synced so the rename itself is durable; a failure here does not fail the
    // write.
    const int DirFd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd >= 0) {
        fsync(DirFd);
        close(DirFd);
    }
    return true;
}

// Holds an exclusive lock of a folder, which every INI writer takes before reading the file
// it is about to replace.
class TFolderLock {
public:
    // Blocks until the exclusive lock is held, retrying when a signal interrupts flock(); if the
    // folder cannot be opened no lock is taken and the writer goes on without one.
    explicit TFolderLock(const String& Dir) {
        FFd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFd >= 0)
            while (flock(FFd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~TFolderLock() {
        if (FFd >= 0) close(FFd);  // closing releases the lock
    }
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

private:
    int FFd = -1;
};

// Reads the file, lets Change edit its lines and writes it back when they changed. Change
// returns false (with the error set) to refuse.
bool ModifyIni(const char* lpFileName, const std::function<bool(TIniText&)>& Change) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    String Path = ZynIniFilePath(lpFileName);
    // Write through a symbolic link to the file it names, rather than replacing the link.
    if (char* Real = realpath(Path.c_str(), nullptr)) {
        Path = Real;
        free(Real);
    }
    const String Dir = Path.substr(0, Path.find_last_of('/') + 1);
    // For a bare file name ZynForceFolder is called on ZynWindowsFolder before the folder is
    // checked.
    if (String(lpFileName).find('/') == String::npos) ZynForceFolder(ZynWindowsFolder());
    struct stat DirStat;
    if (stat(Dir.c_str(), &DirStat) != 0 || !S_ISDIR(DirStat.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // The lock is held from before the read until after the rename, so two writers cannot both
    // read the old file and each lose the other's change.
    TFolderLock Lock(Dir);
    String Content;
    bool Exists;
    // A file that exists but cannot be read is never replaced: that would lose its contents.
    if (!ReadFile(Path, Content, Exists)) return false;
    TIniText Ini;
    Ini.Load(Content);
    // A refusal leaves the file untouched.
    if (!Change(Ini)) return false;
    const String NewContent = Ini.Save();
    // Nothing changed (or nothing to delete in a missing file): leave the file alone.
    if (NewContent == Content) return true;
    mode_t Mode = 0;
    struct stat FileStat;
    // A new file gets Mode 0, so ReplaceFile keeps the permissions open() gave it.
    if (Exists && stat(Path.c_str(), &FileStat) == 0) Mode = FileStat.st_mode;
    return ReplaceFile(Path, NewContent, Mode);
}

// A ']' would end the name early when read back, and a line break would split the header line.
bool ValidSection(const String& S) {
    return !S.empty() && !HasBreak(S) && S.find(']') == String::npos;
}

// A key with '=' would split differently when read back; one starting with ';' or '[' would read
// as a comment or a header.
bool ValidKey(const String& K) {
    return !K.empty() && !HasBreak(K) && K.find('=') == String::npos && K[0] != ';' && K[0] != '[';
}

bool Refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// Removes every section of that name, from its header to the next header, comments and blank lines
// included; going from the last range back keeps the earlier ranges' indices valid.
void DeleteSections(TIniText& Ini, const String& Name) {
    const auto Found = Ini.Sections(Name);
    for (auto It = Found.rbegin(); It != Found.rend(); ++It)
        Ini.Lines.erase(Ini.Lines.begin() + static_cast<std::ptrdiff_t>(It->first),
                        Ini.Lines.begin() + static_cast<std::ptrdiff_t>(It->second));
}

// Removes every entry named Key in every section named Section; each section is walked from its
// end back so an erase moves only lines already visited.
void DeleteEntries(TIniText& Ini, const String& Section, const String& Key) {
    const auto Found = Ini.Sections(Section);
    for (auto It = Found.rbegin(); It != Found.rend(); ++It)
        for (size_t I = It->second; I-- > It->first + 1;) {
            const auto P = TIniText::Parse(Ini.Lines[I]);
            if (P.Kind == TIniText::lkEntry && SameText(P.Name, Key))
                Ini.Lines.erase(Ini.Lines.begin() + static_cast<std::ptrdiff_t>(I));
        }
}

// The index after the last non-blank line of a section, where a new entry goes.
size_t EndOfEntries(const TIniText& Ini, const std::pair<size_t, size_t>& Section) {
    size_t End = Section.second;
    // Example: header at 3, 'x=1' at 4, blank lines at 5 and 6, next header at 7 gives 5, so a new
    // entry comes before the blank lines; an empty section gives the line after its header.
    while (End > Section.first + 1 && TIniText::KindOf(Ini.Lines[End - 1]) == TIniText::lkBlank)
        --End;
    return End;
}

// Adds a blank line before the header unless the file is empty or already ends blank, and sets
// FinalBreak so the new last line ends with a line break.
void AppendSection(TIniText& Ini, const String& Name) {
    if (!Ini.FinalBreak) Ini.FinalBreak = true;
    if (!Ini.Lines.empty() && TIniText::KindOf(Ini.Lines.back()) != TIniText::lkBlank)
        Ini.Lines.push_back(Ini.NewLine(""));
    Ini.Lines.push_back(Ini.NewLine("[" + Name + "]"));
}

// Only the first matching entry of the first section of that name is changed, its whole line
// replaced. With no such section, one is appended at the end of the file with this entry;
// otherwise the entry goes after the section's last non-blank line.
void SetEntry(TIniText& Ini, const String& Section, const String& Key, const String& Value) {
    size_t Index;
    if (Ini.FindEntry(Section, Key, Index)) {
        // Keep the name as the file spells it.
        const String Name = TIniText::Parse(Ini.Lines[Index]).Name;
        // Example: the file has 'Width = 1', Key is 'width' and Value is '2': the line becomes
        // 'Width=2'.
        Ini.Lines[Index] = Ini.NewLine(Name + "=" + Quote(Value));
        return;
    }
    auto Found = Ini.Sections(Section);
    if (Found.empty()) {
        AppendSection(Ini, Section);
        Ini.Lines.push_back(Ini.NewLine(Key + "=" + Quote(Value)));
        return;
    }
    const size_t At = EndOfEntries(Ini, Found[0]);
    // An entry added as the file's last line gets a line break after it.
    if (At == Ini.Lines.size()) Ini.FinalBreak = true;
    Ini.Lines.insert(Ini.Lines.begin() + static_cast<std::ptrdiff_t>(At),
                     Ini.NewLine(Key + "=" + Quote(Value)));
}

// Copies a zero-separated list into the caller's buffer, cutting it as the platform does.
DWORD CopyList(const std::vector<String>& Items, char* Buffer, DWORD nSize) {
    if (!Buffer || nSize == 0) return 0;
    // A one-byte buffer only gets the terminating zero.
    if (nSize == 1) {
        Buffer[0] = '\0';
        return 0;
    }
    String All;
    for (const String& Item : Items) {
        All += Item;
        All += '\0';
    }
    // The list fits when there is room for a second terminating zero: 'ab' and 'cd' make 6 bytes,
    // so nSize 7 returns 6. An empty list is written as two zeros.
    if (All.size() + 1 <= nSize) {
        std::memcpy(Buffer, All.data(), All.size());
        Buffer[All.size()] = '\0';
        if (All.empty() && nSize > 1) Buffer[1] = '\0';
        return static_cast<DWORD>(All.size());
    }
    // Otherwise the list is cut at nSize - 2 bytes, possibly inside an item, and ended with two
    // zeros: for the same list nSize 5 gives 'a', 'b' and three zeros and returns 3.
    std::memcpy(Buffer, All.data(), nSize - 2);
    Buffer[nSize - 2] = '\0';
    Buffer[nSize - 1] = '\0';
    SetLastError(ERROR_MORE_DATA);
    return nSize - 2;
}

DWORD CopyValue(const String& Value, char* Buffer, DWORD nSize) {
    if (!Buffer || nSize == 0) return 0;
    // Fits when a byte is left for the terminator; otherwise it is cut to nSize - 1 bytes: 'hello'
    // with nSize 4 gives 'hel', returns 3 and sets ERROR_MORE_DATA.
    if (Value.size() < nSize) {
        std::memcpy(Buffer, Value.c_str(), Value.size() + 1);
        return static_cast<DWORD>(Value.size());
    }
    std::memcpy(Buffer, Value.data(), nSize - 1);
    Buffer[nSize - 1] = '\0';
    SetLastError(ERROR_MORE_DATA);
    return nSize - 1;
}

// Case-insensitive; the first spelling met is kept and later ones are dropped.
void AddUnique(std::vector<String>& List, const String& Name) {
    for (const String& S : List)
        if (SameText(S, Name)) return;
    List.push_back(Name);
}

}  // namespace

// A name without '/' lives in ZynWindowsFolder(); a name with '/' is used as given, relative ones
// included.
String ZynIniFilePath(const String& FileName) {
    if (FileName.find('/') == String::npos) return ZynWindowsFolder() + "/" + FileName;
    return FileName;
}

// A null lpAppName lists section names, a null lpKeyName lists the entry names of the first
// matching section, otherwise one value is copied with its quotes stripped. The last error starts
// as ERROR_SUCCESS, so callers can tell a read failure or a cut result from success.
DWORD GetPrivateProfileString(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                              char* lpReturnedString, DWORD nSize, const char* lpFileName) {
    SetLastError(ERROR_SUCCESS);
    TIniText Ini;
    const bool Read = ReadIni(lpFileName, Ini);
    if (!lpAppName) {
        std::vector<String> Names;
        if (Read)
            for (const TView Line : Ini.Lines) {
                const auto P = TIniText::Parse(Line);
                if (P.Kind == TIniText::lkSection) AddUnique(Names, P.Name);
            }
        return CopyList(Names, lpReturnedString, nSize);
    }
    const String Section = Trim(lpAppName);
    if (!lpKeyName) {
        std::vector<String> Names;
        // Found stays empty when the file could not be read.
        const auto Found = Read ? Ini.Sections(Section) : decltype(Ini.Sections(Section)){};
        if (!Found.empty())
            for (size_t I = Found[0].first + 1; I < Found[0].second; ++I) {
                const auto P = TIniText::Parse(Ini.Lines[I]);
                if (P.Kind == TIniText::lkEntry) AddUnique(Names, P.Name);
            }
        return CopyList(Names, lpReturnedString, nSize);
    }
    size_t Index;
    if (Read && Ini.FindEntry(Section, Trim(lpKeyName), Index))
        return CopyValue(Unquote(TIniText::Parse(Ini.Lines[Index]).Value), lpReturnedString, nSize);
    // A readable file (a missing one included) without the entry sets ERROR_FILE_NOT_FOUND; after
    // a read failure ReadIni's error stays. The default loses trailing blanks, and a null default
    // gives an empty string.
    if (Read) SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(TrimRight(Arg(lpDefault)), lpReturnedString, nSize);
}

// Missing names, an unreadable file or a missing entry return nDefault. A present entry is parsed
// as an optional sign and leading decimal digits, stopping at the first other character, so '12px'
// gives 12 and 'abc' or an empty value gives 0, not the default.
UINT GetPrivateProfileInt(const char* lpAppName, const char* lpKeyName, Integer nDefault,
                          const char* lpFileName) {
    TIniText Ini;
    size_t Index;
    if (!lpAppName || !lpKeyName || !ReadIni(lpFileName, Ini) ||
        !Ini.FindEntry(Trim(lpAppName), Trim(lpKeyName), Index))
        return static_cast<UINT>(nDefault);
    const String V = Unquote(TIniText::Parse(Ini.Lines[Index]).Value);
    size_t I = 0;
    bool Negative = false;
    if (I < V.size() && (V[I] == '-' || V[I] == '+')) Negative = V[I++] == '-';
    uint32_t N = 0;
    // Digits accumulate in 32 bits and wrap on overflow; a minus sign negates modulo 2^32, so '-5'
    // returns 4294967291.
    for (; I < V.size() && V[I] >= '0' && V[I] <= '9'; ++I)
        N = N * 10 + static_cast<uint32_t>(V[I] - '0');
    return Negative ? 0u - N : N;
}

// Lists the first section of that name as 'name=value' items with names and values trimmed and
// quotes kept; an entry without '=' appears as its name alone, and comments and blank lines are
// left out.
DWORD GetPrivateProfileSection(const char* lpAppName, char* lpReturnedString, DWORD nSize,
                               const char* lpFileName) {
    SetLastError(ERROR_SUCCESS);
    std::vector<String> Lines;
    TIniText Ini;
    if (lpAppName && ReadIni(lpFileName, Ini)) {
        const auto Found = Ini.Sections(Trim(lpAppName));
        if (!Found.empty())
            for (size_t I = Found[0].first + 1; I < Found[0].second; ++I) {
                const auto P = TIniText::Parse(Ini.Lines[I]);
                if (P.Kind != TIniText::lkEntry) continue;
                String Line(Ini.Lines[I]);
                if (!Line.empty() && Line.back() == '\r') Line.pop_back();
                Lines.push_back(Line.find('=') == String::npos ? P.Name : P.Name + "=" + P.Value);
            }
    }
    return CopyList(Lines, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNames(char* lpszReturnBuffer, DWORD nSize, const char* lpFileName) {
    return GetPrivateProfileString(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

// A null section with a null key and string succeeds at once. Otherwise a null key deletes every
// section of that name, a null string deletes the key from each such section, and anything else
// sets the value. Section and key are trimmed, the value is not: Quote keeps its blanks.
BOOL WritePrivateProfileString(const char* lpAppName, const char* lpKeyName, const char* lpString,
                               const char* lpFileName) {
    SetLastError(ERROR_SUCCESS);
    if (!lpAppName) {
        // Flushing: the files are written at every call already.
        if (!lpKeyName && !lpString) return TRUE;
        return Refuse();
    }
    const String Section = Trim(lpAppName);
    if (!ValidSection(Section)) return Refuse();
    if (!lpKeyName)
        return ModifyIni(lpFileName, [&](TIniText& Ini) {
            DeleteSections(Ini, Section);
            return true;
        });
    const String Key = Trim(lpKeyName);
    if (!ValidKey(Key)) return Refuse();
    if (!lpString)
        return ModifyIni(lpFileName, [&](TIniText& Ini) {
            DeleteEntries(Ini, Section, Key);
            return true;
        });
    const String Value(lpString);
    // A line break in the value would add lines to the file.
    if (HasBreak(Value)) return Refuse();
    return ModifyIni(lpFileName, [&](TIniText& Ini) {
        SetEntry(Ini, Section, Key, Value);
        return true;
    });
}

// Replaces the first section's entries with the items of lpString, each ended by a zero and the
// list by an empty one. Each item is trimmed and its key checked, and one bad item refuses the
// whole call before the file is touched; a null lpString empties the section.
BOOL WritePrivateProfileSection(const char* lpAppName, const char* lpString,
                                const char* lpFileName) {
    SetLastError(ERROR_SUCCESS);
    if (!lpAppName) return Refuse();
    const String Section = Trim(lpAppName);
    if (!ValidSection(Section)) return Refuse();
    std::vector<String> Entries;
    for (const char* P = lpString; P && *P; P += std::strlen(P) + 1) {
        const String Line = Trim(P);
        const auto Eq = Line.find('=');
        if (HasBreak(Line) || !ValidKey(TrimRight(Line.substr(0, Eq)))) return Refuse();
        Entries.push_back(Line);
    }
    return ModifyIni(lpFileName, [&](TIniText& Ini) {
        auto Found = Ini.Sections(Section);
        std::vector<TView> Lines;
        for (const String& E : Entries) Lines.push_back(Ini.NewLine(E));
        if (Found.empty()) {
            AppendSection(Ini, Section);
            Ini.Lines.insert(Ini.Lines.end(), Lines.begin(), Lines.end());
            return true;
        }
        // Later sections of the same name go; the first keeps its place and gets the entries.
        for (size_t I = Found.size(); I-- > 1;)
            Ini.Lines.erase(Ini.Lines.begin() + static_cast<std::ptrdiff_t>(Found[I].first),
                            Ini.Lines.begin() + static_cast<std::ptrdiff_t>(Found[I].second));
        // Everything from the header to the last non-blank line goes, comments included; blank
        // lines after it stay, after the new entries.
        const size_t End = EndOfEntries(Ini, Found[0]);
        if (End == Ini.Lines.size()) Ini.FinalBreak = true;
        Ini.Lines.erase(Ini.Lines.begin() + static_cast<std::ptrdiff_t>(Found[0].first + 1),
                        Ini.Lines.begin() + static_cast<std::ptrdiff_t>(End));
        Ini.Lines.insert(Ini.Lines.begin() + static_cast<std::ptrdiff_t>(Found[0].first + 1),
                         Lines.begin(), Lines.end());
        return true;
    });
}

// win.ini is a bare name, so it is looked up in ZynWindowsFolder().
DWORD GetProfileString(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                       char* lpReturnedString, DWORD nSize) {
    return GetPrivateProfileString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                   "win.ini");
}

UINT GetProfileInt(const char* lpAppName, const char* lpKeyName, Integer nDefault) {
    return GetPrivateProfileInt(lpAppName, lpKeyName, nDefault, "win.ini");
}

BOOL WriteProfileString(const char* lpAppName, const char* lpKeyName, const char* lpString) {
    return WritePrivateProfileString(lpAppName, lpKeyName, lpString, "win.ini");
}

// The hook runs on the writing thread inside ReplaceFile, after half the new content is in the
// temporary file; an empty function removes it.
void ZynIniSetWriteHook(std::function<void()> Hook) {
    std::lock_guard G(HookLock);
    WriteHook = std::move(Hook);
}
