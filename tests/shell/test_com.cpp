// The object model: result codes, per-thread initialisation, the class table, the allocator
// and wide strings.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/shell/shellfolder.h"
#include "platform/win32/com.h"

namespace {

// Runs F on a thread of its own, which starts without COM.
template <class F>
void OnNewThread(F Body) {
    // Joining before returning keeps the body's expectations inside the calling test, and whatever
    // COM state the body leaves behind ends with its thread.
    std::thread T(Body);
    T.join();
}

const CLSID CLSID_Unknown = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

}  // namespace

// The first CoInitialize on a thread gives S_OK and later ones give S_FALSE. The call asking for
// the multithreaded mode is refused and not counted, while OleInitialize adds one to both counts.
// Co, Co and Ole make 3, and the three uninitialise calls bring it back to 0.
TEST(Com, InitialisationIsCountedPerThread) {
    OnNewThread([] {
        EXPECT_EQ(ZynComInitCount(), 0u);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
        EXPECT_EQ(ZynComInitCount(), 3u);
        EXPECT_EQ(ZynOleInitCount(), 1u);
        // A nested thread still reads zero while this one holds three, so the count belongs to
        // each thread.
        OnNewThread([] { EXPECT_EQ(ZynComInitCount(), 0u); });
        OleUninitialize();
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(ZynComInitCount(), 0u);
        // The spare call must not drive the count below zero; the next CoInitialize giving S_OK
        // again proves it stayed at zero.
        CoUninitialize();  // one too many changes nothing
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    });
}

TEST(Com, CreateInstanceAnswersFromTheClassTable) {
    OnNewThread([] {
        TComPtr<IShellFolder> Folder;
        // Before initialisation the call fails even for a class that is in the table.
        EXPECT_EQ(CoCreateInstance(CLSID_ShellDesktop, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IShellFolder, Folder.PutVoid()),
                  CO_E_NOTINITIALIZED);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_Unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   Folder.PutVoid()),
                  REGDB_E_CLASSNOTREG);
        // A refused call leaves the out pointer empty, so no reference leaks into Folder.
        EXPECT_FALSE(Folder);
        // Only the in-process context is served; asking for a local server alone finds no class.
        EXPECT_EQ(CoCreateInstance(CLSID_ShellDesktop, nullptr, CLSCTX_LOCAL_SERVER,
                                   IID_IShellFolder, Folder.PutVoid()),
                  REGDB_E_CLASSNOTREG);
        TComPtr<IShellFolder> Outer;
        ASSERT_EQ(SHGetDesktopFolder(Outer.Put()), S_OK);
        // Passing an outer unknown asks for aggregation, which the desktop class refuses.
        EXPECT_EQ(CoCreateInstance(CLSID_ShellDesktop, Outer.Get(), CLSCTX_INPROC_SERVER,
                                   IID_IShellFolder, Folder.PutVoid()),
                  CLASS_E_NOAGGREGATION);
        EXPECT_EQ(CoCreateInstance(CLSID_ShellDesktop, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IEnumIDList, Folder.PutVoid()),
                  E_NOINTERFACE);
        // CLSCTX_ALL includes the in-process bit, so this request is served.
        EXPECT_EQ(CoCreateInstance(CLSID_ShellDesktop, nullptr, CLSCTX_ALL, IID_IShellFolder,
                                   Folder.PutVoid()),
                  S_OK);
        // The desktop it made is the real one: its path is the user's desktop folder.
        STRRET Name;
        // The location of CSIDL_DESKTOP is the empty list, which names the folder itself, so its
        // parsing name is the folder's own path.
        LPITEMIDLIST Empty = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &Empty), S_OK);
        ASSERT_EQ(Folder->GetDisplayNameOf(Empty, SHGDN_FORPARSING, &Name), S_OK);
        String Path;
        ZynStrRetToStr(&Name, Empty, Path);
        EXPECT_EQ(Path, ZynSpecialFolderPath(CSIDL_DESKTOPDIRECTORY));
        ILFree(Empty);
        // The folder is released while the thread is still initialised, before its last
        // CoUninitialize.
        Folder.Reset();
        CoUninitialize();
    });
}

// The block count is taken relative to Before, so blocks that other code holds do not matter.
TEST(Com, AllocatorKnowsItsBlocks) {
    TComPtr<IMalloc> Malloc;
    ASSERT_EQ(SHGetMalloc(Malloc.Put()), S_OK);
    const size_t Before = ZynTaskMemBlocks();
    void* Block = Malloc->Alloc(10);
    ASSERT_NE(Block, nullptr);
    EXPECT_EQ(Malloc->GetSize(Block), 10u);
    EXPECT_EQ(Malloc->DidAlloc(Block), 1);
    std::memcpy(Block, "123456789", 10);
    // Growing 10 to 100 bytes keeps the first 10, and the count stays at Before + 1 because the
    // old block is replaced rather than added to.
    Block = Malloc->Realloc(Block, 100);
    EXPECT_STREQ(static_cast<char*>(Block), "123456789");
    EXPECT_EQ(ZynTaskMemBlocks(), Before + 1);
    Malloc->Free(Block);
    // Freeing null must neither fail nor change the count.
    Malloc->Free(nullptr);
    EXPECT_EQ(ZynTaskMemBlocks(), Before);
}

// The round trip must return every input byte for byte, including sequences that are not valid
// UTF-8.
TEST(Com, WideStringsKeepEveryByte) {
    // Valid UTF-8, and bytes that are none (a Latin-1 name, a cut sequence, an overlong form).
    for (const String& S : {String("plain"), String("gr\xC3\xBC\xC3\x9F"), String("caf\xE9"),
                           String("cut\xE2\x82"), String("\xC0\xAF"), String("\xF0\x9F\x98\x80")}) {
        EXPECT_EQ(ZynAnsiFromWide(ZynWideFromAnsi(S).c_str()), S);
    }
    // Valid UTF-8 decodes to its code points: each two-byte pair becomes one wide character.
    EXPECT_EQ(ZynWideFromAnsi("gr\xC3\xBC\xC3\x9F"), L"gr\u00FC\u00DF");
}

TEST(Com, GuidsCompareByValue) {
    GUID Copy = IID_IShellFolder;
    EXPECT_TRUE(IsEqualGUID(Copy, IID_IShellFolder));
    // Flipping the low bit of the very last byte makes the two unequal, so the comparison covers
    // all sixteen bytes.
    Copy.Data4[7] ^= 1;
    EXPECT_FALSE(IsEqualGUID(Copy, IID_IShellFolder));
    EXPECT_FALSE(IsEqualIID(IID_IShellFolder, IID_IEnumIDList));
    // S_FALSE counts as success because SUCCEEDED tests only the sign bit.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_OUTOFMEMORY));
    // The severity bit, facility 7 shifted left by 16, and code 2 give 0x80070002.
    EXPECT_EQ(HRESULT_FROM_WIN32(2), static_cast<HRESULT>(0x80070002u));
}
