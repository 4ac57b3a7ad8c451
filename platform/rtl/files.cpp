/*
 * Implements the class library's file routines over POSIX: path strings split on '/', existence
 * checks, folder creation, directory searches, attributes, DOS-style packed file times, disk space
 * and descriptor-based file I/O. A search works in three steps. FindFirst reads and sorts the
 * folder's matching names into a TFindState that the TSearchRec holds through its shared
 * FindHandle. FindMatching then walks that list for FindFirst and FindNext, applying the attribute
 * filter entry by entry, and FindClose releases the list. Attributes are built from stat mode bits
 * and a leading dot, and times are packed in local time by PackDosDateTime and unpacked by
 * FileDateToDateTime. Failures are reported as -1, false or error codes.
 */
#include "platform/rtl/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

namespace {

// Lowercases ASCII letters only, so matching ignores case just for A to Z; other bytes, UTF-8
// included, must match exactly.
char Lower(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C;
}

// Matches name N against mask M, with '?' for any one character and '*' for any run. On a mismatch
// after a star, the latest star takes one more character of N and matching resumes; e.g. mask
// "a*c" against "abxc" fails at 'x' against 'c', backtracks, and then matches.
bool Glob(const char* M, const char* N) {
    // Iterative '*' matching with one backtrack point.
    const char* StarM = nullptr;
    const char* StarN = nullptr;
    while (*N) {
        if (*M == '*') {
            StarM = M++;
            StarN = N;
        } else if (*M == '?' || (*M && Lower(*M) == Lower(*N))) {
            ++M;
            ++N;
        } else if (StarM) {
            M = StarM + 1;
            N = ++StarN;
        } else {
            return false;
        }
    }
    while (*M == '*') ++M;
    return *M == '\0';
}

// Packs a local time into 7 bits of years since 1980, then 4 bits month, 5 day, 5 hour, 6 minute
// and 5 for seconds halved. The 7-bit year limits it to 1980 through 2107; outside that, or if
// localtime_r fails, the result is -1. Example: 10:20:31 stores second field 15, so odd seconds
// round down.
Integer PackDosDateTime(time_t T) {
    struct tm L;
    if (!localtime_r(&T, &L)) return -1;
    const int Year = L.tm_year + 1900;
    if (Year < 1980 || Year > 2107) return -1;
    return static_cast<Integer>(
        (static_cast<uint32_t>(Year - 1980) << 25) | (static_cast<uint32_t>(L.tm_mon + 1) << 21) |
        (static_cast<uint32_t>(L.tm_mday) << 16) | (static_cast<uint32_t>(L.tm_hour) << 11) |
        (static_cast<uint32_t>(L.tm_min) << 5) | static_cast<uint32_t>(L.tm_sec / 2));
}

// Dot-files count as hidden, but the "." and ".." entries do not.
bool IsHiddenName(const String& Name) {
    return !Name.empty() && Name[0] == '.' && Name != "." && Name != "..";
}

// Attributes of an entry from lstat/stat; -1 when it does not exist.
Integer AttrOf(const String& Path, const String& Name, struct stat* Out = nullptr) {
    struct stat L, S;
    if (lstat(Path.c_str(), &L) != 0) return -1;
    Integer Attr = 0;
    // A symlink gets faSymLink plus its target's type and permissions; a dangling link keeps its
    // own lstat data, so it gets neither faDirectory, faArchive nor faSysFile.
    if (S_ISLNK(L.st_mode)) {
        Attr |= faSymLink;
        if (stat(Path.c_str(), &S) != 0) S = L;  // a dangling link shows as itself
    } else {
        S = L;
    }
    // Regular files carry faArchive; devices, pipes and sockets become faSysFile.
    if (S_ISDIR(S.st_mode))
        Attr |= faDirectory;
    else if (S_ISREG(S.st_mode))
        Attr |= faArchive;
    else if (!S_ISLNK(S.st_mode))
        Attr |= faSysFile;
    // Read-only reflects only the owner's write bit.
    if ((S.st_mode & S_IWUSR) == 0) Attr |= faReadOnly;
    if (IsHiddenName(Name)) Attr |= faHidden;
    // Out receives the target's stat, so a link reports its target's size and time.
    if (Out) *Out = S;
    return Attr;
}

// One search: the matching names read once by FindFirst, with Next indexing the next one to check.
struct TFindState {
    std::vector<String> Names;
    size_t Next = 0;
    String Dir;  // with its trailing '/'
    Integer ExcludeAttr = 0;
};

// Fills F with the next entry that passes the attribute filter; false when none is left.
bool FindMatching(TSearchRec& F) {
    // Attributes are read only here, so an entry deleted since FindFirst makes AttrOf return -1
    // and is skipped.
    auto* State = static_cast<TFindState*>(F.FindHandle.get());
    if (!State) return false;
    while (State->Next < State->Names.size()) {
        const String& Name = State->Names[State->Next++];
        struct stat S;
        Integer Attr = AttrOf(State->Dir + Name, Name, &S);
        if (Attr < 0 || (Attr & State->ExcludeAttr) != 0) continue;
        F.Name = Name;
        F.Attr = Attr;
        // Folders report size 0; Time is -1 when the modification time lies outside the DOS range.
        F.Size = (Attr & faDirectory) ? 0 : static_cast<Int64>(S.st_size);
        F.Time = PackDosDateTime(S.st_mtime);
        return true;
    }
    return false;
}

// Drive 0 is the current folder and 1 the file-system root; any other number has no root, so
// DiskFree and DiskSize answer -1.
String DriveRoot(Byte Drive) {
    if (Drive == 0) return ".";
    if (Drive == 1) return "/";
    return String();
}

}  // namespace

