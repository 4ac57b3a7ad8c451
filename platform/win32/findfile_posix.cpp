// FindFirstFile and friends over opendir/statx.
#include "platform/win32/findfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/win32/kernelobject.h"

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t UnixEpoch = 116444736000000000LL;
// Days between 1899-12-30 and 1601-01-01.
constexpr double DaysFrom1601 = 109205.0;

// Splits the 64-bit tick count into low and high 32-bit halves through uint64_t. Unpack joins them
// back.
FILETIME Pack(int64_t Ticks) {
    return FILETIME{static_cast<uint32_t>(static_cast<uint64_t>(Ticks)),
                    static_cast<uint32_t>(static_cast<uint64_t>(Ticks) >> 32)};
}
int64_t Unpack(const FILETIME& T) {
    return static_cast<int64_t>((static_cast<uint64_t>(T.dwHighDateTime) << 32) | T.dwLowDateTime);
}
// A Unix time in 100-ns ticks since 1601. Seconds 0 gives UnixEpoch, 1 second adds 10,000,000, and
// nanoseconds below 100 are dropped.
FILETIME FromUnix(int64_t Seconds, int64_t Nanoseconds) {
    return Pack(UnixEpoch + Seconds * 10000000LL + Nanoseconds / 100);
}

// The handle's object. It never signals and gives no wait descriptor, so waiting on it does not
// succeed. Names is taken from the front by Next.
struct TFindObject : TKernelObject {
    std::vector<String> Names;  // the matching entries still to hand out
    String Folder;
    int WaitFd() const override { return -1; }
    bool IsSignalled() override { return false; }
};

// Returns false when statx fails, for instance when the entry vanished after readdir, so that Next
// skips it. Data is zeroed first, so cFileName, copied with at most MAX_PATH-1 chars, is always
// terminated.
bool Fill(const String& Folder, const String& Name, WIN32_FIND_DATA& Data) {
    const String Path = Folder + Name;
    struct statx X {};
    if (statx(AT_FDCWD, Path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &X) != 0) return false;
    Data = WIN32_FIND_DATA{};
    const Integer Attr = FileGetAttr(Path);
    // Keeps only a fixed subset of the FileGetAttr bits. A failing FileGetAttr gives none, and
    // FILE_ATTRIBUTE_NORMAL is used when no bit is left.
    DWORD A = Attr < 0 ? 0 : static_cast<DWORD>(Attr) & 0x37;
    if (X.stx_attributes & STATX_ATTR_COMPRESSED) A |= FILE_ATTRIBUTE_COMPRESSED;
    if (A == 0) A = FILE_ATTRIBUTE_NORMAL;
    Data.dwFileAttributes = A;
    const auto& Born = (X.stx_mask & STATX_BTIME) ? X.stx_btime : X.stx_ctime;
    Data.ftCreationTime = FromUnix(Born.tv_sec, Born.tv_nsec);
    Data.ftLastAccessTime = FromUnix(X.stx_atime.tv_sec, X.stx_atime.tv_nsec);
    Data.ftLastWriteTime = FromUnix(X.stx_mtime.tv_sec, X.stx_mtime.tv_nsec);
    // A folder reports size 0, whatever statx gives for it.
    const uint64_t Size = S_ISDIR(X.stx_mode) ? 0 : X.stx_size;
    Data.nFileSizeHigh = static_cast<DWORD>(Size >> 32);
    Data.nFileSizeLow = static_cast<DWORD>(Size);
    std::strncpy(Data.cFileName, Name.c_str(), MAX_PATH - 1);
    return true;
}

// Hands out the next entry that can still be read.
BOOL Next(TFindObject& F, WIN32_FIND_DATA* Data) {
    // Each name is removed before it is read, so one that fails is dropped and not tried again.
    while (!F.Names.empty()) {
        const String Name = F.Names.front();
        F.Names.erase(F.Names.begin());
        if (Fill(F.Folder, Name, *Data)) return TRUE;
    }
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

}  // namespace

