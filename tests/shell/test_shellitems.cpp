// The shell item model on a real folder tree: what an item reads from the file system, how it
// renames and runs, and what it leaves in the recent documents.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/rtl/cmdline.h"
#include "platform/rtl/files.h"
#include "platform/shell/recentdocs.h"
#include "shell/zynshellcalls.h"
#include "shell/zynshellitems.h"
#include "tests/helpers/filetext.h"
#include "tests/shell/shelltree.h"

namespace {

// Builds TZYNShellItem objects over the base fixture's temporary tree and checks what they answer
// from the file system: names, paths, absolute lists, folder and link flags, overlay index,
// attributes and child folders. Root items are made with no parent item from a full list, and
// child items from a list relative to their parent's folder. A rename must move both the file and
// the item, or leave both unchanged when it is refused. Execute runs programs in their own folder,
// and AddToMRU writes the XBEL bookmark file that ZynRecentDocsFile names while keeping other
// applications' entries.
class TShellItemsTest : public TShellTreeTest {
protected:
    void SetUp() override {
        TShellTreeTest::SetUp();
        setenv("XDG_DATA_HOME", (fs::path(std::getenv("HOME")) / ".local/share").c_str(), 1);
        WriteFile(Root / "notes.txt", "notes");
        fs::create_symlink(Root / "b.txt", Root / "link");
    }

    // A root item (no parent item) made from the absolute list of a path.
    std::unique_ptr<TZYNShellItem> RootItem(const fs::path& Path) {
        // The cast picks the constructor that takes a parent item; null makes a root item, and
        // InitItem then receives the absolute list with no parent folder.
        auto Item = std::make_unique<TZYNShellItem>(static_cast<TZYNShellItem*>(nullptr));
        LPITEMIDLIST List = Parse(Path.string());
        Item->InitItem(nullptr, List);
        ILFree(List);
        return Item;
    }

