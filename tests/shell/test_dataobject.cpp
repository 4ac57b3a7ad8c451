// Items as data: the exact records of the shell's data object (CIDA, CF_HDROP, CF_TEXT), the
// lists it copies, its answers to queries, the enumerator of its formats, the folders' data
// objects on the OLE clipboard, and the readers that check records from outside.
#include <cstring>
#include <string>

#include "shell/zynshelldataobject.h"
#include "tests/helpers/childprocess.h"
#include "tests/shell/shelltree.h"

namespace {

// Fetches the whole record of a format as a string; when the fetch fails the format number appears
// in the failure and an empty string is returned.
std::string Bytes(IDataObject* Data, CLIPFORMAT Format) {
    std::vector<char> B;
    EXPECT_TRUE(ZynDataObjectBytes(Data, Format, B)) << Format;
    return std::string(B.begin(), B.end());
}

// Copies the value's four bytes in host order, which match the records' little-endian fields on a
// little-endian host.
std::string Le32(uint32_t V) {
    return std::string(reinterpret_cast<const char*>(&V), 4);
}

// ILGetSize counts the terminating zero, so the string carries the complete list exactly as it
// lies in memory.
std::string ListBytes(LPCITEMIDLIST L) {
    return std::string(reinterpret_cast<const char*>(L), ILGetSize(L));
}

// Parent is the absolute list of Root, and Items holds one-item relative lists for "a" and
// "b.txt"; every one of them is freed in TearDown.
class DataObjectTest : public TShellTreeTest {
protected:
    void SetUp() override {
        TShellTreeTest::SetUp();
        Parent = Parse(Root.string());
        Items = {Child("a"), Child("b.txt")};
    }
    void TearDown() override {
        ILFree(Parent);
        for (auto* I : Items) ILFree(I);
    }
    // Parses the full path, then clones only its last id into a one-item list relative to Root
    // before freeing the full list.
    LPITEMIDLIST Child(const std::string& Name) {
        LPITEMIDLIST Full = Parse((Root / Name).string());
        LPITEMIDLIST Last = ILClone(ILFindLastID(Full));
        ILFree(Full);
        return Last;
    }
    LPITEMIDLIST Parent = nullptr;
    TItemIDListArray Items;
};

}  // namespace

TEST_F(DataObjectTest, TheRecordsOfTwoFilesAreExact) {
    // The object is built directly, with no folder involved; the final Release returning 0 shows
    // that none of the reads kept a reference.
    auto* Data = new TShellDataObject(Parent, Items);
    const std::string A = (Root / "a").string(), B = (Root / "b.txt").string();

    // A 20-byte drop header: names start at offset 20, the point and the non-client flag are zero,
    // and the zero wide flag means narrow names. Each name ends in a zero, and one more zero ends
    // the list.
    const std::string Header = Le32(20) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
    EXPECT_EQ(Bytes(Data, CF_HDROP), Header + A + '\0' + B + '\0' + '\0');
    // The text format carries the same zero-separated names, only without the header.
    EXPECT_EQ(Bytes(Data, CF_TEXT), A + '\0' + B + '\0' + '\0');

    // Count, count + 1 offsets from the start, then the parent and each child list.
    const uint32_t First = (2 + 2) * 4;
    // Worked example for two children: the count and three offsets take 4 words, or 16 bytes. The
    // parent starts at 16, the first child straight after the parent, and the second child
    // straight after the first.
    const uint32_t Second = First + ILGetSize(Parent);
    const uint32_t Third = Second + ILGetSize(Items[0]);
    EXPECT_EQ(Bytes(Data, ZynCFShellIDList()), Le32(2) + Le32(First) + Le32(Second) + Le32(Third) +
                                                  ListBytes(Parent) + ListBytes(Items[0]) +
                                                  ListBytes(Items[1]));
    EXPECT_EQ(Data->Release(), 0u);
}