// Reads the whole folder at once; the handle then hands out the collected names one by one.
HANDLE FindFirstFile(const char* lpFileName, WIN32_FIND_DATA* lpFindFileData) {
    if (!lpFileName || !lpFindFileData || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    String Path = lpFileName;
    if (Path.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    // A folder given with its trailing '/' is found as itself, as its own name.
    if (Path.size() > 1 && Path.back() == PathDelim) Path.pop_back();
    auto F = std::make_shared<TFindObject>();
    F->Folder = ExtractFilePath(Path);
    const String Mask = ExtractFileName(Path);
    // For example "/" keeps its slash (size 1 is not trimmed) and its file name is empty.
    if (Mask.empty()) {  // the root itself has no name to find
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Without a folder part the current directory is read, and Folder stays empty, so Fill's
    // Folder + Name stays relative.
    DIR* Dir = opendir(F->Folder.empty() ? "." : F->Folder.c_str());
    if (!Dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Without '*' or '?' the name must match exactly and case-sensitively; "." and ".." are listed
    // when the mask matches them.
    const bool Wild = Mask.find_first_of("*?") != String::npos;
    while (dirent* E = readdir(Dir)) {
        const String Name = E->d_name;
        if (Wild ? MatchesMask(Name, Mask) : Name == Mask) F->Names.push_back(Name);
    }
    closedir(Dir);
    // ERROR_FILE_NOT_FOUND replaces Next's ERROR_NO_MORE_FILES, and F is released without ever
    // getting a handle.
    if (Next(*F, lpFindFileData) == FALSE) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return ZynAddHandle(F);
}

BOOL FindNextFile(HANDLE hFindFile, WIN32_FIND_DATA* lpFindFileData) {
    // Fails when ZynObjectAs does not give a TFindObject for the handle.
    auto F = ZynObjectAs<TFindObject>(hFindFile);
    if (!F || !lpFindFileData) return FALSE;
    return Next(*F, lpFindFileData);
}

BOOL FindClose(HANDLE hFindFile) {
    if (!ZynObjectAs<TFindObject>(hFindFile)) return FALSE;
    return CloseHandle(hFindFile);
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime) return FALSE;
    const int64_t Ticks = Unpack(*lpFileTime);
    // Takes the zone offset in force at that second, and adds tm_gmtoff seconds as ticks; UTC+2
    // adds 2 * 3600 * 10,000,000.
    const time_t Seconds = static_cast<time_t>((Ticks - UnixEpoch) / 10000000LL);
    struct tm Local {};
    if (!localtime_r(&Seconds, &Local)) return FALSE;
    *lpLocalFileTime = Pack(Ticks + static_cast<int64_t>(Local.tm_gmtoff) * 10000000LL);
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* lpFileTime, WORD* lpFatDate, WORD* lpFatTime) {
    if (!lpFileTime || !lpFatDate || !lpFatTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The file time is taken as it is: a calendar reading, no zone applied.
    const int64_t Since1970 = Unpack(*lpFileTime) - UnixEpoch;
    // Rounds down, not toward zero, so -5 ticks become second -1 rather than 0, and times before
    // 1970 fall on the right day.
    const int64_t Seconds = Since1970 / 10000000LL - (Since1970 % 10000000LL < 0 ? 1 : 0);
    const time_t T = static_cast<time_t>(Seconds);
    struct tm U {};
    if (!gmtime_r(&T, &U) || U.tm_year + 1900 < 1980 || U.tm_year + 1900 > 2107) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFatDate = static_cast<WORD>(((U.tm_year + 1900 - 1980) << 9) | ((U.tm_mon + 1) << 5) | U.tm_mday);
    *lpFatTime = static_cast<WORD>((U.tm_hour << 11) | (U.tm_min << 5) | (U.tm_sec / 2));
    return TRUE;
}

TDateTime ZynFileTimeToDateTime(const FILETIME& Time) {
    // 864000000000 is the number of ticks in a day (86400 * 10,000,000); shifting by DaysFrom1601
    // puts day 0 at 1899-12-30.
    return static_cast<double>(Unpack(Time)) / 864000000000.0 - DaysFrom1601;
}

FILETIME ZynDateTimeToFileTime(TDateTime Time) {
    // To the millisecond, the precision of a TDateTime.
    return Pack(std::llround((Time + DaysFrom1601) * 86400000.0) * 10000);
}
