// The desktop session over the session folder: joining it, liveness through kernel file locks,
// the session lock, the shared tables' files and the control surface's lists. The datagrams
// between the processes are in session_transport.cpp.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/rtl/strings.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/user_internal.h"

using namespace UserDetail;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The folder and this process's place in it

struct TState {
    std::mutex Lock;  // joining and the error text
    String Folder;
    String Error;
    bool Joined = false;
    int LockFd = -1;
    std::atomic<int> Socket{-1};
};

std::atomic<bool> JoinedFlag{false};

// The state is made on the heap and never deleted, so it stays usable during static destruction,
// including by the detached receiver thread.
TState& State() {
    static auto* S = new TState;
    return *S;
}

// ZYN_SESSION wins when set and non-empty, then a folder under XDG_RUNTIME_DIR; otherwise a
// per-user folder in /tmp named by the uid.
String ChooseFolder() {
    if (const char* S = std::getenv("ZYN_SESSION"); S && *S) return S;
    if (const char* R = std::getenv("XDG_RUNTIME_DIR"); R && *R) return String(R) + "/zyn-session";
    return "/tmp/zyn-session-" + std::to_string(getuid());
}

// Chooses the folder on first use and keeps it; callers hold S.Lock.
String FolderOf(TState& S) {
    if (S.Folder.empty()) S.Folder = ChooseFolder();
    return S.Folder;
}

// Takes the folder as an argument so that it can be used while S.Lock is held; ProcFile goes
// through FilePath, which takes that lock itself.
String ProcFileIn(const String& Folder, uint32_t Tag, const char* Suffix) {
    return Folder + "/proc-" + std::to_string(Tag) + Suffix;
}

String ProcFile(uint32_t Tag, const char* Suffix) {
    return SessionDetail::FilePath("proc-" + std::to_string(Tag) + Suffix);
}

// The files of processes that are gone stay behind them; a joining process clears them away,
// sparing files touched in the last seconds (a process with a reused id may be joining).
void ClearGoneProcesses(const String& Folder) {
    std::error_code E;
    const auto Now = fs::file_time_type::clock::now();
    for (fs::directory_iterator It(Folder, E), End; !E && It != End; It.increment(E)) {
        const String Name = It->path().filename().string();
        // A lock file name must be at least 11 characters: "proc-", one digit and ".lock"; for
        // "proc-42.lock", strtoul starts after "proc-", reads 42 and stops at the dot.
        if (Name.rfind("proc-", 0) != 0 || Name.size() < 11 ||
            Name.compare(Name.size() - 5, 5, ".lock") != 0)
            continue;
        const auto Tag = static_cast<uint32_t>(std::strtoul(Name.c_str() + 5, nullptr, 10));
        std::error_code T;
        const auto Touched = fs::last_write_time(It->path(), T);
        // A file whose time cannot be read, one touched less than ten seconds ago, or one whose
        // lock is still held is left alone.
        if (T || Now - Touched < std::chrono::seconds(10) || SessionDetail::TagAlive(Tag)) continue;
        fs::remove(ProcFileIn(Folder, Tag, ".sock"), T);
        fs::remove(It->path(), T);
    }
}