// Index is 1-based; an index out of range gives false.
bool IsPathDelimiter(const String& S, Integer Index) {
    return Index >= 1 && Index <= Length(S) && S[Index - 1] == PathDelim;
}

String ExtractFilePath(const String& FileName) {
    // Keeps everything up to and including the last '/': "/a/b.txt" gives "/a/", and a bare name
    // gives an empty string.
    return Copy(FileName, 1, LastDelimiter("/", FileName));
}

String ExtractFileDir(const String& FileName) {
    Integer I = LastDelimiter("/", FileName);
    // Drops the last delimiter unless it is the first character or follows another delimiter:
    // "/a/b.txt" gives "/a", "/x" gives "/".
    if (I > 1 && FileName[I - 1] == PathDelim && !IsDelimiter("/", FileName, I - 1)) --I;
    return Copy(FileName, 1, I);
}

String ExtractFileName(const String& FileName) {
    return Copy(FileName, LastDelimiter("/", FileName) + 1, Length(FileName));
}

String ExtractFileExt(const String& FileName) {
    // Only a dot after the last '/' starts an extension: "x.tar.gz" gives ".gz", "a.b/c" gives "",
    // ".bashrc" gives the whole name.
    Integer I = LastDelimiter("./", FileName);
    if (I > 0 && FileName[I - 1] == '.') return Copy(FileName, I, Length(FileName));
    return String();
}

String ChangeFileExt(const String& FileName, const String& Extension) {
    Integer I = LastDelimiter("./", FileName);
    // With no extension the new one is appended, so "a" with ".txt" gives "a.txt"; an empty
    // Extension removes the old one.
    if (I == 0 || FileName[I - 1] != '.') I = Length(FileName) + 1;
    return Copy(FileName, 1, I - 1) + Extension;
}

String IncludeTrailingPathDelimiter(const String& S) {
    // An empty string becomes "/", since position 0 is never a delimiter.
    if (IsPathDelimiter(S, Length(S))) return S;
    return S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
    // The size check keeps a lone "/" intact.
    if (S.size() > 1 && IsPathDelimiter(S, Length(S))) return S.substr(0, S.size() - 1);
    return S;
}

