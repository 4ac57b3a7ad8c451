// Enumerating a folder of 10,000 files through the shell namespace (IShellFolder, IEnumIDList:
// each item's name, attributes and type name, as a folder view reads them) against readdir +
// lstat of the same folder, in the same run.
//
// The latency of change notification: a file made by another process in a watched folder until
// a window registered with SHChangeNotifyRegister has its SHCNE_CREATE, against the same file
// seen by reading inotify directly, in the same run.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/classes/wndmethods.h"
#include "platform/shell/changenotify.h"
#include "platform/shell/shellfolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int FileCount = 10000;

// The folder, made once: files with a handful of extensions, some folders, some hidden files.
const std::string& Folder() {
    static const std::string Path = [] {
        const fs::path P =
            fs::temp_directory_path() / ("zynbench-shell-" + std::to_string(getpid()));
        fs::create_directories(P);
        static const char* Extensions[] = {".txt", ".png", ".cpp", ".pdf", ".zz", ""};
        for (int I = 0; I < FileCount; ++I) {
            const std::string Name = (I % 50 == 0 ? "." : "") + std::string("file") +
                                     std::to_string(I) + Extensions[I % 6];
            if (I % 100 == 1)
                fs::create_directory(P / Name);
            else
                std::ofstream(P / Name) << I;
        }
        std::atexit([] { fs::remove_all(Folder()); });
        return P.string();
    }();
    return Path;
}

// The folder of a path (and its list, when asked for: the caller frees it).
TComPtr<IShellFolder> BindPath(const std::string& Path, LPITEMIDLIST* ListOut = nullptr) {
    TComPtr<IShellFolder> Desktop, Bound;
    SHGetDesktopFolder(Desktop.Put());
    std::wstring Wide = ZynWideFromAnsi(Path);
    LPITEMIDLIST List = nullptr;
    Desktop->ParseDisplayName(nullptr, nullptr, Wide.data(), nullptr, &List, nullptr);
    Desktop->BindToObject(List, nullptr, IID_IShellFolder, Bound.PutVoid());
    if (ListOut)
        *ListOut = List;
    else
        ILFree(List);
    return Bound;
}

void BM_ReaddirLstat(benchmark::State& State) {
    const std::string& Path = Folder();
    for (auto _ : State) {
        size_t Count = 0;
        DIR* D = opendir(Path.c_str());
        while (dirent* E = readdir(D)) {
            struct stat St;
            const std::string Name = E->d_name;
            if (lstat((Path + "/" + Name).c_str(), &St) == 0) ++Count;
            benchmark::DoNotOptimize(St.st_mode);
        }
        closedir(D);
        benchmark::DoNotOptimize(Count);
    }
}
BENCHMARK(BM_ReaddirLstat)->Unit(benchmark::kMillisecond);

void BM_ShellEnumerate(benchmark::State& State) {
    TComPtr<IShellFolder> Bound = BindPath(Folder());
    for (auto _ : State) {
        size_t Count = 0;
        TComPtr<IEnumIDList> Enum;
        Bound->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                           Enum.Put());
        LPITEMIDLIST Item;
        while (Enum->Next(1, &Item, nullptr) == S_OK) {
            STRRET Name;
            String Text;
            Bound->GetDisplayNameOf(Item, SHGDN_INFOLDER, &Name);
            ZynStrRetToStr(&Name, Item, Text);
            ULONG Attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR |
                               SFGAO_REMOVABLE | SFGAO_LINK | SFGAO_HIDDEN;
            LPCITEMIDLIST Items[] = {Item};
            Bound->GetAttributesOf(1, Items, &Attributes);
            SHFILEINFO Info;
            SHGetFileInfo(
                Text.c_str(),
                Attributes & SFGAO_FOLDER ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &Info,
                sizeof Info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
            benchmark::DoNotOptimize(Info.szTypeName[0]);
            ++Count;
            ILFree(Item);
        }
        benchmark::DoNotOptimize(Count);
    }
}
BENCHMARK(BM_ShellEnumerate)->Unit(benchmark::kMillisecond);