TEST_F(DataObjectTest, ItemsWithoutAPathGiveOnlyTheHeaderAndTheFinalZero) {
    LPITEMIDLIST Computer = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &Computer), S_OK);
    LPITEMIDLIST Controls = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_CONTROLS, &Controls), S_OK);
    // The parent is My Computer and the child is the last id of the control-panel location, which
    // has no file-system path, so no names are written.
    auto* Data = new TShellDataObject(Computer, {ILFindLastID(Controls)});
    // The header is followed only by the zero that ends the list, with no names before it.
    EXPECT_EQ(Bytes(Data, CF_HDROP), Le32(20) + std::string(16, '\0') + '\0');
    EXPECT_EQ(Bytes(Data, CF_TEXT), std::string(1, '\0'));
    Data->Release();
    ILFree(Computer);
    ILFree(Controls);
}

TEST_F(DataObjectTest, TheObjectKeepsCopiesOfTheListsItIsGiven) {
    auto* Data = new TShellDataObject(Parent, Items);
    const std::string Before = Bytes(Data, ZynCFShellIDList());
    // The caller's lists change and go while the object lives (a drag outlives its source).
    for (auto* I : Items) {
        // This overwrites everything from byte 3 of each first id up to one byte short of its end,
        // keeping the size field. The list is then freed, so any pointer into it that the object
        // kept would now read garbage.
        std::memset(reinterpret_cast<char*>(I) + 3, 'z', I->mkid.cb - 4);
        ILFree(I);
    }
    Items.clear();
    std::memset(reinterpret_cast<char*>(Parent) + 3, 'z', Parent->mkid.cb - 4);
    EXPECT_EQ(Bytes(Data, ZynCFShellIDList()), Before);
    // Paths are still produced correctly after the caller's lists are gone, so the object built
    // them from its own copies.
    EXPECT_EQ(Bytes(Data, CF_TEXT), (Root / "a").string() + '\0' + (Root / "b.txt").string() + '\0' + '\0');
    Data->Release();
}

