// The shell's change notification: one hub per process. It counts the folders to watch (those
// enumerated by a live folder object, those registered), reads the kernel's events for them,
// the mount table and the session's notices on a thread of its own, turns each into an event
// with absolute item-ID lists, and queues it for every registration that wants it. Each
// registering thread has a hidden port window; the hub posts it a wake-up, and the thread
// hands the queued events to the registered windows from its own message loop, so that the
// lists live exactly as long as the message is handled and no window is called from a thread
// that does not own it.
#include "platform/shell/changenotify.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/classes/wndmethods.h"
#include "platform/rtl/files.h"
#include "platform/shell/namespace_internal.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/drives.h"
#include "platform/win32/inotify_internal.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/session.h"
#include "platform/win32/session_internal.h"

namespace {

struct TListFree {
    void operator()(LPITEMIDLIST P) const { ILFree(P); }
};
using TList = std::unique_ptr<ITEMIDLIST, TListFree>;

TList Clone(LPCITEMIDLIST P) {
    return TList(P ? ILClone(P) : nullptr);
}

// One change with its items' lists and paths (empty for an item without a path).
struct TEvent {
    LONG Event = 0;
    int Source = 0;  // SHCNRF_InterruptLevel or SHCNRF_ShellLevel
    TList Item1, Item2;
    String Path1, Path2;
};

struct TEntry {
    TList Pidl;
    String Path;  // the folder's path, "" for a virtual folder
    bool Desktop = false;
    bool Recursive = false;
};

struct TRegistration {
    HWND Wnd = nullptr;
    int Sources = 0;
    LONG Events = 0;
    UINT Msg = 0;
    DWORD Thread = 0;
    std::vector<TEntry> Entries;
    std::vector<String> Watched;
};

struct TDelivery {
    ULONG Id = 0;
    LONG Event = 0;
    TList Item1, Item2;
};

// The hidden window of a registering thread and the events waiting for it.
struct TPort {
    HWND Wnd = nullptr;
    std::deque<TDelivery> Queue;
    bool WakePosted = false;
};

struct TWatch {
    int Count = 0;
    int Wd = -1;
    TList Absolute;  // the list of the folder as its first watcher knew it
};

constexpr UINT WM_ZYN_SHELLWAKE = WM_USER + 0x7A1;
constexpr uint32_t FolderMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE | IN_ONLYDIR;

bool FolderEvent(LONG Event) {
    return Event & (SHCNE_MKDIR | SHCNE_RMDIR | SHCNE_RENAMEFOLDER | SHCNE_UPDATEDIR);
}

// The list of a path that may no longer exist: parsed when it does, else its folder's list
// and a record of the kind the event tells.
TList PathToList(const String& Path, bool Folder) {
    LPITEMIDLIST Parsed = nullptr;
    if (SUCCEEDED(ZynParseFileSystemPath(Path, &Parsed))) return TList(Parsed);
    const String Dir = ExtractFileDir(Path), Name = ExtractFileName(Path);
    if (Name.empty() || Dir == Path || FAILED(ZynParseFileSystemPath(Dir, &Parsed))) return TList();
    TList Parent(Parsed);
    TList Record(ZynILCreateRecord(Folder ? ZYN_IDK_FOLDER : ZYN_IDK_FILE, Name));
    return TList(Record ? ILCombine(Parent.get(), Record.get()) : nullptr);
}

String ListPath(LPCITEMIDLIST P) {
    return P ? ZynPathFromIDList(P) : String();
}

bool Below(const String& Folder, const String& Path, bool Recursive) {
    if (Path == Folder) return true;
    const String Prefix = IncludeTrailingPathDelimiter(Folder);
    if (Path.size() <= Prefix.size() || Path.compare(0, Prefix.size(), Prefix) != 0) return false;
    return Recursive || Path.find('/', Prefix.size()) == String::npos;
}

// Whether an entry is about an item: by path when both have one (the same file has a list
// below the desktop folder and one below its drive), else by list.
bool Covers(const TEntry& E, LPCITEMIDLIST Item, const String& Path) {
    if (!Item) return false;
    if (E.Desktop && E.Recursive) return true;
    if (!E.Path.empty() && !Path.empty()) return Below(E.Path, Path, E.Recursive);
    return ILIsEqual(E.Pidl.get(), Item) || ILIsParent(E.Pidl.get(), Item, !E.Recursive);
}

bool Wants(const TRegistration& R, const TEvent& E) {
    if (!(R.Sources & E.Source) || !(R.Events & E.Event & SHCNE_ALLEVENTS)) return false;
    if (!E.Item1 && !E.Item2) return true;  // an event of the whole system
    for (const TEntry& Entry : R.Entries)
        if (Covers(Entry, E.Item1.get(), E.Path1) || Covers(Entry, E.Item2.get(), E.Path2))
            return true;
    return false;
}

// Notices of the session file: "<event in hex> <process id> <item 1>\t<item 2>", an item being
// an escaped path, "#" and the hex bytes of a list without a path, or nothing.
String EncodeItem(LPCITEMIDLIST List, const String& Path) {
    if (!Path.empty()) return SessionDetail::Escape(Path);
    if (!List) return String();
    static const char Hex[] = "0123456789abcdef";
    String Out = "#";
    const auto* Bytes = reinterpret_cast<const unsigned char*>(List);
    for (UINT I = 0, N = ILGetSize(List); I < N; ++I) {
        Out += Hex[Bytes[I] >> 4];
        Out += Hex[Bytes[I] & 15];
    }
    return Out;
}

TList DecodeItem(const String& Field, bool Folder, String& Path) {
    Path.clear();
    if (Field.empty()) return TList();
    if (Field[0] != '#') {
        Path = SessionDetail::Unescape(Field);
        return PathToList(Path, Folder);
    }
    // Written by another process: anything but pairs of hex digits is no list.
    auto Digit = [](char C) {
        return C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : -1;
    };
    std::vector<unsigned char> Bytes;
    if (Field.size() % 2 == 0) return TList();
    for (size_t I = 1; I + 1 < Field.size(); I += 2) {
        const int High = Digit(Field[I]), Low = Digit(Field[I + 1]);
        if (High < 0 || Low < 0) return TList();
        Bytes.push_back(static_cast<unsigned char>(High * 16 + Low));
    }
    if (!ZynILIsValid(Bytes.data(), Bytes.size())) return TList();
    TList List(ILClone(reinterpret_cast<LPCITEMIDLIST>(Bytes.data())));
    Path = ListPath(List.get());
    return List;
}

bool ParseNotice(const String& Line, LONG& Event, DWORD& Process, String& Item1, String& Item2) {
    std::istringstream Fields(Line);
    unsigned long E = 0;
    Fields >> std::hex >> E >> std::dec >> Process;
    if (!Fields) return false;
    Event = LONG(E);
    Fields.get();
    String Rest;
    std::getline(Fields, Rest);
    const size_t Tab = Rest.find('\t');
    Item1 = Rest.substr(0, Tab);
    Item2 = Tab == String::npos ? String() : Rest.substr(Tab + 1);
    return true;
}

class THub {
public:
    static THub& Get() {
        // Never freed: folder objects may stop watching while the process ends. The stopper
        // ends the thread before the rest of the model goes.
        static THub* Hub = new THub;
        static struct TStopper {
            ~TStopper() { Hub->Stop(); }
        } Stopper;
        return *Hub;
    }
    // Without creating the hub: nullptr before anyone watched or registered.
    static THub* Current() { return Existing; }