// Runs under S.Lock, so it builds paths with ProcFileIn rather than FilePath, which would lock the
// same non-recursive mutex again.
bool JoinLocked(TState& S) {
    if (S.Joined) return true;
    const uint32_t Tag = SessionDetail::OwnTag();
    const String Folder = FolderOf(S);
    std::error_code Ignored;
    fs::create_directories(Folder, Ignored);
    // The tag is the pid masked by NoTag, and a tag of zero is refused.
    if (!Tag) {
        S.Error = "cannot use the session folder " + FolderOf(S);
        return false;
    }
    const int LockFd = open(ProcFileIn(Folder, Tag, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The exclusive lock lasts as long as LockFd stays open, and the kernel drops it when the
    // process ends; that is how TagAlive tells live processes from dead ones. LOCK_NB makes a lock
    // held by another live process with the same tag fail at once instead of waiting.
    if (LockFd < 0 || flock(LockFd, LOCK_EX | LOCK_NB) != 0) {
        S.Error = "cannot lock " + ProcFileIn(Folder, Tag, ".lock") + ": " + std::strerror(errno);
        if (LockFd >= 0) close(LockFd);
        return false;
    }
    // ZynSessionProcesses reads this pid back from the lock file; a failed write is ignored.
    const String Pid = std::to_string(getpid()) + "\n";
    if (ftruncate(LockFd, 0) != 0 || pwrite(LockFd, Pid.data(), Pid.size(), 0) < 0) {
        // The pid is for people looking at the folder; the lock is what counts.
    }
    const String Path = ProcFileIn(Folder, Tag, ".sock");
    sockaddr_un Addr{};
    Addr.sun_family = AF_UNIX;
    // sun_path needs room for the terminating null, hence the >=.
    if (Path.size() >= sizeof Addr.sun_path) {
        S.Error = "the session folder's path is too long for a socket: " + Path;
        close(LockFd);
        return false;
    }
    std::memcpy(Addr.sun_path, Path.c_str(), Path.size() + 1);
    const int Sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A socket file left by an earlier process with this tag would make bind fail, so it is
    // removed first.
    unlink(Path.c_str());
    if (Sock < 0 || bind(Sock, reinterpret_cast<const sockaddr*>(&Addr), sizeof Addr) != 0) {
        S.Error = "cannot open " + Path + ": " + std::strerror(errno);
        if (Sock >= 0) close(Sock);
        close(LockFd);
        return false;
    }
    // Asks for a 4 MiB receive buffer; the kernel may grant less, and the result is not checked.
    int Size = 4 * 1024 * 1024;
    setsockopt(Sock, SOL_SOCKET, SO_RCVBUF, &Size, sizeof Size);
    S.LockFd = LockFd;
    S.Socket = Sock;
    S.Joined = true;
    // The release store pairs with the acquire load in Join, so a thread that sees the flag also
    // sees the joined state.
    JoinedFlag.store(true, std::memory_order_release);
    // The receiver lives as long as the process.
    std::thread(SessionDetail::Receive, Sock).detach();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace SessionDetail {

String ProcessFile(uint32_t Tag, const char* Suffix) {
    return ProcFile(Tag, Suffix);
}

String FilePath(const String& Name) {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    return FolderOf(S) + "/" + Name;
}

uint32_t OwnTag() {
    // Computed once per process.
    static const uint32_t Tag = static_cast<uint32_t>(getpid()) & NoTag;
    return Tag;
}

bool IsForeign(HWND Handle) {
    const uint32_t T = TagOf(Handle);
    // Zero and NoTag mark handles that belong to no other process.
    return T != 0 && T != NoTag && T != OwnTag();
}

bool Join() {
    // Once joined, this skips the folder scan and the lock.
    if (JoinedFlag.load(std::memory_order_acquire)) return true;
    TState& S = State();
    // Runs before S.Lock is taken, because TagAlive and FilePath lock it themselves.
    ClearGoneProcesses(FilePath(""));
    bool Done;
    {
        std::lock_guard<std::mutex> G(S.Lock);
        Done = JoinLocked(S);
    }
    static std::once_flag Display;
    // The session's display mode is applied once, after the first successful join.
    if (Done) std::call_once(Display, ApplySessionDisplayMode);
    return Done;
}

bool Joined() {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    return S.Joined;
}

bool TagAlive(uint32_t Tag) {
    if (Tag == 0) return false;
    // This process counts as alive only once it has joined.
    if (Tag == OwnTag()) return Joined();
    const int Fd = open(ProcFile(Tag, ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    // A non-blocking shared lock is refused with EWOULDBLOCK only while another process holds the
    // exclusive lock. If the shared lock is granted, nobody holds the file, and close releases the
    // lock again.
    const bool Alive = flock(Fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(Fd);
    return Alive;
}

std::vector<uint32_t> LivePeerTags() {
    std::vector<uint32_t> Out;
    // Joins first, so peers are listed only for a joined process.
    if (!Join()) return Out;
    std::error_code E;
    const String Folder = FilePath("");
    for (fs::directory_iterator It(Folder, E), End; !E && It != End; It.increment(E)) {
        const String Name = It->path().filename().string();
        if (Name.rfind("proc-", 0) != 0 || Name.size() < 11 ||
            Name.compare(Name.size() - 5, 5, ".lock") != 0)
            continue;
        const auto Tag = static_cast<uint32_t>(std::strtoul(Name.c_str() + 5, nullptr, 10));
        if (Tag != OwnTag() && TagAlive(Tag)) Out.push_back(Tag);
    }
    // Tags come out in ascending order.
    std::sort(Out.begin(), Out.end());
    return Out;
}

std::vector<TZynSessionWindow> OwnWindows() {
    std::vector<TZynSessionWindow> Out;
    const HWND Fore = SessionForeground();
    TGuard G(Lock());
    for (HWND H : DesktopLocked()->Children) {
        TWnd* W = FindLocked(H);
        // Windows already being destroyed are left out.
        if (!W || W->Destroying) continue;
        TZynSessionWindow S;
        S.Handle = H;
        S.ClassName = W->Class ? W->Class->Name : String();
        S.Title = W->Text;
        S.ProcessId = GetCurrentProcessId();
        S.ThreadId = W->Thread;
        S.Style = W->Style;
        S.ExStyle = W->ExStyle;
        S.Owner = W->Owner;
        S.Visible = IsVisibleLocked(*W);
        S.Iconic = (W->Style & WS_MINIMIZE) != 0;
        S.Flashing = W->Flashing;
        S.Foreground = H == Fore;
        Out.push_back(S);
    }
    return Out;
}

std::vector<String> ReadLines(const String& Name) {
    std::vector<String> Out;
    std::ifstream In(FilePath(Name));
    String L;
    // A missing file gives an empty list, and blank lines are skipped.
    while (std::getline(In, L))
        if (!L.empty()) Out.push_back(L);
    return Out;
}

bool WriteLines(const String& Name, const std::vector<String>& Lines) {
    const String Path = FilePath(Name);
    // The text is written to a temporary file named with this pid, then renamed over the target,
    // so readers see either the old contents or the new, whole.
    const String Temp = Path + ".new-" + std::to_string(getpid());
    {
        std::ofstream Out(Temp, std::ios::trunc);
        for (const String& L : Lines) Out << L << '\n';
        if (!Out.flush()) return false;
    }
    // If flushing fails, the rename is never attempted and false is returned.
    return std::rename(Temp.c_str(), Path.c_str()) == 0;
}

HWND SessionForeground() {
    const auto L = ReadLines("foreground");
    if (L.empty()) return nullptr;
    const HWND H = HandleFrom(L[0]);
    const uint32_t T = TagOf(H);
    // Only the first line counts, and a handle whose process is no longer alive (or has tag zero)
    // gives null.
    return T != 0 && TagAlive(T) ? H : nullptr;
}

void SetSessionForeground(HWND Handle) {
    // Only a joined process publishes the foreground window.
    if (!Joined()) return;
    WriteLines("foreground", {HandleText(Handle)});
}

// Backslash, tab, newline and carriage return are escaped so that a value fits in one
// tab-separated line; "a<tab>b" becomes "a\tb".
String Escape(const String& S) {
    String Out;
    for (char C : S) {
        if (C == '\\')
            Out += "\\\\";
        else if (C == '\t')
            Out += "\\t";
        else if (C == '\n')
            Out += "\\n";
        else if (C == '\r')
            Out += "\\r";
        else
            Out += C;
    }
    return Out;
}

String Unescape(const String& S) {
    String Out;
    for (size_t I = 0; I < S.size(); ++I) {
        // A lone backslash at the end is kept as it is, and an unknown escape such as "\x" gives
        // "x".
        if (S[I] != '\\' || I + 1 == S.size()) {
            Out += S[I];
            continue;
        }
        const char C = S[++I];
        Out += C == 't' ? '\t' : C == 'n' ? '\n' : C == 'r' ? '\r' : C;
    }
    return Out;
}

std::vector<String> SplitFields(const String& Line) {
    // There is always at least one field: "" gives {""}, and "a<tab><tab>b" gives {"a", "", "b"}.
    std::vector<String> Out(1);
    for (char C : Line) {
        if (C == '\t')
            Out.emplace_back();
        else
            Out.back() += C;
    }
    return Out;
}

String HandleText(HWND Handle) {
    char Buffer[32];
    // Lowercase hex without a prefix; 32 bytes hold any 64-bit value.
    std::snprintf(Buffer, sizeof Buffer, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Handle)));
    return Buffer;
}

HWND HandleFrom(const String& Text) {
    // Text that is not hex parses as 0, giving a null handle.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(Text.c_str(), nullptr, 16)));
}

}  // namespace SessionDetail

// ---------------------------------------------------------------------------------------------
// Control surface

namespace {

// Depth counts nested holders on the thread that owns the recursive mutex; only the outermost one
// opens and locks the file.
struct TSessionLockState {
    std::recursive_mutex Mutex;
    int Depth = 0;
    int Fd = -1;
};

TSessionLockState& SessionLockState() {
    static auto* S = new TSessionLockState;
    return *S;
}

}  // namespace

TZynSessionLock::TZynSessionLock() {
    auto& S = SessionLockState();
    // The mutex stays held for the object's lifetime, so other threads of this process wait here
    // while other processes wait on flock.
    S.Mutex.lock();
    if (S.Depth++ > 0) return;
    std::error_code Ignored;
    const String Path = SessionDetail::FilePath("lock");
    fs::create_directories(fs::path(Path).parent_path(), Ignored);
    S.Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // If the file cannot be opened, only the in-process mutex is held. flock blocks and is retried
    // when a signal interrupts it.
    if (S.Fd >= 0)
        while (flock(S.Fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

TZynSessionLock::~TZynSessionLock() {
    auto& S = SessionLockState();
    // The file lock is released and closed only when the outermost holder ends, while the mutex is
    // unlocked once for each constructor.
    if (--S.Depth == 0 && S.Fd >= 0) {
        flock(S.Fd, LOCK_UN);
        close(S.Fd);
        S.Fd = -1;
    }
    S.Mutex.unlock();
}

String ZynSessionFolder() {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    return FolderOf(S);
}

bool ZynJoinSession() {
    return SessionDetail::Join();
}

String ZynSessionError() {
    TState& S = State();
    std::lock_guard<std::mutex> G(S.Lock);
    return S.Error;
}

std::vector<TZynSessionWindow> ZynSessionWindows() {
    auto Out = SessionDetail::OwnWindows();
    const auto More = SessionDetail::AllPeerWindows();
    Out.insert(Out.end(), More.begin(), More.end());
    return Out;
}

std::vector<DWORD> ZynSessionProcesses() {
    std::vector<DWORD> Out;
    // This process's own pid is listed first, and only when it has joined.
    if (SessionDetail::Joined()) Out.push_back(GetCurrentProcessId());
    for (uint32_t Tag : SessionDetail::LivePeerTags()) {
        std::ifstream In(ProcFile(Tag, ".lock"));
        DWORD Pid = 0;
        // The first number in each peer's lock file is the pid written at join; a file without one
        // is skipped.
        if (In >> Pid) Out.push_back(Pid);
    }
    return Out;
}
