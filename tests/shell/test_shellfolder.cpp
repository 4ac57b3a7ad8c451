// The namespace over the real file system: parsing paths, enumerating, attributes, renaming,
// display names and STRRET.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tests/helpers/filetext.h"
#include "tests/shell/shelltree.h"
#include "platform/win32/registry.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/winerror.h"

TEST_F(TShellTreeTest, PathsBecomeListsAndBackAgain) {
    fs::path Long = Root;
    // Four nested folders with 90-character names, each a different letter, push the file's full
    // path past 260 characters, as the ASSERT below requires.
    for (int I = 0; I < 4; ++I) Long /= std::string(90, char('k' + I));
    fs::create_directories(Long);
    WriteFile(Long / "end.txt", "x");
    const std::string LongFile = (Long / "end.txt").string();
    ASSERT_GT(LongFile.size(), 260u);

    struct TCase {
        std::string Parsed, Expected;
    };
    // Parsing normalises the path: ".." is resolved against the name before it, while "." entries,
    // doubled slashes and a trailing slash are dropped.
    const TCase Cases[] = {
        {(Root / "Sub/Deeper").string(), (Root / "Sub/Deeper").string()},
        {(Root / "Sub/../b.txt").string(), (Root / "b.txt").string()},
        {(Root / "./Sub//Deeper/").string(), (Root / "Sub/Deeper").string()},
        {LongFile, LongFile},
        {"/", "/"},
    };
    for (const TCase& C : Cases) {
        LPITEMIDLIST List = Parse(C.Parsed);
        ASSERT_NE(List, nullptr) << C.Parsed;
        EXPECT_EQ(ZynPathFromIDList(List), C.Expected);
        char Buffer[MAX_PATH];
        // The fixed buffer takes only paths shorter than MAX_PATH, leaving room for the
        // terminator. "/" (length 1) succeeds and the long file fails, while ZynPathFromIDList
        // returned it whole.
        EXPECT_EQ(SHGetPathFromIDList(List, Buffer), C.Expected.size() < MAX_PATH) << C.Parsed;
        // The desktop's parsing name is the same full path.
        STRRET Name;
        String Text;
        ASSERT_EQ(Desktop->GetDisplayNameOf(List, SHGDN_FORPARSING, &Name), S_OK);
        EXPECT_EQ(ZynStrRetToStr(&Name, List, Text), S_OK);
        EXPECT_EQ(Text, C.Expected);
        ILFree(List);
    }
}

TEST_F(TShellTreeTest, RelativePathsParseBelowTheirFolder) {
    TComPtr<IShellFolder> Folder = Bind(Root.string());
    struct TCase {
        const wchar_t* Name;
        HRESULT Result;
        std::string Expected;
    };
    // A relative name may use ".." as long as it stays inside the folder. A missing step anywhere
    // in the name reports file-not-found.
    const TCase Cases[] = {
        {L"Sub/Deeper", S_OK, (Root / "Sub/Deeper").string()},
        {L"Sub/../A", S_OK, (Root / "A").string()},
        {L"../tree", E_INVALIDARG, ""},          // above the folder: not a relative list
        {L"missing", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), ""},
        {L"Sub/missing/x", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), ""},
    };
    // The root's absolute list turns each relative result into a full path for comparison. It is
    // parsed once and freed after the loop.
    LPITEMIDLIST RootList = Parse(Root.string());
    for (const TCase& C : Cases) {
        LPITEMIDLIST List = nullptr;
        ULONG Eaten = 0;
        EXPECT_EQ(Folder->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(C.Name), &Eaten,
                                           &List, nullptr),
                  C.Result);
        // Every failure must leave the output list null.
        if (C.Result != S_OK) {
            EXPECT_EQ(List, nullptr);
            continue;
        }
        // On success, the whole name counts as eaten.
        EXPECT_EQ(Eaten, std::wcslen(C.Name));
        LPITEMIDLIST Absolute = ILCombine(RootList, List);
        EXPECT_EQ(ZynPathFromIDList(Absolute), C.Expected);
        ILFree(Absolute);
        ILFree(List);
    }
    ILFree(RootList);
}

