// The credentials file of the remote-access model is readable by its owner only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/files.h"
#include "platform/win32/ras.h"

namespace RasDetail {

bool MakePrivateFile(const String& Path) {
    if (!ForceDirectories(ExtractFileDir(Path))) return false;
    const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (Fd < 0) return false;
    // An older file may have been made with wider rights: the INI writer keeps a file's mode
    // when it replaces it, so setting it once here holds for every later write.
    const bool Ok = fchmod(Fd, 0600) == 0;
    close(Fd);
    return Ok;
}

int FileMode(const String& Path) {
    struct stat S {};
    if (stat(Path.c_str(), &S) != 0) return -1;
    return static_cast<int>(S.st_mode & 07777);
}

}  // namespace RasDetail