    // Takes ownership of B and frees it, so callers can pass a freshly parsed list inline without
    // leaking it.
    static bool SameList(LPCITEMIDLIST A, const LPITEMIDLIST B) {
        const bool Same = ILIsEqual(A, B);
        ILFree(B);
        return Same;
    }
};

TEST_F(TShellItemsTest, RootItemsAskTheFolderThatHoldsThem) {
    struct TCase {
        const char* Name;
        bool Folder, Link;
    };
    // link is a symbolic link to b.txt: it is a file, not a folder, and carries overlay index 1
    // where the others answer -1.
    for (const TCase& C :
         {TCase{"b.txt", false, false}, TCase{"Sub", true, false}, TCase{"link", false, true}}) {
        SCOPED_TRACE(C.Name);
        auto Item = RootItem(Root / C.Name);
        EXPECT_EQ(Item->GetText(), C.Name);
        EXPECT_EQ(Item->GetItemPath(), C.Name);
        // GetItemPath answers only the name, and FullPath the whole file system path.
        EXPECT_EQ(Item->FullPath(), (Root / C.Name).string());
        EXPECT_EQ(Item->GetIsFolder(), C.Folder);
        EXPECT_TRUE(Item->GetItemType().Contains(itFileSystem));
        EXPECT_EQ(Item->GetIsLink(), C.Link);
        EXPECT_EQ(Item->OverLayIndex(), C.Link ? 1 : -1);
        EXPECT_TRUE(Item->GetCanRename());
        EXPECT_TRUE(SameList(Item->GetAbsoluteID(), Parse((Root / C.Name).string())));
    }
    // The desktop itself is an item too, in the desktop folder.
    auto Desktop = std::make_unique<TZYNShellItem>(static_cast<TZYNShellItem*>(nullptr));
    LPITEMIDLIST Empty = nullptr;
    // The desktop's list comes from CSIDL_DESKTOP; its item answers the text Desktop and a folder
    // object of its own.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &Empty), S_OK);
    Desktop->InitItem(nullptr, Empty);
    ILFree(Empty);
    EXPECT_EQ(Desktop->GetText(), "Desktop");
    TComPtr<IShellFolder> Folder;
    ASSERT_EQ(Desktop->ShellFolder(Folder), S_OK);
    EXPECT_TRUE(Folder);
}

TEST_F(TShellItemsTest, AttributesFollowTheFileOnDisk) {
    auto Item = RootItem(Root / "b.txt");
    // Read-only follows the permission bits when the question is asked, not when the item was
    // made: the chmod below comes after RootItem.
    EXPECT_FALSE(Item->GetIsReadOnly());
    ::chmod((Root / "b.txt").c_str(), 0444);
    // (The administrator may write anything: then the file is not read-only for it.)
    EXPECT_EQ(Item->GetIsReadOnly(), ::access((Root / "b.txt").c_str(), W_OK) != 0);
    // A dot name counts as hidden, and hidden items report themselves ghosted.
    auto Hidden = RootItem(Root / ".hidden");
    EXPECT_TRUE(Hidden->GetIsGhosted());
    EXPECT_EQ(Hidden->GetDisplayAttributes() & SFGAO_HIDDEN, SFGAO_HIDDEN);
    // Capabilities answer only bits inside SFGAO_CAPABILITYMASK.
    EXPECT_EQ(Item->GetCapabilities() & ~SFGAO_CAPABILITYMASK, 0u);
    // A folder's own folder enumerates its children; a file has none.
    auto Sub = RootItem(Root / "Sub");
    TComPtr<IShellFolder> Folder;
    ASSERT_EQ(Sub->ShellFolder(Folder), S_OK);
    ASSERT_TRUE(Folder);
    EXPECT_EQ(Names(Folder.Get(), SHCONTF_FOLDERS), std::multiset<std::string>{"Deeper"});
    EXPECT_TRUE(Sub->GetSubFolder());
    // For a file, ShellFolder still answers S_OK but clears the pointer, so Folder is reset from
    // the valid folder it held before.
    ASSERT_EQ(Item->ShellFolder(Folder), S_OK);
    EXPECT_FALSE(Folder);
    // A file that went away answers no attributes instead of stale ones.
    fs::remove(Root / "b.txt");
    EXPECT_FALSE(Item->GetCanCopy());
}

TEST_F(TShellItemsTest, ChildItemsCombineTheirParentsList) {
    auto Sub = RootItem(Root / "Sub");
    TZYNShellItem Child(Sub.get());
    // The relative list comes from Sub's own folder object. InitItem with a null folder then takes
    // the parent folder from the parent item, which is why GetParentFolder equals Folder.
    LPITEMIDLIST Relative = nullptr;
    TComPtr<IShellFolder> Folder;
    ASSERT_EQ(Sub->ShellFolder(Folder), S_OK);
    std::wstring Name = L"Deeper";
    ASSERT_EQ(Folder->ParseDisplayName(nullptr, nullptr, Name.data(), nullptr, &Relative, nullptr),
              S_OK);
    Child.InitItem(nullptr, Relative);
    ILFree(Relative);
    EXPECT_EQ(Child.GetParentFolder(), Folder.Get());
    EXPECT_EQ(Child.FullPath(), (Root / "Sub" / "Deeper").string());
    EXPECT_TRUE(SameList(Child.GetAbsoluteID(), Parse((Root / "Sub" / "Deeper").string())));
    // Assigning takes the other item's identity whatever this item's parent.
    auto Other = RootItem(Root / "notes.txt");
    Child.AssignItem(Other.get());
    EXPECT_EQ(Child.FullPath(), (Root / "notes.txt").string());
    EXPECT_TRUE(SameList(Child.GetAbsoluteID(), Parse((Root / "notes.txt").string())));
}

TEST_F(TShellItemsTest, RenameMovesTheFileAndTheItem) {
    auto Item = RootItem(Root / "b.txt");
    // Renaming the root item moves b.txt on disk, keeping its contents, and updates the text, path
    // and list to the new name.
    ASSERT_TRUE(Item->RenameItem(nullptr, "c.txt"));
    EXPECT_FALSE(fs::exists(Root / "b.txt"));
    EXPECT_EQ(FileText((Root / "c.txt").string()), "text");
    EXPECT_EQ(Item->GetText(), "c.txt");
    EXPECT_EQ(Item->FullPath(), (Root / "c.txt").string());
    EXPECT_TRUE(SameList(Item->GetAbsoluteID(), Parse((Root / "c.txt").string())));

    // Refused (the name is taken, or not a name): false, nothing moves, the item stays.
    for (const char* Refused : {"notes.txt", "a/b", ""}) {
        SCOPED_TRACE(Refused);
        // Each refused name is tried after the successful rename, so the item must still be c.txt;
        // notes.txt keeping its contents shows the existing file was not overwritten.
        EXPECT_FALSE(Item->RenameItem(nullptr, Refused));
        EXPECT_EQ(FileText((Root / "notes.txt").string()), "notes");
        EXPECT_EQ(Item->GetText(), "c.txt");
        EXPECT_TRUE(SameList(Item->GetAbsoluteID(), Parse((Root / "c.txt").string())));
    }

    // A child item is renamed below its parent.
    auto Sub = RootItem(Root / "Sub");
    TZYNShellItem Child(Sub.get());
    LPITEMIDLIST Deeper = Parse((Root / "Sub" / "Deeper").string());
    // ILFindLastID takes the last element of the absolute list, which is the item's list relative
    // to Sub, as a child item expects.
    Child.InitItem(nullptr, zynshellcalls::ILFindLastID(Deeper));
    ILFree(Deeper);
    ASSERT_TRUE(Child.RenameItem(nullptr, "Deepest"));
    EXPECT_TRUE(fs::is_directory(Root / "Sub" / "Deepest"));
    EXPECT_TRUE(SameList(Child.GetAbsoluteID(), Parse((Root / "Sub" / "Deepest").string())));
}

// A folder that renames but hands no new record back.
class TSilentRenameFolder final : public IShellFolder {
public:
    // Forwards every call to the wrapped folder, except that SetNameOf passes on null for the new
    // list, so the caller gets no record of the renamed item. FInner is not owned.
    explicit TSilentRenameFolder(IShellFolder* Inner) : FInner(Inner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return FInner->QueryInterface(riid, ppv);
    }
    // Fixed counts: the test keeps the object on the stack, so no Release may free it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT ParseDisplayName(HWND h, IBindCtx* b, LPWSTR n, ULONG* e, LPITEMIDLIST* p,
                             ULONG* a) override {
        return FInner->ParseDisplayName(h, b, n, e, p, a);
    }
    HRESULT EnumObjects(HWND h, DWORD f, IEnumIDList** e) override {
        return FInner->EnumObjects(h, f, e);
    }
    HRESULT BindToObject(LPCITEMIDLIST p, IBindCtx* b, REFIID r, void** v) override {
        return FInner->BindToObject(p, b, r, v);
    }
    HRESULT BindToStorage(LPCITEMIDLIST p, IBindCtx* b, REFIID r, void** v) override {
        return FInner->BindToStorage(p, b, r, v);
    }
    HRESULT CompareIDs(LPARAM l, LPCITEMIDLIST a, LPCITEMIDLIST b) override {
        return FInner->CompareIDs(l, a, b);
    }
    HRESULT CreateViewObject(HWND h, REFIID r, void** v) override {
        return FInner->CreateViewObject(h, r, v);
    }
    HRESULT GetAttributesOf(UINT c, LPCITEMIDLIST* a, ULONG* f) override {
        return FInner->GetAttributesOf(c, a, f);
    }
    HRESULT GetUIObjectOf(HWND h, UINT c, LPCITEMIDLIST* a, REFIID r, UINT* x, void** v) override {
        return FInner->GetUIObjectOf(h, c, a, r, x, v);
    }
    HRESULT GetDisplayNameOf(LPCITEMIDLIST p, DWORD f, STRRET* n) override {
        return FInner->GetDisplayNameOf(p, f, n);
    }
    // The out parameter is ignored and null is passed on; this is the case under test.
    HRESULT SetNameOf(HWND h, LPCITEMIDLIST p, LPCWSTR n, DWORD f, LPITEMIDLIST*) override {
        return FInner->SetNameOf(h, p, n, f, nullptr);
    }

private:
    IShellFolder* FInner;
};

