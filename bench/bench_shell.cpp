// Enumerating a folder of 10,000 files through the shell namespace (IShellFolder, IEnumIDList:
// each item's name, attributes and type name, as a folder view reads them) against readdir +
// lstat of the same folder, in the same run.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell/shellfolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int FileCount = 10000;

// The folder, made once: files with a handful of extensions, some folders, some hidden files.
const std::string& Folder() {
    static const std::string Path = [] {
        const fs::path P = fs::temp_directory_path() / ("zynbench-shell-" + std::to_string(getpid()));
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
    const std::string& Path = Folder();
    TComPtr<IShellFolder> Desktop, Bound;
    SHGetDesktopFolder(Desktop.Put());
    std::wstring Wide = ZynWideFromAnsi(Path);
    LPITEMIDLIST List = nullptr;
    Desktop->ParseDisplayName(nullptr, nullptr, Wide.data(), nullptr, &List, nullptr);
    Desktop->BindToObject(List, nullptr, IID_IShellFolder, Bound.PutVoid());
    ILFree(List);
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
            SHGetFileInfo(Text.c_str(),
                          Attributes & SFGAO_FOLDER ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL,
                          &Info, sizeof Info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
            benchmark::DoNotOptimize(Info.szTypeName[0]);
            ++Count;
            ILFree(Item);
        }
        benchmark::DoNotOptimize(Count);
    }
}
BENCHMARK(BM_ShellEnumerate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
