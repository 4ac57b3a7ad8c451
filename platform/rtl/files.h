// File names, folders and file attributes over the POSIX file system, with the class library's
// names and conventions: paths use PathDelim ('/'), errors come back as return values (false,
// -1 or an error code) rather than exceptions, file dates are the packed DOS date-time Integer.
//
// Attributes of a POSIX file: faDirectory for folders, faArchive for regular files, faSysFile
// for devices, pipes and sockets, faHidden for names starting with '.', faReadOnly when the
// owner has no write permission, faSymLink for symbolic links (the other attributes are the
// target's). Name masks ('*', '?') match case-insensitively.
#pragma once

#include <memory>

#include "platform/rtl/types.h"
#include "platform/win32/winerror.h"

inline constexpr Char PathDelim = '/';
inline constexpr Char DriveDelim = '/';
inline constexpr Char PathSep = ':';

inline constexpr Integer faReadOnly = 0x01;
inline constexpr Integer faHidden = 0x02;
inline constexpr Integer faSysFile = 0x04;
inline constexpr Integer faVolumeID = 0x08;
inline constexpr Integer faDirectory = 0x10;
inline constexpr Integer faArchive = 0x20;
inline constexpr Integer faSymLink = 0x40;
inline constexpr Integer faAnyFile = 0x3F;

// FindFirst, FindNext and FileSetAttr return the platform's error codes (winerror.h):
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_NO_MORE_FILES.

String ExtractFilePath(const String& FileName);  // up to and with the last '/'
String ExtractFileDir(const String& FileName);   // the same without the last '/' (except "/")
String ExtractFileName(const String& FileName);
String ExtractFileExt(const String& FileName);  // with the dot; "" when none
String ChangeFileExt(const String& FileName, const String& Extension);
String IncludeTrailingPathDelimiter(const String& S);
// Removes one trailing '/'; the root "/" stays itself.
String ExcludeTrailingPathDelimiter(const String& S);
bool IsPathDelimiter(const String& S, Integer Index);
// An absolute name with "." and ".." resolved (symbolic links are not followed).
String ExpandFileName(const String& FileName);

bool FileExists(const String& FileName);  // an existing file that is not a folder
bool DirectoryExists(const String& Directory);
// Creates Dir and every missing folder above it; true when Dir exists afterwards. An empty
// name raises EInOutError, as in the class library.
bool ForceDirectories(const String& Dir);
bool CreateDir(const String& Dir);
bool RemoveDir(const String& Dir);        // only an empty folder
bool DeleteFile(const String& FileName);  // not a folder
// Fails when NewName exists, as the platform's rename does.
bool RenameFile(const String& OldName, const String& NewName);
String GetCurrentDir();
bool SetCurrentDir(const String& Dir);

struct TSearchRec {
    Integer Time = 0;  // packed DOS date-time, local time
    Int64 Size = 0;
    Integer Attr = 0;
    String Name;
    Integer ExcludeAttr = 0;
    std::shared_ptr<void> FindHandle;
};
// Lists the folder of Path whose names match the mask part of Path. Hidden, system and
// folder entries come only when their attribute is in Attr; "." and ".." come as the folder
// entries they are (except at "/"). Returns 0 or ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND.
Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F);
Integer FindNext(TSearchRec& F);  // 0 or ERROR_NO_MORE_FILES
void FindClose(TSearchRec& F);
// True when Name matches Mask ('*', '?', "*.*" for all) ignoring case.
bool MatchesMask(const String& Name, const String& Mask);

Integer FileAge(const String& FileName);                   // -1 when missing or a folder
TDateTime FileDateToDateTime(Integer FileDate);            // EConvertError for an impossible date
Integer DateTimeToFileDate(TDateTime DateTime);            // 0 before 1980
Integer FileSetDate(const String& FileName, Integer Age);  // 0 or an error code
Integer FileGetAttr(const String& FileName);               // -1 when missing
// Only faReadOnly can be changed: set, it removes every write permission; cleared, it gives the
// owner write permission. Returns 0 or an error code.
Integer FileSetAttr(const String& FileName, Integer Attr);

// Free and total bytes of a drive: 0 is the current folder's file system, 1 the root "/";
// -1 for any other drive number.
Int64 DiskFree(Byte Drive);
Int64 DiskSize(Byte Drive);

// Handle-based file access (handles are the system's file descriptors, -1 on failure). The
// sharing modes are accepted and not enforced.
inline constexpr Integer fmOpenRead = 0x0000;
inline constexpr Integer fmOpenWrite = 0x0001;
inline constexpr Integer fmOpenReadWrite = 0x0002;
inline constexpr Integer fmShareCompat = 0x0000;
inline constexpr Integer fmShareExclusive = 0x0010;
inline constexpr Integer fmShareDenyWrite = 0x0020;
inline constexpr Integer fmShareDenyRead = 0x0030;
inline constexpr Integer fmShareDenyNone = 0x0040;
inline constexpr Integer fmCreate = 0xFFFF;
Integer FileOpen(const String& FileName, LongWord Mode);
Integer FileCreate(const String& FileName);  // creates or truncates, read and write
Integer FileRead(Integer Handle, void* Buffer, LongWord Count);  // bytes read, -1 on error
Integer FileWrite(Integer Handle, const void* Buffer, LongWord Count);
Int64 FileSeek(Integer Handle, Int64 Offset, Integer Origin);  // Origin 0, 1, 2; -1 on error
void FileClose(Integer Handle);