// A shell of another process that makes each file whose path it reads on its input.
class TMaker {
public:
    TMaker() : FPipe(popen("while read f; do : > \"$f\"; done", "w")) {}
    ~TMaker() { pclose(FPipe); }
    void Make(const std::string& Path) {
        std::fputs((Path + "\n").c_str(), FPipe);
        std::fflush(FPipe);
    }

private:
    FILE* FPipe;
};

const std::string& WatchedFolder() {
    static const std::string Path = [] {
        const fs::path P =
            fs::temp_directory_path() / ("zynbench-notify-" + std::to_string(getpid()));
        fs::create_directories(P);
        std::atexit([] { fs::remove_all(WatchedFolder()); });
        return P.string();
    }();
    return Path;
}

using TClock = std::chrono::steady_clock;

// A new name each time: a benchmark function runs several times, and a file that exists
// already is not created again.
std::string NewName(const char* Prefix) {
    static int N = 0;
    return Prefix + std::to_string(N++);
}

void BM_NotifyInotifyDirect(benchmark::State& State) {
    const std::string& Path = WatchedFolder();
    TMaker Maker;
    const int Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(Fd, Path.c_str(), IN_CREATE);
    for (auto _ : State) {
        const std::string Name = NewName("direct");
        const auto Start = TClock::now();
        Maker.Make(Path + "/" + Name);
        for (bool Seen = false; !Seen;) {
            pollfd P{Fd, POLLIN, 0};
            poll(&P, 1, -1);
            alignas(inotify_event) char Buffer[4096];
            const ssize_t Got = read(Fd, Buffer, sizeof Buffer);
            for (char* E = Buffer; Got > 0 && E < Buffer + Got;) {
                auto* Event = reinterpret_cast<inotify_event*>(E);
                Seen |= Event->len && Name == Event->name;
                E += sizeof(inotify_event) + Event->len;
            }
        }
        State.SetIterationTime(std::chrono::duration<double>(TClock::now() - Start).count());
    }
    close(Fd);
}
BENCHMARK(BM_NotifyInotifyDirect)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NotifyShellReceiver(benchmark::State& State) {
    const std::string& Path = WatchedFolder();
    TMaker Maker;
    LPITEMIDLIST List = nullptr;
    // Enumerated, the folder is watched.
    TComPtr<IShellFolder> Bound = BindPath(Path, &List);
    TComPtr<IEnumIDList> Enum;
    Bound->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, Enum.Put());
    // The receiver knows the item by its list, as a tree or a view compares them.
    LPITEMIDLIST Expected = nullptr;
    bool Seen = false;
    constexpr UINT WM_CHANGE = WM_USER + 1;
    HWND Wnd = AllocateHWnd([&](TMessage& M) {
        if (M.Msg != WM_CHANGE || M.LParam != SHCNE_CREATE) return;
        Seen |= ILIsEqual(reinterpret_cast<LPITEMIDLIST*>(M.WParam)[0], Expected) != FALSE;
    });
    const SHChangeNotifyEntry Entry{List, FALSE};
    const ULONG Id =
        SHChangeNotifyRegister(Wnd, SHCNRF_InterruptLevel, SHCNE_ALLEVENTS, WM_CHANGE, 1, &Entry);
    for (auto _ : State) {
        const std::string Name = NewName("shell");
        LPITEMIDLIST Record = ZynILCreateRecord(ZYN_IDK_FILE, Name);
        Expected = ILCombine(List, Record);
        ILFree(Record);
        Seen = false;
        const auto Start = TClock::now();
        Maker.Make(Path + "/" + Name);
        while (!Seen) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            MSG M;
            while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&M);
        }
        State.SetIterationTime(std::chrono::duration<double>(TClock::now() - Start).count());
        ILFree(Expected);
    }
    SHChangeNotifyDeregister(Id);
    DeallocateHWnd(Wnd);
    ILFree(List);
}
BENCHMARK(BM_NotifyShellReceiver)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
