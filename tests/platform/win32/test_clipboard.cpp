// The session's clipboard and the global blocks it hands out: formats registered once for the
// session, contents and owner seen by another process, opening exclusive across processes,
// listeners told of changes in another process.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/win32/clipboard.h"
#include "platform/win32/ole.h"
#include "platform/win32/winerror.h"
#include "tests/helpers/childprocess.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

namespace {

// A child of the session helper; Next answers the lines it prints.
struct TChild {
    TChildProcess Process;
    explicit TChild(const std::vector<std::string>& Args) : Process(ZYN_SESSIONCHILD, Args) {}
    std::string Next() {
        std::string Line;
        return Process.ReadLine(Line, 10000) ? Line : std::string();
    }
    // The window of a "ready <handle> <pid>" line.
    HWND Ready() {
        const std::string Line = Next();
        if (Line.rfind("ready ", 0) != 0) return nullptr;
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(Line.c_str() + 6, nullptr, 16)));
    }
};

using ClipboardTest = TWindowTest;

}  // namespace

TEST(GlobalMemory, BlocksCountTheirLocksAndKeepTheirBytes) {
    const size_t Before = ZynGlobalBlocks();
    HGLOBAL H = GlobalAlloc(GHND, 8);
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(GlobalSize(H), 8u);
    auto* P = static_cast<char*>(GlobalLock(H));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(std::string(P, 8), std::string(8, '\0'));  // zeroed
    std::memcpy(P, "abcdefgh", 8);
    ASSERT_EQ(GlobalLock(H), P);
    EXPECT_EQ(GlobalFlags(H) & 0xFF, 2u);
    // Locked blocks are not moved.
    EXPECT_EQ(GlobalReAlloc(H, 16, GMEM_MOVEABLE), nullptr);
    EXPECT_TRUE(GlobalUnlock(H));    // one lock left
    EXPECT_FALSE(GlobalUnlock(H));   // none left
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_FALSE(GlobalUnlock(H));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

    HGLOBAL Bigger = GlobalReAlloc(H, 12, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(Bigger, nullptr);
    EXPECT_EQ(GlobalSize(Bigger), 12u);
    EXPECT_EQ(std::string(static_cast<char*>(Bigger), 12), std::string("abcdefgh\0\0\0\0", 12));
    EXPECT_EQ(GlobalFree(Bigger), nullptr);
    // A handle that is no live block is refused, never freed twice.
    EXPECT_EQ(GlobalFree(Bigger), Bigger);
    EXPECT_EQ(GlobalLock(Bigger), nullptr);
    EXPECT_EQ(GlobalSize(Bigger), 0u);
    EXPECT_EQ(ZynGlobalBlocks(), Before);
}

TEST_F(ClipboardTest, RegisteredFormatsAreTheSameForTheWholeSession) {
    const UINT Own = RegisterClipboardFormatA("Zyn Test Format");
    EXPECT_GE(Own, ZYN_CF_REGISTERED_FIRST);
    EXPECT_EQ(RegisterClipboardFormatA("zyn TEST format"), Own);  // names ignore case
    const UINT Other = RegisterClipboardFormatA("Another Format");
    EXPECT_NE(Other, Own);
    EXPECT_GE(Other, ZYN_CF_REGISTERED_FIRST);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);

    char Name[8];
    EXPECT_EQ(GetClipboardFormatNameA(Own, Name, sizeof Name), 7);  // cut to fit
    EXPECT_STREQ(Name, "Zyn Tes");
    EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, Name, sizeof Name), 0);

    // Another process gets the same number for the name, and reads what this one put there.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(Own, "\x01\x02payload", 9), nullptr);
    ASSERT_NE(SetClipboardData(CF_TEXT, "hello", 5), nullptr);
    ASSERT_TRUE(CloseClipboard());
    TChild Child({"clipboard-get", "ZYN TEST FORMAT"});
    EXPECT_EQ(Child.Next(), "format " + std::to_string(Own));
    EXPECT_EQ(Child.Next(), "text hello");
    EXPECT_EQ(Child.Next(), "bytes \x01\x02payload");
}