// Resolves "." and ".." by text alone, without the file system, so symlinks are not followed and
// ".." at the root is dropped. Example: with current folder "/home/u", "../x/./y/" gives
// "/home/x/y/".
String ExpandFileName(const String& FileName) {
    String Full = FileName;
    if (Full.empty() || Full[0] != PathDelim)
        Full = IncludeTrailingPathDelimiter(GetCurrentDir()) + Full;
    std::vector<String> Parts;
    size_t I = 0;
    // The <= bound also processes the last segment, even the empty one after a trailing '/'.
    while (I <= Full.size()) {
        size_t J = Full.find(PathDelim, I);
        if (J == String::npos) J = Full.size();
        String Part = Full.substr(I, J - I);
        if (Part == "..") {
            if (!Parts.empty()) Parts.pop_back();
        } else if (!Part.empty() && Part != ".") {
            Parts.push_back(Part);
        }
        I = J + 1;
    }
    String Result;
    for (const String& P : Parts) Result += PathDelim + P;
    if (Result.empty()) return String(1, PathDelim);
    // A trailing delimiter names the folder itself; keep it, as the name was given.
    if (Full.size() > 1 && Full.back() == PathDelim) Result += PathDelim;
    return Result;
}

bool FileExists(const String& FileName) {
    struct stat S;
    // stat follows symlinks, so a link to a file counts and a dangling link does not.
    return !FileName.empty() && stat(FileName.c_str(), &S) == 0 && !S_ISDIR(S.st_mode);
}

bool DirectoryExists(const String& Directory) {
    struct stat S;
    return !Directory.empty() && stat(Directory.c_str(), &S) == 0 && S_ISDIR(S.st_mode);
}

bool ForceDirectories(const String& Dir) {
    // An empty name raises EInOutError instead of returning false.
    if (Dir.empty()) throw EInOutError(SCannotCreateDir);
    // The path is made absolute, then missing ancestors are created first by recursion, which
    // stops at "/", whose parent is itself.
    String D = ExcludeTrailingPathDelimiter(ExpandFileName(Dir));
    if (DirectoryExists(D)) return true;
    String Parent = ExtractFileDir(D);
    if (Parent != D && !Parent.empty() && !ForceDirectories(Parent)) return false;
    // Checking again after a failed mkdir accepts a folder created meanwhile by another process.
    return CreateDir(D) || DirectoryExists(D);
}

bool CreateDir(const String& Dir) {
    return !Dir.empty() && mkdir(Dir.c_str(), 0777) == 0;
}

bool RemoveDir(const String& Dir) {
    return !Dir.empty() && rmdir(Dir.c_str()) == 0;
}

bool DeleteFile(const String& FileName) {
    struct stat S;
    // lstat makes a symlink, even one to a folder, be unlinked itself; real folders are refused
    // and left to RemoveDir.
    if (FileName.empty() || lstat(FileName.c_str(), &S) != 0 || S_ISDIR(S.st_mode)) return false;
    return unlink(FileName.c_str()) == 0;
}