TEST_F(TShellItemsTest, ARenameWithoutANewRecordKeepsTheOldIdentity) {
    TComPtr<IShellFolder> Real = Bind(Root.string());
    TSilentRenameFolder Silent(Real.Get());
    TZYNShellItem Item(static_cast<TZYNShellItem*>(nullptr));
    LPITEMIDLIST List = Parse((Root / "b.txt").string());
    // The wrapper is the item's parent folder, so the item's rename goes through SetNameOf above.
    Item.InitItem(&Silent, List);
    ASSERT_TRUE(Item.RenameItem(nullptr, "moved.txt"));
    EXPECT_TRUE(fs::exists(Root / "moved.txt"));
    // With no new record, the item keeps its old absolute list and parent even though the file on
    // disk was moved.
    EXPECT_TRUE(ILIsEqual(Item.GetAbsoluteID(), List));
    EXPECT_EQ(Item.GetParentFolder(), &Silent);
    ILFree(List);
}

TEST_F(TShellItemsTest, ExecuteRunsProgramsInTheirFolderButNeverAFolder) {
    auto Folder = RootItem(Root / "Sub");
    // A folder is not run, and a refused run writes no recent-documents file.
    EXPECT_FALSE(Folder->Execute(nullptr, SW_SHOWNORMAL));
    EXPECT_FALSE(fs::exists(ZynRecentDocsFile()));

    const fs::path Out = Root / "where";
    // The script records its working directory in Out.
    WriteFile(Root / "Sub" / "run", "#!/bin/sh\npwd > '" + Out.string() + "'\n");
    ::chmod((Root / "Sub" / "run").c_str(), 0755);
    auto Program = RootItem(Root / "Sub" / "run");
    // The program may still be running when Execute returns, so the loop below polls Out every 10
    // ms for up to 500 rounds, about five seconds.
    ASSERT_TRUE(Program->Execute(nullptr, SW_SHOWNORMAL));
    for (int I = 0; I < 500 && FileText(Out.string()).empty(); ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // pwd prints the program's folder followed by a newline.
    EXPECT_EQ(FileText(Out.string()), (Root / "Sub").string() + "\n");
    // Programs stay out of the recent documents.
    EXPECT_FALSE(fs::exists(ZynRecentDocsFile()));

    // A file that went away: false.
    auto Gone = RootItem(Root / "notes.txt");
    // The item was made while notes.txt existed; removing the file afterwards makes Execute fail.
    fs::remove(Root / "notes.txt");
    EXPECT_FALSE(Gone->Execute(nullptr, SW_SHOWNORMAL));
}

TEST_F(TShellItemsTest, RecentDocumentsAreTheDesktopsBookmarkFile) {
    // Someone else's bookmark is there before.
    const String Foreign =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
        "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
        "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n"
        "  <bookmark href=\"file:///elsewhere/x.pdf\" added=\"2020-01-01T00:00:00Z\" "
        "modified=\"2020-01-01T00:00:00Z\" visited=\"2020-01-01T00:00:00Z\"/>\n</xbel>\n";
    // The bookmark file's folder may not exist yet in a fresh home.
    fs::create_directories(fs::path(ZynRecentDocsFile()).parent_path());
    WriteFile(ZynRecentDocsFile(), Foreign);

    WriteFile(Root / "a b&c.txt", "x");
    auto Item = RootItem(Root / "a b&c.txt");
    // Adding the same document twice must yield one bookmark whose use count reaches 2.
    Item->AddToMRU();
    Item->AddToMRU();
    const String Text = FileText(ZynRecentDocsFile());
    EXPECT_NE(
        Text.find("<bookmark href=\"file:///elsewhere/x.pdf\" added=\"2020-01-01T00:00:00Z\""),
        String::npos);
    // Path characters are percent-encoded in the href: the space becomes %20 and the ampersand
    // %26.
    const String Href = "href=\"file://" + (Root / "a%20b%26c.txt").string() + "\"";
    ASSERT_NE(Text.find(Href), String::npos) << Text;
    EXPECT_EQ(Text.find(Href), Text.rfind(Href));  // one bookmark, used twice
    EXPECT_NE(Text.find("count=\"2\""), String::npos) << Text;
    EXPECT_NE(Text.find("<mime:mime-type type=\""), String::npos);
    // The file must still end with the closing root tag and its newline, eight characters.
    EXPECT_EQ(Text.substr(Text.size() - 8), "</xbel>\n");

    // A file that is not a bookmark file is left alone; a broken bookmark of the document
    // is not mended, and nothing else is touched.
    const std::string Notes = "file://" + (Root / "notes.txt").string();
    for (const std::string& Broken :
         {std::string("not xml"), "<xbel>\n<bookmark href=\"" + Notes + "\"</xbel>",
          "<xbel>\n<bookmark href=\"" + Notes + "\">\n</xbel>",
          "<xbel>\n<bookmark href=\"" + Notes + "\">\n<bookmark:application name=\"" +
              ExtractFileName(ParamStr(0)) + "\" count=\"-7</xbel>"}) {
        SCOPED_TRACE(Broken);
        WriteFile(ZynRecentDocsFile(), Broken);
        // The document is added through the shell call directly. In Broken, either the file is not
        // a bookmark file or the document's bookmark is damaged in a different way each round.
        SHAddToRecentDocs(SHARD_PATHA, (Root / "notes.txt").c_str());
        const std::string After = FileText(ZynRecentDocsFile());
        // Only the text up to and including the first quote and the last seven characters are
        // compared, since those must stay unaltered. For not xml, find gives npos and npos+1 wraps
        // to 0, so the prefix is empty and the whole seven-character string is compared as the
        // suffix.
        EXPECT_EQ(After.substr(0, Broken.find('"') + 1), Broken.substr(0, Broken.find('"') + 1));
        EXPECT_EQ(After.substr(After.size() - 7), Broken.substr(Broken.size() - 7));
    }
}

}  // namespace