TEST_F(TShellTreeTest, MissingPathsAreNotParsed) {
    // List is seeded with a non-null value, so the check below proves a failed parse writes
    // nullptr.
    LPITEMIDLIST List = reinterpret_cast<LPITEMIDLIST>(1);
    std::wstring Missing = ZynWideFromAnsi((Root / "nothing/here").string());
    EXPECT_EQ(Desktop->ParseDisplayName(nullptr, nullptr, Missing.data(), nullptr, &List, nullptr),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(List, nullptr);
    // A case-changed name is another name.
    std::wstring Changed = ZynWideFromAnsi((Root / "SUB").string());
    // "SUB" fails although "Sub" exists: names are matched with their case.
    EXPECT_TRUE(FAILED(Desktop->ParseDisplayName(nullptr, nullptr, Changed.data(), nullptr, &List,
                                                 nullptr)));
}

TEST_F(TShellTreeTest, EnumerationIsWhatTheFolderHolds) {
    TComPtr<IShellFolder> Folder = Bind(Root.string());
    // The expected sets come straight from the directory. Visible drops names beginning with a
    // dot, and Folders keeps only directories.
    std::multiset<std::string> OnDisk, Visible, Folders;
    for (const auto& E : fs::directory_iterator(Root)) {
        const std::string Name = E.path().filename().string();
        OnDisk.insert(Name);
        if (Name[0] != '.') Visible.insert(Name);
        if (E.is_directory()) Folders.insert(Name);
    }
    EXPECT_EQ(Names(Folder.Get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN),
              OnDisk);
    EXPECT_EQ(Names(Folder.Get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS), Visible);
    EXPECT_EQ(Names(Folder.Get(), SHCONTF_FOLDERS), Folders);
    // "a" and "A" are two separate entries.
    EXPECT_EQ(Visible.count("a") + Visible.count("A"), 2u);
}

TEST_F(TShellTreeTest, EnumeratorSkipsResetsAndClones) {
    TComPtr<IShellFolder> Folder = Bind(Root.string());
    TComPtr<IEnumIDList> Enum;
    ASSERT_EQ(Folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, Enum.Put()), S_OK);
    LPITEMIDLIST Items[8] = {};
    ULONG Fetched = 0;
    // Asking for 8 items when only 4 remain returns S_FALSE, with the count actually fetched.
    EXPECT_EQ(Enum->Next(8, Items, &Fetched), S_FALSE);
    EXPECT_EQ(Fetched, 4u);  // a, A, b.txt, Sub
    for (ULONG I = 0; I < Fetched; ++I) ILFree(Items[I]);
    EXPECT_EQ(Enum->Reset(), S_OK);
    // After a reset, skipping 3 leaves 1 item. The clone starts where the enumerator stands, so it
    // fetches 1 of the 2 asked.
    EXPECT_EQ(Enum->Skip(3), S_OK);
    TComPtr<IEnumIDList> Clone;
    ASSERT_EQ(Enum->Clone(Clone.Put()), S_OK);
    EXPECT_EQ(Clone->Next(2, Items, &Fetched), S_FALSE);
    EXPECT_EQ(Fetched, 1u);
    ILFree(Items[0]);
    // The clone's read did not move the enumerator: it still has 1 item left, so skipping 2
    // returns S_FALSE.
    EXPECT_EQ(Enum->Skip(2), S_FALSE);
}

TEST_F(TShellTreeTest, CompareIdsOrdersFoldersFirstAndKeepsCaseApart) {
    TComPtr<IShellFolder> Folder = Bind(Root.string());
    auto Child = [&](const char* Name) {
        LPITEMIDLIST List = nullptr;
        std::wstring W = ZynWideFromAnsi(Name);
        EXPECT_EQ(Folder->ParseDisplayName(nullptr, nullptr, W.data(), nullptr, &List, nullptr), S_OK);
        return List;
    };
    auto Order = [&](LPCITEMIDLIST A, LPCITEMIDLIST B) {
        const HRESULT Hr = Folder->CompareIDs(0, A, B);
        EXPECT_TRUE(SUCCEEDED(Hr));
        // CompareIDs puts its order in the low 16 bits as a signed value, so 0xFFFF reads as -1.
        return static_cast<int16_t>(Hr & 0xFFFF);
    };
    // "Sub/Deeper" parses to a two-record list, so comparing it with "Sub" covers lists of
    // different depth.
    LPITEMIDLIST Lower = Child("a"), Upper = Child("A"), Text = Child("b.txt"), Sub = Child("Sub"),
                 Deeper = Child("Sub/Deeper");
    EXPECT_NE(Order(Lower, Upper), 0);
    EXPECT_EQ(Order(Lower, Upper), -Order(Upper, Lower));
    EXPECT_LT(Order(Lower, Text), 0);
    EXPECT_LT(Order(Sub, Lower), 0);   // folders before files
    EXPECT_LT(Order(Sub, Deeper), 0);  // a parent before what is in it
    EXPECT_EQ(Order(Text, Text), 0);
    for (LPITEMIDLIST L : {Lower, Upper, Text, Sub, Deeper}) ILFree(L);
}