bool RenameFile(const String& OldName, const String& NewName) {
    if (OldName.empty() || NewName.empty()) return false;
    // RENAME_NOREPLACE turns an existing NewName into an error instead of overwriting it.
    if (renameat2(AT_FDCWD, OldName.c_str(), AT_FDCWD, NewName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without no-replace renames: check first (not atomic, but rare).
    struct stat S;
    if (lstat(NewName.c_str(), &S) == 0) return false;
    return rename(OldName.c_str(), NewName.c_str()) == 0;
}

String GetCurrentDir() {
    std::vector<char> Buf(4096);
    // getcwd fails with ERANGE while the buffer is too short, so it doubles until the path fits;
    // any other error gives an empty string.
    while (!getcwd(Buf.data(), Buf.size())) {
        if (errno != ERANGE) return String();
        Buf.resize(Buf.size() * 2);
    }
    return String(Buf.data());
}

bool SetCurrentDir(const String& Dir) {
    return !Dir.empty() && chdir(Dir.c_str()) == 0;
}

bool MatchesMask(const String& Name, const String& Mask) {
    // These masks accept every name, even one with no dot, which Glob would reject for "*.*".
    if (Mask == "*.*" || Mask == "*") return true;
    return Glob(Mask.c_str(), Name.c_str());
}

Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F) {
    // Starting a search releases any earlier one held in F.
    FindClose(F);
    String Dir = ExtractFilePath(Path);
    String Mask = ExtractFileName(Path);
    // A path ending in '/' lists the whole folder.
    if (Mask.empty()) Mask.push_back('*');
    String ListDir = Dir.empty() ? String(".") : Dir;
    DIR* D = opendir(ListDir.c_str());
    if (!D) return ERROR_PATH_NOT_FOUND;
    auto State = std::make_shared<TFindState>();
    State->Dir = Dir;
    // Hidden, system, volume and folder entries are excluded unless Attr asks for them; read-only,
    // archive and symlink entries are always eligible. With Attr 0, folders, hidden entries and
    // system files are all skipped.
    State->ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    const bool IsRoot = ExpandFileName(ListDir) == "/";
    while (dirent* E = readdir(D)) {
        String Name = E->d_name;
        // Only at the root are "." and ".." left out; elsewhere they are listed like other names.
        if (IsRoot && (Name == "." || Name == "..")) continue;
        if (MatchesMask(Name, Mask)) State->Names.push_back(Name);
    }
    closedir(D);
    // Directory order is arbitrary on POSIX; give a stable one, "." and ".." first.
    std::sort(State->Names.begin(), State->Names.end());
    F.ExcludeAttr = State->ExcludeAttr;
    // F shares ownership of the state until FindClose or a new FindFirst releases it.
    F.FindHandle = State;
    // FindFirst already fills F with the first match; FindNext continues from there.
    if (!FindMatching(F)) {
        FindClose(F);
        return ERROR_FILE_NOT_FOUND;
    }
    return 0;
}

Integer FindNext(TSearchRec& F) {
    // After FindClose this also answers ERROR_NO_MORE_FILES, since FindMatching finds no state.
    return FindMatching(F) ? 0 : ERROR_NO_MORE_FILES;
}

void FindClose(TSearchRec& F) {
    F.FindHandle.reset();
}

Integer FileAge(const String& FileName) {
    struct stat S;
    // Gives -1 for missing files and for folders alike.
    if (FileName.empty() || stat(FileName.c_str(), &S) != 0 || S_ISDIR(S.st_mode)) return -1;
    return PackDosDateTime(S.st_mtime);
}

TDateTime FileDateToDateTime(Integer FileDate) {
    // Unpacks the PackDosDateTime layout. Impossible fields make EncodeDate or EncodeTime raise
    // EConvertError; e.g. -1 sets every bit and gives month 15.
    const uint32_t D = static_cast<uint32_t>(FileDate);
    return EncodeDate(static_cast<Word>((D >> 25) + 1980), static_cast<Word>((D >> 21) & 15),
                      static_cast<Word>((D >> 16) & 31)) +
           EncodeTime(static_cast<Word>((D >> 11) & 31), static_cast<Word>((D >> 5) & 63),
                      static_cast<Word>((D & 31) * 2), 0);
}

Integer DateTimeToFileDate(TDateTime DateTime) {
    Word Y, M, D, H, N, S, Ms;
    DecodeDateTime(DateTime, Y, M, D, H, N, S, Ms);
    // Years outside the DOS range give 0, not -1.
    if (Y < 1980 || Y > 2107) return 0;
    return static_cast<Integer>((static_cast<uint32_t>(Y - 1980) << 25) | (uint32_t(M) << 21) |
                                (uint32_t(D) << 16) | (uint32_t(H) << 11) | (uint32_t(N) << 5) |
                                uint32_t(S / 2));
}

Integer FileSetDate(const String& FileName, Integer Age) {
    TDateTime T;
    try {
        T = FileDateToDateTime(Age);
    } catch (const EConvertError&) {
        return 87;  // invalid parameter
    }
    Word Y, M, D, H, N, S, Ms;
    DecodeDateTime(T, Y, M, D, H, N, S, Ms);
    // Rebuilds a local time; tm_isdst of -1 lets mktime decide daylight saving for that date.
    struct tm L = {};
    L.tm_year = Y - 1900;
    L.tm_mon = M - 1;
    L.tm_mday = D;
    L.tm_hour = H;
    L.tm_min = N;
    L.tm_sec = S;
    L.tm_isdst = -1;
    struct timespec Times[2];
    // Access and modification times are both set to the same moment.
    Times[0].tv_sec = Times[1].tv_sec = mktime(&L);
    Times[0].tv_nsec = Times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, FileName.c_str(), Times, 0) != 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return 0;
}

