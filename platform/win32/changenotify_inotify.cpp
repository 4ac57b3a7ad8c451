#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/rtl/files.h"
#include "platform/win32/changenotify.h"
#include "platform/win32/kernelobject.h"

namespace {

constexpr DWORD KnownFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                               FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                               FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_LAST_ACCESS |
                               FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_SECURITY;

constexpr uint32_t NameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// The inotify events that can stand for a filter. Creations are always asked for, so that a
// sub-tree watch can follow new folders; they count only when the filter wants them.
uint32_t InotifyMask(DWORD Filter) {
    uint32_t Mask = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
    if (Filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME)) Mask |= NameEvents;
    if (Filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)) Mask |= IN_ATTRIB;
    if (Filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        Mask |= IN_MODIFY | IN_CLOSE_WRITE;
    if (Filter & FILE_NOTIFY_CHANGE_LAST_ACCESS) Mask |= IN_ACCESS;
    return Mask;
}

// Whether one inotify event is a change the filter asks about.
bool Matches(DWORD Filter, const inotify_event& E) {
    const bool IsDir = E.mask & IN_ISDIR;
    if (E.mask & NameEvents) {
        if (Filter & (IsDir ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME))
            return true;
        if ((E.mask & IN_CREATE) && (Filter & FILE_NOTIFY_CHANGE_CREATION)) return true;
    }
    if ((E.mask & IN_ATTRIB) &&
        (Filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)))
        return true;
    if ((E.mask & (IN_MODIFY | IN_CLOSE_WRITE)) &&
        (Filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)))
        return true;
    return (E.mask & IN_ACCESS) && (Filter & FILE_NOTIFY_CHANGE_LAST_ACCESS);
}

class TChangeNotification : public TKernelObject {
public:
    TChangeNotification(int Fd, bool Subtree, DWORD Filter)
        : FFd(Fd), FSubtree(Subtree), FFilter(Filter) {}
    ~TChangeNotification() override { close(FFd); }

    int WaitFd() const override { return FFd; }

    bool IsSignalled() override {
        std::lock_guard<std::mutex> Guard(FLock);
        if (!FSignalled) Drain();
        return FSignalled;
    }

    void Rearm() {
        std::lock_guard<std::mutex> Guard(FLock);
        FSignalled = false;
    }

    // Watches Folder, and with a sub-tree watch every folder below it.
    bool Watch(const String& Folder) {
        int Wd = inotify_add_watch(FFd, Folder.c_str(), InotifyMask(FFilter));
        if (Wd < 0) return false;
        FFolders[Wd] = Folder;
        if (!FSubtree) return true;
        TSearchRec Rec;
        const String Base = IncludeTrailingPathDelimiter(Folder);
        for (int R = FindFirst(Base + "*", faDirectory | faHidden, Rec); R == 0;
             R = FindNext(Rec))
            if ((Rec.Attr & faDirectory) && Rec.Name != "." && Rec.Name != "..")
                Watch(Base + Rec.Name);
        FindClose(Rec);
        return true;
    }

private:
    // Reads what inotify has queued: a matching event signals the handle, a new folder under
    // a sub-tree watch is watched too.
    void Drain() {
        alignas(inotify_event) char Buffer[16384];
        for (;;) {
            ssize_t N = read(FFd, Buffer, sizeof Buffer);
            if (N <= 0) return;
            for (char* P = Buffer; P < Buffer + N;) {
                auto* E = reinterpret_cast<inotify_event*>(P);
                P += sizeof(inotify_event) + E->len;
                if (E->mask & IN_IGNORED) {
                    FFolders.erase(E->wd);
                    continue;
                }
                if (Matches(FFilter, *E)) FSignalled = true;
                if (FSubtree && (E->mask & IN_ISDIR) && (E->mask & (IN_CREATE | IN_MOVED_TO)) &&
                    E->len > 0) {
                    auto It = FFolders.find(E->wd);
                    if (It != FFolders.end())
                        Watch(IncludeTrailingPathDelimiter(It->second) + E->name);
                }
            }
        }
    }

    int FFd;
    bool FSubtree;
    DWORD FFilter;
    std::mutex FLock;
    bool FSignalled = false;
    std::map<int, String> FFolders;
};

}  // namespace

HANDLE FindFirstChangeNotificationA(LPCSTR lpPathName, BOOL bWatchSubtree,
                                    DWORD dwNotifyFilter) {
    if (!lpPathName || dwNotifyFilter == 0 || (dwNotifyFilter & ~KnownFilters)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!DirectoryExists(lpPathName)) {
        SetLastError(FileExists(lpPathName) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    int Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Fd < 0) {
        ZynSetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    auto Notification = std::make_shared<TChangeNotification>(Fd, bWatchSubtree != FALSE,
                                                              dwNotifyFilter);
    if (!Notification->Watch(ExcludeTrailingPathDelimiter(lpPathName))) {
        ZynSetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    return ZynAddHandle(std::move(Notification));
}

BOOL FindNextChangeNotification(HANDLE hChangeHandle) {
    auto Notification = ZynObjectAs<TChangeNotification>(hChangeHandle);
    if (!Notification) return FALSE;
    Notification->Rearm();
    return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE hChangeHandle) {
    if (!ZynObjectAs<TChangeNotification>(hChangeHandle)) return FALSE;
    return CloseHandle(hChangeHandle);
}