TEST_F(TShellTreeTest, AttributesComeFromTheRealFile) {
    // A link to a file reports LINK and FILESYSTEM but not FOLDER.
    fs::create_symlink(Root / "b.txt", Root / "link");
    WriteFile(Root / "locked", "x");
    fs::permissions(Root / "locked", fs::perms::owner_read);
    TComPtr<IShellFolder> Folder = Bind(Root.string());
    struct TCase {
        const char* Name;
        ULONG Set, Clear;
    };
    // Set lists bits that must be present and Clear lists bits that must be absent. A dot name
    // counts as hidden and ghosted, and a folder with no folders inside lacks HASSUBFOLDER.
    const TCase Cases[] = {
        {"Sub", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_DROPTARGET,
         SFGAO_LINK | SFGAO_HIDDEN | SFGAO_READONLY | SFGAO_STREAM},
        {"b.txt", SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_CANRENAME | SFGAO_CANDELETE,
         SFGAO_FOLDER | SFGAO_LINK | SFGAO_HIDDEN | SFGAO_READONLY},
        {"link", SFGAO_LINK | SFGAO_FILESYSTEM, SFGAO_FOLDER | SFGAO_HIDDEN},
        {".hidden", SFGAO_HIDDEN | SFGAO_GHOSTED, SFGAO_FOLDER | SFGAO_LINK},
        {"Sub/Deeper", SFGAO_FOLDER, SFGAO_HASSUBFOLDER},
    };
    for (const TCase& C : Cases) {
        LPITEMIDLIST List = nullptr;
        std::wstring W = ZynWideFromAnsi(C.Name);
        ASSERT_EQ(Folder->ParseDisplayName(nullptr, nullptr, W.data(), nullptr, &List, nullptr), S_OK);
        // All bits are asked for, so only what the item really has comes back.
        ULONG Attributes = 0xFFFFFFFF;
        LPCITEMIDLIST Item = List;
        ASSERT_EQ(Folder->GetAttributesOf(1, &Item, &Attributes), S_OK);
        EXPECT_EQ(Attributes & C.Set, C.Set) << C.Name;
        EXPECT_EQ(Attributes & C.Clear, 0u) << C.Name;
        ILFree(List);
    }
    // Read-only as the system decides it for this user (the superuser may write anything).
    LPITEMIDLIST Locked = Parse((Root / "locked").string());
    TComPtr<IShellFolder> Parent = Bind(Root.string());
    // Only READONLY is asked, so the result is exactly SFGAO_READONLY or zero, and it must match
    // whether this user can write the file.
    ULONG Attributes = SFGAO_READONLY;
    // The last record is the item relative to its parent folder, which is what GetAttributesOf
    // takes.
    LPCITEMIDLIST Item = ILFindLastID(Locked);
    ASSERT_EQ(Parent->GetAttributesOf(1, &Item, &Attributes), S_OK);
    EXPECT_EQ(Attributes == SFGAO_READONLY, ::access((Root / "locked").c_str(), W_OK) != 0);
    // Only what is asked comes back, and an item that went away fails.
    Attributes = SFGAO_FOLDER;
    fs::remove(Root / "locked");
    // Asking about an item whose file is gone fails with file-not-found.
    EXPECT_EQ(Parent->GetAttributesOf(1, &Item, &Attributes), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ILFree(Locked);
}

TEST_F(TShellTreeTest, SetNameOfRenamesTheRealFile) {
    TComPtr<IShellFolder> Folder = Bind(Root.string());
    LPITEMIDLIST Old = Parse((Root / "b.txt").string());
    LPCITEMIDLIST Item = ILFindLastID(Old);
    LPITEMIDLIST New = nullptr;
    // The rename happens on disk. The file keeps its contents, and New comes back as a single file
    // record holding the new name.
    ASSERT_EQ(Folder->SetNameOf(nullptr, Item, L"c.txt", SHGDN_INFOLDER | SHGDN_FORPARSING, &New), S_OK);
    EXPECT_FALSE(fs::exists(Root / "b.txt"));
    EXPECT_EQ(FileText((Root / "c.txt").string()), "text");
    ASSERT_NE(New, nullptr);
    EXPECT_EQ(ZynILRecordPayload(New), "c.txt");
    EXPECT_EQ(ZynILRecordKind(New), ZYN_IDK_FILE);
    ILFree(New);
    ILFree(Old);
}

TEST_F(TShellTreeTest, RefusedRenamesFailAndLoseNothing) {
    TComPtr<IShellFolder> Folder = Bind(Root.string());
    LPITEMIDLIST Lower = Parse((Root / "a").string());
    LPCITEMIDLIST Item = ILFindLastID(Lower);
    struct TCase {
        const wchar_t* Name;
        HRESULT Result;
    };
    // Existing names, including a folder's and a case variant's, are refused. So are names with a
    // separator, "..", and the empty name.
    const TCase Cases[] = {
        {L"A", HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)},  // never over another file
        {L"Sub", HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)},
        {L"x/y", HRESULT_FROM_WIN32(ERROR_INVALID_NAME)},
        {L"..", HRESULT_FROM_WIN32(ERROR_INVALID_NAME)},
        {L"", HRESULT_FROM_WIN32(ERROR_INVALID_NAME)},
    };
    for (const TCase& C : Cases) {
        // New is seeded with a non-null value, so each refusal is shown to write nullptr.
        LPITEMIDLIST New = reinterpret_cast<LPITEMIDLIST>(1);
        EXPECT_EQ(Folder->SetNameOf(nullptr, Item, C.Name, SHGDN_INFOLDER, &New), C.Result);
        EXPECT_EQ(New, nullptr);
    }
    // Both files keep their contents, so no refused rename overwrote anything.
    EXPECT_EQ(FileText((Root / "a").string()), "lower");
    EXPECT_EQ(FileText((Root / "A").string()), "upper");
    // A folder the user may not write to refuses the rename.
    fs::permissions(Root, fs::perms::owner_read | fs::perms::owner_exec);
    // The check runs only when the system really denies writing, since the superuser may write
    // anyway.
    if (::access(Root.c_str(), W_OK) != 0) {
        EXPECT_EQ(Folder->SetNameOf(nullptr, Item, L"moved", SHGDN_INFOLDER, nullptr),
                  HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(fs::exists(Root / "a"));
    }
    // Full rights are restored so the fixture can delete the tree afterwards.
    fs::permissions(Root, fs::perms::owner_all);
    ILFree(Lower);
}