TEST_F(ClipboardTest, AnotherProcessesContentsAndOwnerAreSeenHere) {
    TChild Child({"clipboard-put", "from the child", "Zyn Child Format", "child bytes"});
    const HWND ChildWindow = Child.Ready();
    ASSERT_NE(ChildWindow, nullptr);
    const UINT Format = RegisterClipboardFormatA("Zyn Child Format");
    EXPECT_EQ(Child.Next(), "format " + std::to_string(Format));

    EXPECT_EQ(GetClipboardOwner(), ChildWindow);
    EXPECT_EQ(ZynGetClipboardText(), "from the child");
    EXPECT_TRUE(IsClipboardFormatAvailable(Format));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), Format);
    EXPECT_EQ(EnumClipboardFormats(Format), 0u);
    HANDLE Data = GetClipboardData(Format);
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(GlobalSize(Data), 11u);
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(Data)), 11), "child bytes");
    GlobalUnlock(Data);
    const size_t Blocks = ZynGlobalBlocks();
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(ZynGlobalBlocks(), Blocks - 1);  // the clipboard freed what it handed out

    // The owner goes with its window.
    TTestWindow Own(WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(ZynSetClipboardText(Own.Handle, "mine"));
    EXPECT_EQ(GetClipboardOwner(), Own.Handle);
    EXPECT_FALSE(IsClipboardFormatAvailable(Format));
}

TEST_F(ClipboardTest, OpeningIsExclusiveAcrossTheSessionUntilTheHolderGoes) {
    auto Holder = std::make_unique<TChild>(std::vector<std::string>{"clipboard-hold"});
    ASSERT_EQ(Holder->Next().rfind("ready ", 0), 0u);
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ZynSetClipboardText(nullptr, "refused"));
    Holder.reset();  // killed while holding it
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // and not twice here either
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

TEST_F(ClipboardTest, ListenersInAnotherProcessHearOfEachChange) {
    TChild Listener({"clipboard-listen", "ZynClipListener"});
    ASSERT_NE(Listener.Ready(), nullptr);
    const DWORD Before = GetClipboardSequenceNumber();
    ASSERT_TRUE(ZynSetClipboardText(nullptr, "one"));
    EXPECT_EQ(Listener.Next(), "update");
    EXPECT_GT(GetClipboardSequenceNumber(), Before);
    // Opening and closing without a change tells nobody.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(CloseClipboard());
    ASSERT_TRUE(ZynSetClipboardText(nullptr, "two"));
    EXPECT_EQ(Listener.Next(), "update");
    std::string Line;
    EXPECT_FALSE(Listener.Process.ReadLine(Line, 300)) << Line;
}

TEST_F(ClipboardTest, TheOleClipboardRendersEveryFormatForOtherProcesses) {
    const UINT Format = RegisterClipboardFormatA("Zyn Ole Format");
    IDataObject* Data = ZynCreateDataObject(
        {{CF_TEXT, {'o', 'l', 'e', '\0'}}, {static_cast<CLIPFORMAT>(Format), {'x', 'y'}}});
    ASSERT_EQ(OleSetClipboard(Data), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(Data), S_OK);
    TChild Child({"clipboard-get", "Zyn Ole Format"});
    Child.Next();
    EXPECT_EQ(Child.Next(), "text ole");
    EXPECT_EQ(Child.Next(), "bytes xy");

    IDataObject* Read = nullptr;
    ASSERT_EQ(OleGetClipboard(&Read), S_OK);
    std::vector<char> Bytes;
    EXPECT_TRUE(ZynDataObjectBytes(Read, static_cast<CLIPFORMAT>(Format), Bytes));
    EXPECT_EQ(std::string(Bytes.begin(), Bytes.end()), "xy");
    Read->Release();

    // Somebody else's copy replaces it; the flush lets it go for good.
    ASSERT_TRUE(ZynSetClipboardText(nullptr, "later"));
    EXPECT_EQ(OleIsCurrentClipboard(Data), S_FALSE);
    EXPECT_EQ(OleFlushClipboard(), S_OK);
    EXPECT_EQ(Data->Release(), 0u);
}
