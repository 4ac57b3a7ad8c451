// A small real folder tree below the test's HOME, and helpers to read lists back as paths.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/shell/shellfolder.h"

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& Path, const std::string& Text) {
    std::ofstream(Path, std::ios::binary) << Text;
}

class TShellTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root = fs::path(std::getenv("HOME")) / "tree";
        fs::create_directories(Root / "Sub" / "Deeper");
        WriteFile(Root / "a", "lower");
        WriteFile(Root / "A", "upper");
        WriteFile(Root / "b.txt", "text");
        WriteFile(Root / ".hidden", "hidden");
        ASSERT_TRUE(SUCCEEDED(SHGetDesktopFolder(Desktop.Put())));
    }

    // The absolute list of a path (fails the test when it cannot be parsed).
    LPITEMIDLIST Parse(const std::string& Path) {
        LPITEMIDLIST List = nullptr;
        std::wstring Wide = ZynWideFromAnsi(Path);
        EXPECT_EQ(Desktop->ParseDisplayName(nullptr, nullptr, Wide.data(), nullptr, &List, nullptr),
                  S_OK) << Path;
        return List;
    }

    // The folder of a path.
    TComPtr<IShellFolder> Bind(const std::string& Path) {
        LPITEMIDLIST List = Parse(Path);
        TComPtr<IShellFolder> Folder;
        EXPECT_EQ(Desktop->BindToObject(List, nullptr, IID_IShellFolder, Folder.PutVoid()), S_OK);
        ILFree(List);
        return Folder;
    }

    // The names a folder enumerates with the flags.
    static std::multiset<std::string> Names(IShellFolder* Folder, DWORD Flags) {
        std::multiset<std::string> Result;
        TComPtr<IEnumIDList> Enum;
        EXPECT_EQ(Folder->EnumObjects(nullptr, Flags, Enum.Put()), S_OK);
        LPITEMIDLIST Item;
        ULONG Fetched;
        while (Enum->Next(1, &Item, &Fetched) == S_OK) {
            STRRET Name;
            String Text;
            EXPECT_EQ(Folder->GetDisplayNameOf(Item, SHGDN_INFOLDER | SHGDN_FORPARSING, &Name), S_OK);
            EXPECT_EQ(ZynStrRetToStr(&Name, Item, Text), S_OK);
            Result.insert(Text);
            ILFree(Item);
        }
        return Result;
    }

    fs::path Root;
    TComPtr<IShellFolder> Desktop;
};