TEST_F(TShellTreeTest, DisplayNamesInTheirForms) {
    TComPtr<IShellFolder> Folder = Bind((Root / "Sub").string());
    LPITEMIDLIST Child = nullptr;
    ASSERT_EQ(Folder->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(L"Deeper"), nullptr,
                                       &Child, nullptr),
              S_OK);
    struct TCase {
        DWORD Flags;
        std::string Expected;
    };
    // Every in-folder form and the normal form give the bare name. Only FORPARSING without
    // INFOLDER gives the full path.
    const TCase Cases[] = {
        {SHGDN_INFOLDER | SHGDN_FORADDRESSBAR, "Deeper"},
        {SHGDN_INFOLDER | SHGDN_FORPARSING, "Deeper"},
        {SHGDN_NORMAL, "Deeper"},
        {SHGDN_FORPARSING, (Root / "Sub/Deeper").string()},
    };
    for (const TCase& C : Cases) {
        STRRET Name;
        String Text;
        ASSERT_EQ(Folder->GetDisplayNameOf(Child, C.Flags, &Name), S_OK);
        EXPECT_EQ(ZynStrRetToStr(&Name, Child, Text), S_OK);
        EXPECT_EQ(Text, C.Expected) << C.Flags;
    }
    ILFree(Child);
}

