/*
 * Implements the temporary-file helpers with POSIX calls. A new file is claimed by creating it
 * with O_EXCL, a folder by mkdtemp, a replacement by copying Target's permission bits onto Source
 * and then renaming, sameness by comparing device and inode numbers, and the canonical name by
 * realpath. Every function reports failure by returning an empty string or false and never throws.
 */
#include "platform/rtl/tempfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/rtl/files.h"

String ZynTempFolder() {
    const char* Env = std::getenv("TMPDIR");
    return IncludeTrailingPathDelimiter(Env && *Env ? Env : "/tmp");
}

String ZynCreateTempFile(const String& Folder, const String& Prefix, const String& Extension) {
    const String Dir = IncludeTrailingPathDelimiter(Folder.empty() ? ZynTempFolder() : Folder);
    // The counter is shared by all threads, while each thread seeds its own generator once. For
    // example, pid 0x1a2b, counter 5 and random 0xc3 give the unique part "1a2b500c3".
    static std::atomic<unsigned> Counter{0};
    thread_local std::mt19937 Random{std::random_device{}()};
    for (int Try = 0; Try < 100; ++Try) {
        char Unique[32];
        std::snprintf(Unique, sizeof Unique, "%x%x%04x", static_cast<unsigned>(getpid()),
                      Counter.fetch_add(1), static_cast<unsigned>(Random() & 0xFFFF));
        const String Name = Dir + Prefix + Unique + Extension;
        // O_EXCL makes open fail with EEXIST when the name already exists, so only one caller can
        // win a name; mode 0600 limits the file to its owner.
        const int Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Fd >= 0) {
            close(Fd);
            return Name;
        }
        // Any other error, such as a missing folder or no permission, would repeat with every
        // name, so the loop stops at once.
        if (errno != EEXIST) return String();
    }
    return String();
}

String ZynCreateTempFolder(const String& Prefix) {
    String Pattern = ZynTempFolder() + Prefix + "XXXXXX";
    // mkdtemp writes the random part over the XXXXXX in the string's own buffer.
    if (!mkdtemp(Pattern.data())) return String();
    return Pattern + "/";
}

bool ZynReplaceFile(const String& Source, const String& Target) {
    // The new content keeps the permissions of the file it replaces.
    struct stat St;
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    // When Target is missing, Source keeps its own mode, and a failing chmod is ignored.
    if (stat(Target.c_str(), &St) == 0) chmod(Source.c_str(), St.st_mode & 07777);
    return std::rename(Source.c_str(), Target.c_str()) == 0;
}

bool ZynSameFile(const String& A, const String& B) {
    struct stat SA, SB;
    // When either name does not exist, the answer is false.
    if (stat(A.c_str(), &SA) != 0 || stat(B.c_str(), &SB) != 0) return false;
    return SA.st_dev == SB.st_dev && SA.st_ino == SB.st_ino;
}

String ZynRealPath(const String& Name) {
    // With a null buffer, realpath allocates the result, which is copied and then freed.
    char* Real = realpath(Name.c_str(), nullptr);
    if (!Real) return String();
    String Result = Real;
    std::free(Real);
    return Result;
}