    ULONG Register(HWND Wnd, int Sources, LONG Events, UINT Msg, int Count,
                   const SHChangeNotifyEntry* Entries);
    bool Deregister(ULONG Id);
    void Watch(const String& Path, LPCITEMIDLIST Absolute);
    void Unwatch(const String& Path);
    void Publish(TEvent Event);
    // Hands the thread's queued events to their windows; on the thread that registered.
    void Drain();
    std::vector<String> Watched();

private:
    THub() { Existing = this; }
    void Start();
    void Stop();
    void Run();
    void AddWatchLocked(const String& Path, TWatch& W);
    void ReadFileSystem();
    // The events of the shell for what the kernel reported; Notices tells whether the
    // session's notices grew.
    void Translate(std::vector<TZynInotifyEvent>& Events, std::vector<TEvent>& Out, bool& Notices);
    void ReadMounts();
    void ReadNotices();
    std::set<String> DriveRoots();

    static inline THub* Existing = nullptr;

    std::mutex FLock;
    ULONG FNextId = 1;
    std::map<ULONG, TRegistration> FRegistrations;
    std::map<DWORD, TPort> FPorts;
    std::map<String, TWatch> FWatches;
    std::map<int, std::vector<String>> FWdPaths;
    std::unique_ptr<TZynInotify> FInotify;
    int FWake = -1, FMountFd = -1, FNoticesWd = -1;
    off_t FNoticesOffset = 0;
    String FNoticesRest;
    std::set<String> FDrives;
    std::thread FThread;
    bool FStopping = false;
};

ULONG THub::Register(HWND Wnd, int Sources, LONG Events, UINT Msg, int Count,
                     const SHChangeNotifyEntry* Entries) {
    TRegistration R;
    R.Wnd = Wnd;
    R.Sources = Sources;
    R.Events = Events;
    R.Msg = Msg;
    R.Thread = GetCurrentThreadId();
    for (int I = 0; I < Count; ++I) {
        TEntry E;
        const LPCITEMIDLIST P = Entries[I].pidl;
        E.Desktop = !P || P->mkid.cb == 0;
        if (E.Desktop) {
            E.Pidl = TList(static_cast<LPITEMIDLIST>(CoTaskMemAlloc(2)));
            if (E.Pidl) E.Pidl->mkid.cb = 0;
        } else {
            E.Pidl = Clone(P);
        }
        E.Path = ListPath(E.Pidl.get());
        E.Recursive = Entries[I].fRecursive != FALSE;
        R.Entries.push_back(std::move(E));
    }
    // The port window is made outside the hub's lock: the window functions take the model's.
    bool NeedPort;
    {
        std::lock_guard<std::mutex> G(FLock);
        NeedPort = !FPorts.count(R.Thread);
    }
    HWND Port = nullptr;
    if (NeedPort) {
        auto Self = std::make_shared<HWND>(nullptr);
        Port = *Self = AllocateHWnd([this, Self](TMessage& M) {
            if (M.Msg == WM_ZYN_SHELLWAKE)
                Drain();
            else
                M.Result = DefWindowProc(*Self, M.Msg, M.WParam, M.LParam);
        });
    }
    for (const TEntry& E : R.Entries)
        if (!E.Path.empty() && DirectoryExists(E.Path)) {
            Watch(E.Path, E.Pidl.get());
            R.Watched.push_back(E.Path);
        }
    std::lock_guard<std::mutex> G(FLock);
    if (Port) FPorts[R.Thread].Wnd = Port;
    Start();
    const ULONG Id = FNextId++;
    FRegistrations.emplace(Id, std::move(R));
    return Id;
}

bool THub::Deregister(ULONG Id) {
    std::vector<String> Watched;
    {
        std::lock_guard<std::mutex> G(FLock);
        auto It = FRegistrations.find(Id);
        if (It == FRegistrations.end()) return false;
        Watched = std::move(It->second.Watched);
        FRegistrations.erase(It);
    }
    for (const String& Path : Watched) Unwatch(Path);
    return true;
}

void THub::AddWatchLocked(const String& Path, TWatch& W) {
    if (!FInotify || W.Wd >= 0) return;
    // Past the user's watch limit the folder stays counted but unwatched.
    W.Wd = FInotify->AddWatch(Path, FolderMask);
    if (W.Wd >= 0) FWdPaths[W.Wd].push_back(Path);
}

void THub::Watch(const String& Path, LPCITEMIDLIST Absolute) {
    std::lock_guard<std::mutex> G(FLock);
    TWatch& W = FWatches[Path];
    if (W.Count++ == 0) W.Absolute = Clone(Absolute);
    AddWatchLocked(Path, W);
}

void THub::Unwatch(const String& Path) {
    std::lock_guard<std::mutex> G(FLock);
    auto It = FWatches.find(Path);
    if (It == FWatches.end() || --It->second.Count > 0) return;
    const int Wd = It->second.Wd;
    FWatches.erase(It);
    if (Wd < 0) return;
    auto& Paths = FWdPaths[Wd];
    std::erase(Paths, Path);
    // Two paths of one folder (a link to it) share the kernel's watch.
    if (Paths.empty()) {
        FWdPaths.erase(Wd);
        if (FInotify) FInotify->RemoveWatch(Wd);
    }
}

std::vector<String> THub::Watched() {
    std::lock_guard<std::mutex> G(FLock);
    std::vector<String> Paths;
    for (const auto& [Path, W] : FWatches)
        if (W.Wd >= 0) Paths.push_back(Path);
    return Paths;
}

void THub::Publish(TEvent Event) {
    std::lock_guard<std::mutex> G(FLock);
    for (const auto& [Id, R] : FRegistrations) {
        if (!Wants(R, Event)) continue;
        auto Port = FPorts.find(R.Thread);
        if (Port == FPorts.end()) continue;
        Port->second.Queue.push_back(
            {Id, Event.Event, Clone(Event.Item1.get()), Clone(Event.Item2.get())});
        if (!Port->second.WakePosted) {
            Port->second.WakePosted = true;
            PostMessage(Port->second.Wnd, WM_ZYN_SHELLWAKE, 0, 0);
        }
    }
}

void THub::Drain() {
    std::deque<TDelivery> Queue;
    {
        std::lock_guard<std::mutex> G(FLock);
        auto Port = FPorts.find(GetCurrentThreadId());
        if (Port == FPorts.end()) return;
        Queue.swap(Port->second.Queue);
        Port->second.WakePosted = false;
    }
    for (TDelivery& D : Queue) {
        HWND Wnd;
        UINT Msg;
        {
            // A window that deregistered while earlier events were handled gets no more.
            std::lock_guard<std::mutex> G(FLock);
            auto R = FRegistrations.find(D.Id);
            if (R == FRegistrations.end()) continue;
            Wnd = R->second.Wnd;
            Msg = R->second.Msg;
        }
        LPITEMIDLIST Items[2] = {D.Item1.get(), D.Item2.get()};
        SendMessage(Wnd, Msg, reinterpret_cast<WPARAM>(Items), D.Event);
    }
}

std::set<String> THub::DriveRoots() {
    std::set<String> Roots;
    for (const TZynDrive& D : ZynDrives()) Roots.insert(D.Root);
    return Roots;
}

// Under the lock, on the first registration: the kernel's events, the mount table and the
// session's notices, read by a thread that lives as long as the process.
void THub::Start() {
    if (FThread.joinable()) return;
    FInotify = std::make_unique<TZynInotify>();
    for (auto& [Path, W] : FWatches) AddWatchLocked(Path, W);
    FWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FMountFd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    FDrives = DriveRoots();
    const String Notices = ZynShellNoticeFile();
    ZynForceFolder(ZynSessionFolder());
    const int Fd = open(Notices.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (Fd >= 0) close(Fd);
    struct stat St;
    FNoticesOffset = stat(Notices.c_str(), &St) == 0 ? St.st_size : 0;
    FNoticesWd = FInotify->AddWatch(Notices, IN_MODIFY);
    FThread = std::thread([this] { Run(); });
}

void THub::Stop() {
    {
        std::lock_guard<std::mutex> G(FLock);
        if (!FThread.joinable()) return;
        FStopping = true;
    }
    const uint64_t One = 1;
    [[maybe_unused]] const ssize_t W = write(FWake, &One, sizeof One);
    FThread.join();
}

void THub::Run() {
    for (;;) {
        pollfd Fds[3] = {{FWake, POLLIN, 0}, {FInotify->Fd(), POLLIN, 0}, {FMountFd, POLLPRI, 0}};
        if (poll(Fds, FMountFd >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) return;
        {
            std::lock_guard<std::mutex> G(FLock);
            if (FStopping) return;
        }
        if (Fds[1].revents & POLLIN) ReadFileSystem();
        if (Fds[2].revents & (POLLPRI | POLLERR)) ReadMounts();
    }
}

void THub::ReadFileSystem() {
    std::vector<TZynInotifyEvent> Events;
    FInotify->Read(Events);
    // The two halves of a move come together; a move whose second half is not there yet gets
    // a moment before it counts as a move out of the folder.
    bool Pending = false;
    for (const auto& E : Events) Pending |= (E.Mask & IN_MOVED_FROM) != 0;
    if (Pending) {
        pollfd Fd{FInotify->Fd(), POLLIN, 0};
        if (poll(&Fd, 1, 2) > 0) FInotify->Read(Events);
    }
    std::vector<TEvent> Out;
    bool Notices = false;
    Translate(Events, Out, Notices);
    for (TEvent& E : Out) Publish(std::move(E));
    if (Notices) ReadNotices();
}

void THub::Translate(std::vector<TZynInotifyEvent>& Events, std::vector<TEvent>& Out,
                     bool& Notices) {
    std::lock_guard<std::mutex> G(FLock);
    auto Item = [&](int Wd, const String& Name, bool Folder,
                    std::vector<std::pair<TList, String>>& Items) {
        auto Paths = FWdPaths.find(Wd);
        if (Paths == FWdPaths.end()) return;
        for (const String& Path : Paths->second) {
            auto W = FWatches.find(Path);
            if (W == FWatches.end()) continue;
            TList Record(ZynILCreateRecord(Folder ? ZYN_IDK_FOLDER : ZYN_IDK_FILE, Name));
            if (!Record) continue;
            Items.emplace_back(TList(ILCombine(W->second.Absolute.get(), Record.get())),
                               ZynJoinPath(Path, Name));
        }
    };
    auto Emit = [&](LONG Event, std::vector<std::pair<TList, String>>& Items1,
                    std::vector<std::pair<TList, String>>* Items2) {
        for (size_t I = 0; I < Items1.size(); ++I) {
            TEvent E;
            E.Event = Event;
            E.Source = SHCNRF_InterruptLevel;
            E.Item1 = std::move(Items1[I].first);
            E.Path1 = Items1[I].second;
            if (Items2 && I < Items2->size()) {
                E.Item2 = std::move((*Items2)[I].first);
                E.Path2 = (*Items2)[I].second;
            }
            Out.push_back(std::move(E));
        }
    };
    std::vector<bool> Used(Events.size(), false);
    for (size_t I = 0; I < Events.size(); ++I) {
        if (Used[I]) continue;
        const TZynInotifyEvent& E = Events[I];
        if (E.Wd == FNoticesWd && FNoticesWd >= 0) {
            Notices = true;
            continue;
        }
        if (E.Mask & IN_Q_OVERFLOW) {
            // Events were lost: every watched folder must be read again.
            for (const auto& [Path, W] : FWatches) {
                if (W.Wd < 0) continue;
                TEvent U;
                U.Event = SHCNE_UPDATEDIR;
                U.Source = SHCNRF_InterruptLevel;
                U.Item1 = Clone(W.Absolute.get());
                U.Path1 = Path;
                Out.push_back(std::move(U));
            }
            continue;
        }
        if (E.Mask & IN_IGNORED) {
            // The folder went (or its file system): it is counted but no longer watched.
            auto Paths = FWdPaths.find(E.Wd);
            if (Paths != FWdPaths.end()) {
                for (const String& Path : Paths->second)
                    if (auto W = FWatches.find(Path); W != FWatches.end()) W->second.Wd = -1;
                FWdPaths.erase(Paths);
            }
            continue;
        }
        if (E.Name.empty()) continue;  // the folder itself: its own folder reports it
        const bool Folder = E.Mask & IN_ISDIR;
        std::vector<std::pair<TList, String>> Items1;
        Item(E.Wd, E.Name, Folder, Items1);
        if (E.Mask & IN_MOVED_FROM) {
            size_t To = I + 1;
            while (To < Events.size() &&
                   !((Events[To].Mask & IN_MOVED_TO) && Events[To].Cookie == E.Cookie))
                ++To;
            if (To < Events.size()) {
                Used[To] = true;
                std::vector<std::pair<TList, String>> Items2;
                Item(Events[To].Wd, Events[To].Name, Folder, Items2);
                if (Items2.empty()) {
                    // Moved to a folder nobody watches: gone from here.
                    Emit(Folder ? SHCNE_RMDIR : SHCNE_DELETE, Items1, nullptr);
                } else if (Items1.empty()) {
                    Emit(Folder ? SHCNE_MKDIR : SHCNE_CREATE, Items2, nullptr);
                } else {
                    Emit(Folder ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM, Items1, &Items2);
                }
            } else {
                Emit(Folder ? SHCNE_RMDIR : SHCNE_DELETE, Items1, nullptr);
            }
        } else if (E.Mask & (IN_CREATE | IN_MOVED_TO)) {
            Emit(Folder ? SHCNE_MKDIR : SHCNE_CREATE, Items1, nullptr);
        } else if (E.Mask & IN_DELETE) {
            Emit(Folder ? SHCNE_RMDIR : SHCNE_DELETE, Items1, nullptr);
        } else if (E.Mask & IN_ATTRIB) {
            Emit(SHCNE_ATTRIBUTES, Items1, nullptr);
        } else if (E.Mask & IN_CLOSE_WRITE) {
            Emit(SHCNE_UPDATEITEM, Items1, nullptr);
        }
    }
}

void THub::ReadMounts() {
    const std::set<String> Now = DriveRoots();
    std::set<String> Before;
    {
        std::lock_guard<std::mutex> G(FLock);
        Before.swap(FDrives);
        FDrives = Now;
    }
    auto Drive = [](LONG Event, const String& Root) {
        TEvent E;
        E.Event = Event;
        E.Source = SHCNRF_InterruptLevel;
        TList Computer(ZynVirtualRecord(ZYN_VF_COMPUTER));
        TList Record(ZynILCreateRecord(ZYN_IDK_DRIVE, Root));
        if (Computer && Record) E.Item1 = TList(ILCombine(Computer.get(), Record.get()));
        E.Path1 = Root;
        return E;
    };
    for (const String& Root : Now)
        if (!Before.count(Root)) Publish(Drive(SHCNE_DRIVEADD, Root));
    for (const String& Root : Before)
        if (!Now.count(Root)) Publish(Drive(SHCNE_DRIVEREMOVED, Root));
}

void THub::ReadNotices() {
    std::ifstream In(ZynShellNoticeFile(), std::ios::binary);
    In.seekg(FNoticesOffset);
    std::ostringstream S;
    S << In.rdbuf();
    const String Text = FNoticesRest + S.str();
    FNoticesOffset += off_t(Text.size() - FNoticesRest.size());
    const size_t End = Text.rfind('\n');
    if (End == String::npos) {
        FNoticesRest = Text;
        return;
    }
    FNoticesRest = Text.substr(End + 1);
    std::istringstream Lines(Text.substr(0, End + 1));
    String Line;
    while (std::getline(Lines, Line)) {
        LONG Event;
        DWORD Process;
        String Field1, Field2;
        // This process's own notices were handed out when they were made.
        if (!ParseNotice(Line, Event, Process, Field1, Field2) || Process == DWORD(getpid()))
            continue;
        TEvent E;
        E.Event = Event;
        E.Source = SHCNRF_ShellLevel;
        E.Item1 = DecodeItem(Field1, FolderEvent(Event), E.Path1);
        E.Item2 = DecodeItem(Field2, FolderEvent(Event), E.Path2);
        Publish(std::move(E));
    }
}

// An item of SHChangeNotify as a list and a path.
void NoticeItem(UINT Type, const void* Item, bool Folder, TList& List, String& Path) {
    if (!Item) return;
    if (Type == SHCNF_IDLIST) {
        List = Clone(static_cast<LPCITEMIDLIST>(Item));
        Path = ListPath(List.get());
    } else if (Type == SHCNF_PATHA) {
        Path = ExpandFileName(static_cast<const char*>(Item));
        List = PathToList(Path, Folder);
    }
}

}  // namespace

ULONG SHChangeNotifyRegister(HWND hwnd, int fSources, LONG fEvents, UINT wMsg, int cEntries,
                             const SHChangeNotifyEntry* pshcne) {
    const int Sources = fSources & (SHCNRF_InterruptLevel | SHCNRF_ShellLevel);
    if (!IsWindow(hwnd) || wMsg == 0 || cEntries < 1 || !pshcne || Sources == 0 ||
        (fSources & SHCNRF_NewDelivery)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return THub::Get().Register(hwnd, Sources, fEvents, wMsg, cEntries, pshcne);
}

BOOL SHChangeNotifyDeregister(ULONG ulID) {
    THub* Hub = THub::Current();
    return Hub && Hub->Deregister(ulID);
}

std::vector<String> ZynShellWatchedFolders() {
    THub* Hub = THub::Current();
    return Hub ? Hub->Watched() : std::vector<String>();
}

void ZynShellWatchFolder(const String& Path, LPCITEMIDLIST Absolute) {
    THub::Get().Watch(Path, Absolute);
}

void ZynShellUnwatchFolder(const String& Path) {
    if (THub* Hub = THub::Current()) Hub->Unwatch(Path);
}

String ZynShellNoticeFile() {
    return ZynSessionFolder() + "/shell-notices";
}

void SHChangeNotify(LONG wEventId, UINT uFlags, const void* dwItem1, const void* dwItem2) {
    // New associations: the type names this process remembers are out of date.
    if (wEventId & SHCNE_ASSOCCHANGED) ZynForgetFileTypes();
    const UINT Type = uFlags & SHCNF_TYPE;
    const bool Folder = FolderEvent(wEventId);
    TEvent E;
    E.Event = wEventId;
    E.Source = SHCNRF_ShellLevel;
    NoticeItem(Type, dwItem1, Folder, E.Item1, E.Path1);
    NoticeItem(Type, dwItem2, Folder, E.Item2, E.Path2);

    // The session's record, one line written at once so that lines of several processes
    // never mix.
    char Head[32];
    std::snprintf(Head, sizeof Head, "%08x %u ", static_cast<unsigned>(wEventId),
                  static_cast<unsigned>(getpid()));
    const String Line = Head + EncodeItem(E.Item1.get(), E.Path1) + "\t" +
                        EncodeItem(E.Item2.get(), E.Path2) + "\n";
    ZynForceFolder(ZynSessionFolder());
    const int Fd =
        open(ZynShellNoticeFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (Fd >= 0) {
        [[maybe_unused]] const ssize_t Written = write(Fd, Line.data(), Line.size());
        close(Fd);
    }

    if (THub* Hub = THub::Current()) {
        Hub->Publish(std::move(E));
        if (uFlags & SHCNF_FLUSH) Hub->Drain();
    }
}

std::vector<TZynShellNotice> ZynShellNotices() {
    std::vector<TZynShellNotice> Notices;
    std::ifstream In(ZynShellNoticeFile());
    String Line;
    while (std::getline(In, Line)) {
        TZynShellNotice N;
        String Field1, Field2;
        if (!ParseNotice(Line, N.EventId, N.ProcessId, Field1, Field2)) continue;
        TList List1 = DecodeItem(Field1, false, N.Path);
        TList List2 = DecodeItem(Field2, false, N.Path2);
        Notices.push_back(std::move(N));
    }
    return Notices;
}
