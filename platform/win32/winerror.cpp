/*
 * Keeps each thread's last error code and turns error codes into the platform's message text.
 * Because the variable is thread_local, SetLastError on one thread never changes what GetLastError
 * returns on another. A new thread starts at 0, which is ERROR_SUCCESS. SysErrorMessage looks up
 * the codes it knows in a switch and formats any other code as "Unknown error" followed by its
 * number.
 */
#include "platform/win32/winerror.h"

#include "platform/rtl/format.h"

namespace {

// Each thread has its own copy, which stays zero until that thread first sets it.
thread_local DWORD LastError = 0;

}  // namespace

// Reads only the calling thread's copy. Nothing here resets it, so the value stays until the same
// thread next calls SetLastError.
DWORD GetLastError() {
    return LastError;
}

void SetLastError(DWORD dwErrCode) {
    LastError = dwErrCode;
}

// Codes declared in winerror.h that have no case here fall to the default; for example,
// ERROR_INVALID_WINDOW_HANDLE (1400) gives "Unknown error 1400". NO_ERROR is the same value as
// ERROR_SUCCESS, so it gets the success text.
String SysErrorMessage(Integer ErrorCode) {
    switch (ErrorCode) {
        case ERROR_SUCCESS:
            return "The operation completed successfully.";
        case ERROR_RESOURCE_TYPE_NOT_FOUND:
            return "The specified resource type cannot be found in the image file.";
        case ERROR_RESOURCE_NAME_NOT_FOUND:
            return "The specified resource name cannot be found in the image file.";
        case ERROR_FILE_NOT_FOUND:
            return "The system cannot find the file specified.";
        case ERROR_PATH_NOT_FOUND:
            return "The system cannot find the path specified.";
        case ERROR_ACCESS_DENIED:
            return "Access is denied.";
        case ERROR_INVALID_HANDLE:
            return "The handle is invalid.";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "Not enough storage is available to process this command.";
        case ERROR_INVALID_DATA:
            return "The data is invalid.";
        case ERROR_OUTOFMEMORY:
            return "Not enough storage is available to complete this operation.";
        case ERROR_NO_MORE_FILES:
            return "There are no more files.";
        case ERROR_WRITE_FAULT:
            return "The system cannot write to the specified device.";
        case ERROR_READ_FAULT:
            return "The system cannot read from the specified device.";
        case ERROR_SHARING_VIOLATION:
            return "The process cannot access the file because it is being used by another "
                   "process.";
        // Both disk-full codes, 39 and 112, give the same text.
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
            return "There is not enough space on the disk.";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_NOT_SUPPORTED:
            return "The request is not supported.";
        case ERROR_FILE_EXISTS:
            return "The file exists.";
        case ERROR_ALREADY_EXISTS:
            return "Cannot create a file when that file already exists.";
        case ERROR_CANCELLED:
            return "The operation was canceled by the user.";
        case ERROR_INSUFFICIENT_BUFFER:
            return "The data area passed to a system call is too small.";
        case ERROR_INVALID_NAME:
            return "The filename, directory name, or volume label syntax is incorrect.";
        case ERROR_BAD_PATHNAME:
            return "The specified path is invalid.";
        case ERROR_BUSY:
            return "The requested resource is in use.";
        case ERROR_FILENAME_EXCED_RANGE:
            return "The filename or extension is too long.";
        case ERROR_MORE_DATA:
            return "More data is available.";
        case ERROR_NO_MORE_ITEMS:
            return "No more data is available.";
        case ERROR_BADDB:
            return "The configuration registry database is corrupt.";
        case ERROR_BADKEY:
            return "The configuration registry key is invalid.";
        case ERROR_CANTOPEN:
            return "The configuration registry key could not be opened.";
        case ERROR_CANTREAD:
            return "The configuration registry key could not be read.";
        case ERROR_CANTWRITE:
            return "The configuration registry key could not be written.";
        case ERROR_REGISTRY_CORRUPT:
            return "The structure of one of the files containing registry data is corrupt.";
        case ERROR_REGISTRY_IO_FAILED:
            return "An I/O operation initiated by the registry failed unrecoverably.";
        case ERROR_KEY_DELETED:
            return "Illegal operation attempted on a registry key that has been marked for "
                   "deletion.";
        case ERROR_CHILD_MUST_BE_VOLATILE:
            return "Cannot create a stable subkey under a volatile parent key.";
        // Format fills %d from the one-element argument list, so a negative code prints with its
        // minus sign.
        default:
            return Format("Unknown error %d", {ErrorCode});
    }
}