TEST(StrRet, OffsetsAreReadOnlyInsideTheRecord) {
    LPITEMIDLIST Record = ZynILCreateRecord(ZYN_IDK_FILE, "name");  // cb 8: name at 3..7
    char Buffer[64];
    STRRET S{};
    S.uType = STRRET_OFFSET;
    // Offsets inside the record's header, at its end, or far past it are refused, and the buffer
    // is left empty each time.
    for (UINT Offset : {0u, 1u, 8u, 9u, 1000u, 0xFFFFFFFFu}) {
        S.uOffset = Offset;
        EXPECT_EQ(StrRetToBuf(&S, Record, Buffer, sizeof Buffer), E_INVALIDARG) << Offset;
        EXPECT_STREQ(Buffer, "");
    }
    S.uOffset = 3;
    EXPECT_EQ(StrRetToBuf(&S, Record, Buffer, sizeof Buffer), S_OK);
    EXPECT_STREQ(Buffer, "name");
    S.uOffset = 5;
    // A 3-byte buffer takes 2 characters and the terminator: "me" from offset 5.
    EXPECT_EQ(StrRetToBuf(&S, Record, Buffer, 3), S_OK);  // cut to the buffer
    EXPECT_STREQ(Buffer, "me");
    EXPECT_EQ(StrRetToBuf(&S, nullptr, Buffer, sizeof Buffer), E_INVALIDARG);
    // A record whose text has no end inside it is not read past its end.
    const uint8_t Open[] = {5, 0, ZYN_IDK_FILE, 'x', 'y', 'z', 'z', 0, 0};
    S.uOffset = 3;
    // The same offset that read "name" above is refused for this record.
    EXPECT_EQ(StrRetToBuf(&S, reinterpret_cast<LPCITEMIDLIST>(Open), Buffer, sizeof Buffer), E_INVALIDARG);
    ILFree(Record);
}

TEST(StrRet, InlineAndWideStrings) {
    char Buffer[16];
    STRRET S{};
    S.uType = STRRET_CSTR;
    // With no terminator in cStr, the text is the whole inline array and nothing past it.
    std::memset(S.cStr, 'c', sizeof S.cStr);  // no zero at all: read up to the end, no further
    String Text;
    EXPECT_EQ(ZynStrRetToStr(&S, nullptr, Text), S_OK);
    EXPECT_EQ(Text, String(ZYN_STRRET_CSTR_SIZE, 'c'));
    S.uType = STRRET_WSTR;
    // Four WCHARs hold the three characters and the terminator. The block count is read after this
    // allocation.
    S.pOleStr = static_cast<LPWSTR>(CoTaskMemAlloc(4 * sizeof(WCHAR)));
    const size_t Blocks = ZynTaskMemBlocks();
    std::wcscpy(S.pOleStr, L"w\u00E9!");
    EXPECT_EQ(StrRetToBuf(&S, nullptr, Buffer, sizeof Buffer), S_OK);
    // The accented character arrives as its two UTF-8 bytes.
    EXPECT_STREQ(Buffer, "w\xC3\xA9!");
    EXPECT_EQ(ZynTaskMemBlocks(), Blocks - 1);  // the receiver freed the string
    // A uType other than the three handled above is refused.
    S.uType = 7;
    EXPECT_EQ(StrRetToBuf(&S, nullptr, Buffer, sizeof Buffer), E_INVALIDARG);
}

TEST_F(TShellTreeTest, FileInfoGivesNameTypeAndAttributes) {
    HKEY Key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".zzq", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key,
                             nullptr), ERROR_SUCCESS);
    // Each size counts the terminator: "zzqfile" is 7 characters plus 1, so 8. Likewise 13 and 10
    // for the type names below.
    RegSetValueEx(Key, "", 0, REG_SZ, reinterpret_cast<const Byte*>("zzqfile"), 8);
    RegCloseKey(Key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "zzqfile", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &Key, nullptr), ERROR_SUCCESS);
    RegSetValueEx(Key, "", 0, REG_SZ, reinterpret_cast<const Byte*>("Zzq Document"), 13);
    RegCloseKey(Key);
    WriteFile(Root / "paper.zzq", "z");

    SHFILEINFO Info;
    const UINT Flags = SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_ATTRIBUTES;
    // SHGetFileInfo returns nonzero on success. The type name comes from the extension's class
    // key.
    ASSERT_NE(SHGetFileInfo((Root / "paper.zzq").c_str(), 0, &Info, sizeof Info, Flags), 0u);
    EXPECT_STREQ(Info.szDisplayName, "paper.zzq");
    EXPECT_STREQ(Info.szTypeName, "Zzq Document");
    EXPECT_TRUE(Info.dwAttributes & SFGAO_FILESYSTEM);
    EXPECT_FALSE(Info.dwAttributes & SFGAO_FOLDER);

    // Changed associations, announced, are seen at once.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "zzqfile", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &Key, nullptr), ERROR_SUCCESS);
    RegSetValueEx(Key, "", 0, REG_SZ, reinterpret_cast<const Byte*>("Zzq Paper"), 10);
    RegCloseKey(Key);
    // After the announcement, a name that was never asked about before gets the new type text.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    EXPECT_EQ(ZynFileTypeName("other.zzq", false), "Zzq Paper");

    ASSERT_NE(SHGetFileInfo((Root / "Sub").c_str(), 0, &Info, sizeof Info, Flags), 0u);
    EXPECT_STREQ(Info.szTypeName, "File Folder");
    EXPECT_TRUE(Info.dwAttributes & SFGAO_FOLDER);

    // By list, and by name alone for a file that does not exist.
    LPITEMIDLIST List = Parse((Root / "a").string());
    // With SHGFI_PIDL, the first argument is the ID list itself, cast to the path parameter's
    // type.
    ASSERT_NE(SHGetFileInfo(reinterpret_cast<const char*>(List), 0, &Info, sizeof Info,
                            SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME), 0u);
    EXPECT_STREQ(Info.szDisplayName, "a");
    // A name without an extension gets the plain "File" type.
    EXPECT_STREQ(Info.szTypeName, "File");
    ILFree(List);
    // With SHGFI_USEFILEATTRIBUTES, the path need not exist. An unregistered extension gives its
    // upper-case form followed by " File".
    ASSERT_NE(SHGetFileInfo("nowhere/x.qqx", FILE_ATTRIBUTE_NORMAL, &Info, sizeof Info,
                            SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_DISPLAYNAME), 0u);
    EXPECT_STREQ(Info.szTypeName, "QQX File");
    EXPECT_STREQ(Info.szDisplayName, "x.qqx");
    EXPECT_EQ(SHGetFileInfo((Root / "missing").c_str(), 0, &Info, sizeof Info, Flags), 0u);
    // A size one byte short of SHFILEINFO makes the call fail.
    EXPECT_EQ(SHGetFileInfo((Root / "a").c_str(), 0, &Info, sizeof Info - 1, Flags), 0u);
}