TEST_F(DataObjectTest, QueriesAndTheFormatEnumerator) {
    auto* Data = new TShellDataObject(Parent, Items);
    struct TCase {
        CLIPFORMAT Format;
        DWORD Aspect, Tymed;
        HRESULT Expected;
    };
    // A wrong aspect or an unknown format gives DV_E_FORMATETC. Asking for stream storage alone
    // gives DV_E_TYMED. A mask that includes HGLOBAL is accepted even when it also names other
    // media.
    const TCase Cases[] = {
        {CF_TEXT, DVASPECT_CONTENT, TYMED_HGLOBAL | TYMED_ISTREAM, S_OK},
        {CF_HDROP, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
        {CF_TEXT, DVASPECT_ICON, TYMED_HGLOBAL, DV_E_FORMATETC},
        {CF_TEXT, DVASPECT_CONTENT, TYMED_ISTREAM, DV_E_TYMED},
        {CF_BITMAP, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC},
    };
    for (const TCase& C : Cases) {
        // lindex -1 asks for all of the data.
        FORMATETC F{C.Format, nullptr, C.Aspect, -1, C.Tymed};
        EXPECT_EQ(Data->QueryGetData(&F), C.Expected) << C.Format << " " << C.Aspect;
        STGMEDIUM M;
        EXPECT_EQ(Data->GetData(&F, &M), C.Expected);
        ReleaseStgMedium(&M);
    }
    FORMATETC Text = ZynHGlobalFormat(CF_TEXT);
    STGMEDIUM M;
    M.tymed = TYMED_HGLOBAL;
    M.hGlobal = ZynGlobalFromBytes("x", 2);
    // SetData is not implemented for text; with release set to FALSE the medium stays the
    // caller's, so it is released here.
    EXPECT_EQ(Data->SetData(&Text, &M, FALSE), E_NOTIMPL);
    ReleaseStgMedium(&M);
    DWORD Connection = 0;
    EXPECT_EQ(Data->DAdvise(&Text, 0, nullptr, &Connection), OLE_E_ADVISENOTSUPPORTED);
    IEnumFORMATETC* Enum = nullptr;
    EXPECT_EQ(Data->EnumFormatEtc(DATADIR_SET, &Enum), E_NOTIMPL);

    // The formats in order, read in steps, skipped, cloned at the cursor and reset.
    ASSERT_EQ(Data->EnumFormatEtc(DATADIR_GET, &Enum), S_OK);
    FORMATETC Got[3];
    ULONG N = 0;
    // The formats come in a fixed order: shell id list, then drop list, then text. After two reads
    // the cursor stands at 2.
    EXPECT_EQ(Enum->Next(2, Got, &N), S_OK);
    EXPECT_EQ(N, 2u);
    EXPECT_EQ(Got[0].cfFormat, ZynCFShellIDList());
    EXPECT_EQ(Got[1].cfFormat, CF_HDROP);
    IEnumFORMATETC* Clone = nullptr;
    // The clone starts at the cursor of the original and then moves on its own, so it reads text
    // although the original has already passed it.
    ASSERT_EQ(Enum->Clone(&Clone), S_OK);
    EXPECT_EQ(Enum->Next(2, Got, &N), S_FALSE);
    EXPECT_EQ(N, 1u);
    EXPECT_EQ(Got[0].cfFormat, CF_TEXT);
    EXPECT_EQ(Clone->Next(1, Got, &N), S_OK);
    EXPECT_EQ(Got[0].cfFormat, CF_TEXT);
    // Skipping past the end gives S_FALSE; after Reset, a skip of exactly 3 reaches the end and
    // still gives S_OK.
    EXPECT_EQ(Clone->Skip(1), S_FALSE);
    EXPECT_EQ(Clone->Reset(), S_OK);
    EXPECT_EQ(Clone->Skip(3), S_OK);
    Clone->Release();
    Enum->Release();
    EXPECT_EQ(Data->Release(), 0u);
}

TEST_F(DataObjectTest, AFoldersDataObjectGoesThroughTheClipboardAndReadsBack) {
    TComPtr<IShellFolder> Folder = Bind(Root.string());
    LPCITEMIDLIST Children[] = {Items[0], Items[1]};
    TComPtr<IDataObject> Data;
    ASSERT_EQ(Folder->GetUIObjectOf(nullptr, 2, Children, IID_IDataObject, nullptr, Data.PutVoid()),
              S_OK);
    // Zero items is refused with E_INVALIDARG, so the object is asked for again afterwards.
    EXPECT_EQ(Folder->GetUIObjectOf(nullptr, 0, Children, IID_IDataObject, nullptr, Data.PutVoid()),
              E_INVALIDARG);
    ASSERT_EQ(Folder->GetUIObjectOf(nullptr, 2, Children, IID_IDataObject, nullptr, Data.PutVoid()),
              S_OK);
    // Cut, not copy: the user of the object says so with the preferred effect.
    FORMATETC Effect = ZynHGlobalFormat(ZynCFPreferredDropEffect());
    STGMEDIUM M;
    M.tymed = TYMED_HGLOBAL;
    // The value 2 is DROPEFFECT_MOVE. Passing TRUE hands the medium to the object, so it is not
    // released here.
    const DWORD Move = 2;
    M.hGlobal = ZynGlobalFromBytes(&Move, sizeof Move);
    ASSERT_EQ(Data->SetData(&Effect, &M, TRUE), S_OK);

    ASSERT_EQ(OleSetClipboard(Data.Get()), S_OK);
    {
        // Another process reads the items off the session's clipboard.
        TChildProcess Child(ZYN_SESSIONCHILD, {"ole-get"});
        std::string Line;
        ASSERT_TRUE(Child.ReadLine(Line));
        EXPECT_EQ(Line, "cida 2 " + Root.string());
        ASSERT_TRUE(Child.ReadLine(Line));
        EXPECT_EQ(Line, "file " + (Root / "a").string());
        ASSERT_TRUE(Child.ReadLine(Line));
        EXPECT_EQ(Line, "file " + (Root / "b.txt").string());
    }
    TComPtr<IDataObject> Pasted;
    // Everything is read back through the clipboard's object, which shows that each format,
    // including the effect set above, survives the trip.
    ASSERT_EQ(OleGetClipboard(Pasted.Put()), S_OK);
    TZynCIDAContents Read;
    ASSERT_TRUE(ZynReadCIDA(Pasted.Get(), Read));
    ASSERT_EQ(Read.Count(), 2u);
    EXPECT_TRUE(ILIsEqual(Read.Parent(), Parent));
    EXPECT_TRUE(ILIsEqual(Read.Child(1), Items[1]));
    std::vector<char> Bytes;
    std::vector<String> Files;
    ASSERT_TRUE(ZynDataObjectBytes(Pasted.Get(), CF_HDROP, Bytes));
    ASSERT_TRUE(ZynReadDropFiles(Bytes.data(), Bytes.size(), Files));
    EXPECT_EQ(Files, (std::vector<String>{(Root / "a").string(), (Root / "b.txt").string()}));
    ASSERT_TRUE(ZynDataObjectBytes(Pasted.Get(), ZynCFPreferredDropEffect(), Bytes));
    EXPECT_EQ(std::string(Bytes.begin(), Bytes.end()), std::string(reinterpret_cast<const char*>(&Move), 4));
    OleSetClipboard(nullptr);
}

// Each reader must reject a malformed block without writing to its output, which the "untouched"
// entry checks.
TEST(TransferRecords, RecordsFromOutsideAreCheckedBeforeAnythingIsRead) {
    const std::string List = std::string("\x05\x00\x31x\x00", 5) + std::string(2, '\0');  // one record
    const std::string Header = Le32(20) + std::string(16, '\0');
    struct TCase {
        const char* What;
        std::string Block;
        bool IsCIDA, Valid;
    };
    // In the valid CIDA, a count of 1 means two offsets, so the header ends at 12; the two zero
    // bytes at 12 form the empty parent list, and the child list starts at 14. In the wrapping
    // case, count + 1 overflows 32 bits to 0. In the wide-name case, the wide flag is 1, and
    // appending the literal stops at its first zero, so only one byte of name follows.
    const TCase Cases[] = {
        {"cida", Le32(1) + Le32(12) + Le32(14) + std::string(2, '\0') + List, true, true},
        {"cida count past the block", Le32(1000) + Le32(12) + Le32(14), true, false},
        {"cida count wraps", Le32(0xFFFFFFFF) + Le32(8) + Le32(8), true, false},
        {"cida offset past the block", Le32(0) + Le32(400), true, false},
        {"cida list runs out", Le32(1) + Le32(12) + Le32(14) + std::string(2, '\0') + "\x09", true, false},
        {"cida too short", Le32(0), true, false},
        {"drop", Header + "ab" + '\0' + '\0', false, true},
        {"drop files inside the header", Le32(4) + std::string(16, '\0') + '\0', false, false},
        {"drop files past the block", Le32(40) + std::string(16, '\0') + '\0', false, false},
        {"drop name not ended", Header + "ab", false, false},
        {"drop list not ended", Header + "ab" + '\0', false, false},
        {"drop wide name cut", Le32(20) + std::string(12, '\0') + Le32(1) + "a\0\0", false, false},
        {"drop header cut", Le32(20), false, false},
    };
    for (const TCase& C : Cases) {
        if (C.IsCIDA) {
            TZynCIDAContents Out;
            EXPECT_EQ(ZynReadCIDA(C.Block.data(), C.Block.size(), Out), C.Valid) << C.What;
        } else {
            std::vector<String> Files{"untouched"};
            EXPECT_EQ(ZynReadDropFiles(C.Block.data(), C.Block.size(), Files), C.Valid) << C.What;
            if (!C.Valid) {
                EXPECT_EQ(Files, std::vector<String>{"untouched"}) << C.What;
            }
        }
    }
}

// Three directories of 100 characters each push the path past 260, and the drop list must still
// carry it whole.
TEST_F(DataObjectTest, ItemsWithLongPathsAreNotLeftOut) {
    fs::path Deep = Root;
    for (int I = 0; I < 3; ++I) Deep /= std::string(100, char('m' + I));
    fs::create_directories(Deep);
    WriteFile(Deep / "far.txt", "x");
    const std::string Far = (Deep / "far.txt").string();
    ASSERT_GT(Far.size(), 260u);
    LPITEMIDLIST Folder = Parse(Deep.string());
    LPITEMIDLIST File = Parse(Far);
    auto* Data = new TShellDataObject(Folder, {ILFindLastID(File)});
    std::vector<char> B;
    std::vector<String> Files;
    ASSERT_TRUE(ZynDataObjectBytes(Data, CF_HDROP, B));
    ASSERT_TRUE(ZynReadDropFiles(B.data(), B.size(), Files));
    EXPECT_EQ(Files, std::vector<String>{Far});
    Data->Release();
    ILFree(Folder);
    ILFree(File);
}
