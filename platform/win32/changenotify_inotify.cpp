/*
 * Provides folder change notification handles on top of Linux inotify. TZynInotify owns one
 * non-blocking inotify descriptor and turns its queued records into TZynInotifyEvent values.
 * TChangeNotification is the kernel object behind a handle: its wait descriptor is that inotify
 * descriptor, and IsSignalled drains queued events under FLock, sets the signalled flag when one
 * matches the filter, and adds watches for new sub-folders. FindFirstChangeNotificationA checks
 * its arguments, creates the object and watches the folder. FindNextChangeNotification clears the
 * flag, and FindCloseChangeNotification closes the handle.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/rtl/files.h"
#include "platform/win32/changenotify.h"
#include "platform/win32/inotify_internal.h"
#include "platform/win32/kernelobject.h"

// IN_NONBLOCK lets Read empty the queue and stop once read finds nothing. If init fails, FFd is
// negative, AddWatch returns -1, RemoveWatch does nothing and Read returns false.
TZynInotify::TZynInotify() : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

TZynInotify::~TZynInotify() {
    if (FFd >= 0) close(FFd);
}

int TZynInotify::AddWatch(const String& Path, uint32_t Mask) {
    return FFd < 0 ? -1 : inotify_add_watch(FFd, Path.c_str(), Mask);
}

void TZynInotify::RemoveWatch(int Wd) {
    if (FFd >= 0 && Wd >= 0) inotify_rm_watch(FFd, Wd);
}

// Reads until the descriptor has nothing more, appending each event and returning whether any was
// appended. Each record is an inotify_event followed by E->len name bytes, which is why P advances
// by both.
bool TZynInotify::Read(std::vector<TZynInotifyEvent>& Events) {
    alignas(inotify_event) char Buffer[16384];
    bool Any = false;
    for (;;) {
        const ssize_t N = FFd < 0 ? -1 : read(FFd, Buffer, sizeof Buffer);
        if (N <= 0) return Any;
        for (char* P = Buffer; P < Buffer + N;) {
            auto* E = reinterpret_cast<inotify_event*>(P);
            P += sizeof(inotify_event) + E->len;
            Events.push_back({E->wd, E->mask, E->cookie, E->len ? String(E->name) : String()});
            Any = true;
        }
    }
}

namespace {

// A filter bit outside this set makes FindFirstChangeNotificationA refuse the filter.
constexpr DWORD KnownFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                               FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                               FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_LAST_ACCESS |
                               FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_SECURITY;

constexpr uint32_t NameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// The inotify events that can stand for a filter. Creations are always asked for, so that a
// sub-tree watch can follow new folders; they count only when the filter wants them.
uint32_t InotifyMask(DWORD Filter) {
    // IN_ONLYDIR makes adding a watch fail when the path is not a folder.
    uint32_t Mask = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
    if (Filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME)) Mask |= NameEvents;
    if (Filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)) Mask |= IN_ATTRIB;
    if (Filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        Mask |= IN_MODIFY | IN_CLOSE_WRITE;
    if (Filter & FILE_NOTIFY_CHANGE_LAST_ACCESS) Mask |= IN_ACCESS;
    return Mask;
}

// Whether one inotify event is a change the filter asks about.
bool Matches(DWORD Filter, const TZynInotifyEvent& E) {
    // A created sub-folder (IN_CREATE | IN_ISDIR) under a filter of only
    // FILE_NOTIFY_CHANGE_FILE_NAME matches nothing, although it is always delivered, because
    // neither DIR_NAME nor CREATION is set.
    const bool IsDir = E.Mask & IN_ISDIR;
    if (E.Mask & NameEvents) {
        if (Filter & (IsDir ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME))
            return true;
        if ((E.Mask & IN_CREATE) && (Filter & FILE_NOTIFY_CHANGE_CREATION)) return true;
    }
    if ((E.Mask & IN_ATTRIB) &&
        (Filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)))
        return true;
    if ((E.Mask & (IN_MODIFY | IN_CLOSE_WRITE)) &&
        (Filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)))
        return true;
    return (E.Mask & IN_ACCESS) && (Filter & FILE_NOTIFY_CHANGE_LAST_ACCESS);
}

class TChangeNotification : public TKernelObject {
public:
    TChangeNotification(bool Subtree, DWORD Filter) : FSubtree(Subtree), FFilter(Filter) {}

    // A negative descriptor means inotify_init1 failed, leaving errno for the caller.
    bool Valid() const { return FInotify.Fd() >= 0; }
    int WaitFd() const override { return FInotify.Fd(); }

    bool IsSignalled() override {
        std::lock_guard<std::mutex> Guard(FLock);
        // Events are read only while unsignalled, so those arriving after a signal stay queued in
        // the kernel and signal again once Rearm has cleared the flag.
        if (!FSignalled) Drain();
        return FSignalled;
    }

    void Rearm() {
        std::lock_guard<std::mutex> Guard(FLock);
        // Only clears the flag; pending events are examined by the next IsSignalled.
        FSignalled = false;
    }

    // Watches Folder, and with a sub-tree watch every folder below it.
    bool Watch(const String& Folder) {
        int Wd = FInotify.AddWatch(Folder, InotifyMask(FFilter));
        if (Wd < 0) return false;
        // FFolders maps each watch descriptor to its path, because an event names only the entry
        // inside the watched folder.
        FFolders[Wd] = Folder;
        if (!FSubtree) return true;
        TSearchRec Rec;
        const String Base = IncludeTrailingPathDelimiter(Folder);
        // The search returns directories and hidden entries; only directories other than "." and
        // ".." are followed, and a failed sub-folder watch does not fail the call.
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
        std::vector<TZynInotifyEvent> Events;
        FInotify.Read(Events);
        for (const TZynInotifyEvent& E : Events) {
            // IN_IGNORED reports a watch that no longer exists, for example after its folder was
            // deleted, so its path is dropped.
            if (E.Mask & IN_IGNORED) {
                FFolders.erase(E.Wd);
                continue;
            }
            if (Matches(FFilter, E)) FSignalled = true;
            // New folders are watched whatever the filter asks about. Drain runs under FLock, and
            // Watch does not take it again.
            if (FSubtree && (E.Mask & IN_ISDIR) && (E.Mask & (IN_CREATE | IN_MOVED_TO)) &&
                !E.Name.empty()) {
                auto It = FFolders.find(E.Wd);
                if (It != FFolders.end()) Watch(IncludeTrailingPathDelimiter(It->second) + E.Name);
            }
        }
    }

    TZynInotify FInotify;
    bool FSubtree;
    DWORD FFilter;
    std::mutex FLock;
    bool FSignalled = false;
    std::map<int, String> FFolders;
};

}  // namespace

HANDLE FindFirstChangeNotificationA(LPCSTR lpPathName, BOOL bWatchSubtree,
                                    DWORD dwNotifyFilter) {
    // A null path, a zero filter and unknown filter bits all give ERROR_INVALID_PARAMETER.
    if (!lpPathName || dwNotifyFilter == 0 || (dwNotifyFilter & ~KnownFilters)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!DirectoryExists(lpPathName)) {
        // An existing file that is not a folder gives ERROR_DIRECTORY.
        SetLastError(FileExists(lpPathName) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto Notification = std::make_shared<TChangeNotification>(bWatchSubtree != FALSE,
                                                              dwNotifyFilter);
    if (!Notification->Valid()) {
        ZynSetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    // The trailing delimiter is removed so that joining a child name adds exactly one.
    if (!Notification->Watch(ExcludeTrailingPathDelimiter(lpPathName))) {
        ZynSetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    return ZynAddHandle(std::move(Notification));
}

BOOL FindNextChangeNotification(HANDLE hChangeHandle) {
    // A handle of any other kind gives FALSE.
    auto Notification = ZynObjectAs<TChangeNotification>(hChangeHandle);
    if (!Notification) return FALSE;
    Notification->Rearm();
    return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE hChangeHandle) {
    // Checking the kind first keeps this call from closing handles that are not change
    // notifications.
    if (!ZynObjectAs<TChangeNotification>(hChangeHandle)) return FALSE;
    return CloseHandle(hChangeHandle);
}