TEST(FileTypes, SystemContentTypesNameWhatTheRegistryDoesNot) {
    // The test is skipped where the shared MIME database is not installed.
    if (!fs::exists("/usr/share/mime/text/plain.xml")) GTEST_SKIP() << "no shared-mime-info";
    EXPECT_EQ(ZynFileTypeName("notes.txt", false), "Plain text document");
    EXPECT_EQ(ZynFileTypeName(".bashrc", false), "File");  // a dot name has no extension
}

namespace {

// The record of the computer, as the desktop holds it.
LPITEMIDLIST ComputerRecord() {
    // Computer stays null if the call fails, and the ASSERT in the test below then catches it.
    LPITEMIDLIST Computer = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &Computer);
    return Computer;
}

}  // namespace

TEST_F(TShellTreeTest, RecordsThatWouldLeadElsewhereAreRefused) {
    TComPtr<IShellFolder> Folder = Bind((Root / "Sub").string());
    struct TCase {
        const char* What;
        LPITEMIDLIST List;
    };
    // Each record is either a name that would leave the folder, a drive or virtual folder where
    // only files and folders belong, or an unknown kind.
    const TCase Cases[] = {
        {"a name climbing up", ZynILCreateRecord(ZYN_IDK_FOLDER, "..")},
        {"a name with a separator", ZynILCreateRecord(ZYN_IDK_FILE, "../../etc/passwd")},
        {"a drive outside the computer", ZynILCreateRecord(ZYN_IDK_DRIVE, "/")},
        {"a virtual folder inside a folder", ComputerRecord()},
        {"a record of another kind", ZynILCreateRecord(0x77, "a")},
    };
    for (const TCase& C : Cases) {
        ASSERT_NE(C.List, nullptr) << C.What;
        LPCITEMIDLIST Item = C.List;
        TComPtr<IShellFolder> Bound;
        STRRET Name;
        ULONG Attributes = SFGAO_FOLDER;
        // Binding, display names, attributes and renaming all refuse each record with
        // E_INVALIDARG.
        EXPECT_EQ(Folder->BindToObject(Item, nullptr, IID_IShellFolder, Bound.PutVoid()), E_INVALIDARG) << C.What;
        EXPECT_EQ(Folder->GetDisplayNameOf(Item, SHGDN_FORPARSING, &Name), E_INVALIDARG) << C.What;
        EXPECT_EQ(Folder->GetAttributesOf(1, &Item, &Attributes), E_INVALIDARG) << C.What;
        EXPECT_EQ(Folder->SetNameOf(nullptr, Item, L"x", SHGDN_INFOLDER, nullptr), E_INVALIDARG) << C.What;
        ILFree(C.List);
    }
    // None of the refused records touched the disk: the folder below Sub is still there.
    EXPECT_TRUE(fs::exists(Root / "Sub/Deeper"));
}