Integer FileGetAttr(const String& FileName) {
    if (FileName.empty()) return -1;
    // The name is taken after a trailing '/' is stripped, so "/x/.cfg/" still counts as hidden.
    return AttrOf(FileName, ExtractFileName(ExcludeTrailingPathDelimiter(FileName)));
}

Integer FileSetAttr(const String& FileName, Integer Attr) {
    struct stat S;
    if (FileName.empty() || stat(FileName.c_str(), &S) != 0)
        return errno == ENOTDIR || errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    // Keeps every permission bit, setuid, setgid and sticky included, and changes only write bits.
    mode_t Mode = S.st_mode & 07777;
    // Setting read-only removes write for owner, group and others; clearing it gives back only the
    // owner's write.
    if (Attr & faReadOnly)
        Mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        Mode |= S_IWUSR;
    if (chmod(FileName.c_str(), Mode) != 0) return ERROR_ACCESS_DENIED;
    return 0;
}

Int64 DiskFree(Byte Drive) {
    String Root = DriveRoot(Drive);
    struct statvfs V;
    if (Root.empty() || statvfs(Root.c_str(), &V) != 0) return -1;
    // f_bavail counts blocks free to unprivileged users, which can be fewer than all free blocks;
    // both results are in bytes via the fragment size.
    return static_cast<Int64>(V.f_bavail) * static_cast<Int64>(V.f_frsize);
}

Int64 DiskSize(Byte Drive) {
    String Root = DriveRoot(Drive);
    struct statvfs V;
    if (Root.empty() || statvfs(Root.c_str(), &V) != 0) return -1;
    return static_cast<Int64>(V.f_blocks) * static_cast<Int64>(V.f_frsize);
}

Integer FileOpen(const String& FileName, LongWord Mode) {
    int Flags;
    // Only the low two bits of Mode choose the access; higher bits are ignored.
    switch (Mode & 3) {
        case fmOpenWrite:
            Flags = O_WRONLY;
            break;
        case fmOpenReadWrite:
            Flags = O_RDWR;
            break;
        default:
            Flags = O_RDONLY;
            break;
    }
    struct stat S;
    // Folders cannot be opened as files.
    if (stat(FileName.c_str(), &S) == 0 && S_ISDIR(S.st_mode)) return -1;
    // Returns the raw descriptor or -1; O_CLOEXEC keeps it out of programs started by exec.
    return open(FileName.c_str(), Flags | O_CLOEXEC);
}

Integer FileCreate(const String& FileName) {
    // Truncates an existing file to length 0; a new file gets mode 0666 less the process umask.
    return open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

Integer FileRead(Integer Handle, void* Buffer, LongWord Count) {
    ssize_t N;
    // Retries reads cut short by a signal; the result may still be under Count, 0 at end of file,
    // or -1.
    do N = read(Handle, Buffer, Count);
    while (N < 0 && errno == EINTR);
    return static_cast<Integer>(N);
}

Integer FileWrite(Integer Handle, const void* Buffer, LongWord Count) {
    const char* P = static_cast<const char*>(Buffer);
    LongWord Done = 0;
    // write may store only part of the buffer, so this loops until Count bytes are written. After
    // an error with some progress the partial count is returned, so -1 means nothing was written.
    while (Done < Count) {
        ssize_t N = write(Handle, P + Done, Count - Done);
        if (N < 0) {
            if (errno == EINTR) continue;
            return Done ? static_cast<Integer>(Done) : -1;
        }
        Done += static_cast<LongWord>(N);
    }
    return static_cast<Integer>(Done);
}

Int64 FileSeek(Integer Handle, Int64 Offset, Integer Origin) {
    // Origins 0, 1 and 2 count from start, current position and end; any other value counts from
    // the start. The result is the new offset or -1.
    int Whence = Origin == 1 ? SEEK_CUR : (Origin == 2 ? SEEK_END : SEEK_SET);
    return static_cast<Int64>(lseek(Handle, static_cast<off_t>(Offset), Whence));
}

void FileClose(Integer Handle) {
    // Negative handles, such as -1 from a failed FileOpen, are ignored.
    if (Handle >= 0) close(Handle);
}
