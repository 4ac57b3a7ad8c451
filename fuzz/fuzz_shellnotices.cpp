// Feeds arbitrary bytes to the readers of files other programs write for the shell: the
// session's change notices (lines of any process of the session, read by every process that
// registered for changes) and the desktop's recent-documents bookmark file, which a document
// added here edits in place. Nothing may crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell/recentdocs.h"
#include "platform/win32/session.h"
#include "platform/win32/shellapi.h"

namespace {

const std::string& Folder() {
    static const std::string Path = [] {
        char Name[] = "/tmp/zyn-fuzz-shell-XXXXXX";
        if (!mkdtemp(Name)) abort();
        setenv("ZYN_SESSION", (std::string(Name) + "/session").c_str(), 1);
        setenv("XDG_DATA_HOME", Name, 1);
        std::ofstream(std::string(Name) + "/document.txt") << "x";
        return std::string(Name);
    }();
    return Path;
}

void Write(const std::string& Path, const std::string& Text) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
}

std::string Read(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const std::string Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    Folder();
    if (Data[0] % 2 == 0) {
        ZynJoinSession();
        Write(ZynShellNoticeFile(), Text);
        for (const TZynShellNotice& N : ZynShellNotices()) (void)N.Path.size();
    } else {
        Write(ZynRecentDocsFile(), Text);
        SHAddToRecentDocs(SHARD_PATHA, (Folder() + "/document.txt").c_str());
        // A file without the bookmark list's end is never written.
        if (Text.find("</xbel>") == std::string::npos && Read(ZynRecentDocsFile()) != Text) abort();
    }
    return 0;
}
