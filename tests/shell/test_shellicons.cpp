// The system image lists: the icon chosen for each kind of item, the drawn pixels and the
// overlays.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/sysimagelist.h"
#include "platform/win32/shellapi.h"
#include "platform/classes/formfile.h"
#include "shell/zynshellicons.h"
#include "shell/zynshellimages.h"
#include "tests/shell/shelltree.h"

namespace {

// Checks the system image lists the shell layer keeps: which built-in icon index each kind of item
// maps to at small and large size, and which list handle a lookup answers. It also checks what
// those icons look like when drawn on a white 32x32 memory picture, with and without the link and
// share overlays, and how a list rebuilds itself after a caller destroys it. Icons for file types
// whose registry entry names a DefaultIcon are appended after the built-in ones. ShellImagesClass
// and the TZYNShellIcons component are expected to answer through the same two lists, so their
// handles and indices match direct SHGetFileInfo calls.
constexpr COLORREF WhitePixel = 0xFFFFFF;

// A white 32x32 picture to draw icons on.
struct TWhitePicture {
    // Members are initialised in declaration order, so DC and Bitmap exist before SelectObject
    // puts the bitmap into the DC; reordering these three fields would pass uninitialised handles.
    // Old keeps the DC's original bitmap for the destructor.
    HDC DC = CreateCompatibleDC(nullptr);
    // A 32-bit colour bitmap, so the colours drawn on it can be read back with GetPixel.
    HBITMAP Bitmap = CreateBitmap(32, 32, 1, 32, nullptr);
    HGDIOBJ Old = SelectObject(DC, Bitmap);
    TWhitePicture() {
        // Fills every pixel white, so any pixel an icon leaves transparent reads back as
        // WhitePixel.
        RECT All{0, 0, 32, 32};
        HBRUSH White = CreateSolidBrush(WhitePixel);
        FillRect(DC, &All, White);
        DeleteObject(White);
    }
    ~TWhitePicture() {
        // The original bitmap is put back first because a bitmap still selected into a DC must not
        // be deleted; the DC goes last.
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
};

class TShellIconsTest : public TShellTreeTest {
protected:
    // Adds an executable script and a symbolic link beside the base tree: run needs execute bits
    // to count as a program, and b.lnk points at b.txt so link lookups have a real target.
    void SetUp() override {
        TShellTreeTest::SetUp();
        WriteFile(Root / "run", "#!/bin/sh\n");
        ::chmod((Root / "run").c_str(), 0755);
        fs::create_symlink(Root / "b.txt", Root / "b.lnk");
    }
    // Removes the whole temporary tree, including run and b.lnk made in SetUp.
    void TearDown() override { fs::remove_all(Root); }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions
    // returning void. On failure the null list comes back and the caller's ASSERT_NE stops the
    // case.
    LPITEMIDLIST Special(int Folder) {
        LPITEMIDLIST List = nullptr;
        EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, Folder, &List), S_OK) << Folder;
        return List;
    }

    // The system index of a list, and the handle the call answered.
    static int IndexOf(LPCITEMIDLIST List, UINT Flags, DWORD_PTR* Answer = nullptr) {
        SHFILEINFO Info{};
        // SHGFI_PIDL makes SHGetFileInfo read its first argument as an item ID list, hence the
        // cast to the path type. With SHGFI_SYSICONINDEX the result is an image list handle, or 0
        // on failure, which IndexOf maps to -1 so that a failed lookup never matches a real index.
        const DWORD_PTR R = SHGetFileInfo(reinterpret_cast<const char*>(List), 0, &Info,
                                          sizeof Info, SHGFI_PIDL | SHGFI_SYSICONINDEX | Flags);
        if (Answer) *Answer = R;
        return R ? Info.iIcon : -1;
    }
};

}  // namespace

TEST_F(TShellIconsTest, EachKindOfItemGetsItsIcon) {
    struct TCase {
        std::string Path;  // or empty for the special folder below
        int Folder;
        UINT Flags;
        int Expected;
    };
    // Path entries are parsed through the namespace; an empty path uses the CSIDL in Folder
    // instead. b.txt asks for the open icon to show that SHGFI_OPENICON changes only folders, and
    // b.lnk gets its target's document icon because no link overlay is asked for.
    const TCase Cases[] = {
        {(Root / "Sub").string(), 0, 0, ZynIconFolder},
        {(Root / "Sub").string(), 0, SHGFI_OPENICON, ZynIconFolderOpen},
        {(Root / "b.txt").string(), 0, SHGFI_OPENICON, ZynIconDocument},
        {(Root / "run").string(), 0, 0, ZynIconProgram},
        {(Root / "b.lnk").string(), 0, 0, ZynIconDocument},
        {"/", 0, 0, ZynIconDrive},
        {"", CSIDL_DRIVES, 0, ZynIconComputer},
        {"", CSIDL_BITBUCKET, 0, ZynIconTrash},
        {"", CSIDL_PRINTERS, 0, ZynIconPrinter},
        {"", CSIDL_NETWORK, 0, ZynIconNetwork},
        {"", CSIDL_CONTROLS, 0, ZynIconControlPanel},
    };
    for (const TCase& C : Cases) {
        LPITEMIDLIST List = C.Path.empty() ? Special(C.Folder) : Parse(C.Path);
        ASSERT_NE(List, nullptr);
        DWORD_PTR Small = 0, Large = 0;
        // Each case is asked at both sizes: the index must be the same in the small and the large
        // list, while the returned handle tells which list answered.
        EXPECT_EQ(IndexOf(List, C.Flags | SHGFI_SMALLICON, &Small), C.Expected) << C.Path << C.Folder;
        EXPECT_EQ(IndexOf(List, C.Flags, &Large), C.Expected) << C.Path << C.Folder;
        // The answer is the handle of the list the index belongs to.
        EXPECT_EQ(Small, reinterpret_cast<DWORD_PTR>(ZynSystemImageList(true)));
        EXPECT_EQ(Large, reinterpret_cast<DWORD_PTR>(ZynSystemImageList(false)));
        ILFree(List);
    }
}

TEST_F(TShellIconsTest, PathsAndNamesThatNeedNotExist) {
    SHFILEINFO Info{};
    // SHGFI_USEFILEATTRIBUTES makes the lookup go by the name and the given attributes alone, so
    // /nowhere need not exist; SHGFI_ICON also hands back an icon that the caller must destroy.
    const UINT ByName = SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON | SHGFI_ICON |
                        SHGFI_SYSICONINDEX | SHGFI_LINKOVERLAY;
    // Because SHGFI_SMALLICON is set, the call answers the small list's handle.
    EXPECT_EQ(SHGetFileInfo("/nowhere/missing.txt", FILE_ATTRIBUTE_NORMAL, &Info, sizeof Info,
                            ByName),
              reinterpret_cast<DWORD_PTR>(ZynSystemImageList(true)));
    EXPECT_EQ(Info.iIcon, ZynIconDocument);
    ASSERT_NE(Info.hIcon, nullptr);
    DestroyIcon(Info.hIcon);
    // The directory attribute picks the folder icon. Info is reused, so this call overwrites the
    // previous iIcon.
    EXPECT_NE(SHGetFileInfo("/nowhere/dir", FILE_ATTRIBUTE_DIRECTORY, &Info, sizeof Info,
                            SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX),
              0u);
    EXPECT_EQ(Info.iIcon, ZynIconFolder);
    // A real path is looked up in the namespace; one that does not exist fails.
    EXPECT_NE(SHGetFileInfo((Root / "run").c_str(), 0, &Info, sizeof Info, SHGFI_SYSICONINDEX), 0u);
    EXPECT_EQ(Info.iIcon, ZynIconProgram);
    EXPECT_EQ(SHGetFileInfo((Root / "gone").c_str(), 0, &Info, sizeof Info, SHGFI_SYSICONINDEX), 0u);
    // No name asks for the lists themselves.
    const DWORD_PTR SmallList = SHGetFileInfo("", 0, &Info, sizeof Info, 0xC001);
    // Both calls pass an empty name and differ only in their flags; the size reads below show that
    // the first answered the 16x16 list and this one the 32x32 list.
    const DWORD_PTR LargeList = SHGetFileInfo("", 0, &Info, sizeof Info, 0xC000);
    int Cx = 0, Cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SmallList), &Cx, &Cy));
    // Width and height are packed into one number so a single comparison checks both: 16x16 gives
    // 16*100+16 = 1616, and 32x32 gives 3232.
    EXPECT_EQ(Cx * 100 + Cy, 1616);
    ASSERT_TRUE(ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(LargeList), &Cx, &Cy));
    EXPECT_EQ(Cx * 100 + Cy, 3232);
    // At this point the large list holds exactly the built-in icons.
    EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(LargeList)), ZynIconCount);
    // SHGFI_ICON needs somewhere to put the icon.
    EXPECT_EQ(SHGetFileInfo((Root / "run").c_str(), 0, nullptr, 0, SHGFI_ICON), 0u);
}

TEST_F(TShellIconsTest, IconsAreDrawnTransparentlyAtBothSizes) {
    // Each size draws on a fresh picture. S is the icon's side, and the probed point S/2, S*20/32
    // scales with it: (8,10) in the 16x16 icon and (16,20) in the 32x32 one.
    for (bool Small : {true, false}) {
        TWhitePicture C;
        const int S = Small ? 16 : 32;
        ASSERT_TRUE(ImageList_Draw(ZynSystemImageList(Small), ZynIconFolder, C.DC, 0, 0,
                                   ILD_TRANSPARENT));
        // The folder's body is yellow; above its tab the picture shows through.
        const COLORREF Body = GetPixel(C.DC, S / 2, S * 20 / 32);
        // COLORREF keeps red in the low byte, so 0x40C4F0 is red F0, green C4, blue 40, the
        // folder's yellow.
        EXPECT_EQ(Body, 0x40C4F0u) << S;
        // The top right corner lies outside the folder's shape, so ILD_TRANSPARENT leaves the
        // white background there.
        EXPECT_EQ(GetPixel(C.DC, S - 1, 0), WhitePixel) << S;
        // The trash is not the folder.
        TWhitePicture T;
        ImageList_Draw(ZynSystemImageList(Small), ZynIconTrash, T.DC, 0, 0, ILD_TRANSPARENT);
        // Compared at the same point as Body, so a trash drawn with the folder's image would fail
        // here.
        EXPECT_NE(GetPixel(T.DC, S / 2, S * 20 / 32), Body);
    }
}

TEST_F(TShellIconsTest, OverlaysAreDrawnOverTheBase) {
    // Only the large list is used, so every probe coordinate below is in a 32x32 icon.
    HIMAGELIST List = ZynSystemImageList(false);
    TWhitePicture Plain, Linked, Shared;
    // The same folder is drawn three times on separate white pictures, once plain and once with
    // each overlay, so any pixel that differs from Plain was changed by an overlay.
    // INDEXTOOVERLAYMASK shifts the overlay number into the overlay bits of the draw flags.
    ImageList_Draw(List, ZynIconFolder, Plain.DC, 0, 0, ILD_TRANSPARENT);
    ImageList_Draw(List, ZynIconFolder, Linked.DC, 0, 0,
                   ILD_TRANSPARENT | INDEXTOOVERLAYMASK(ZYN_OVERLAY_LINK));
    ImageList_Draw(List, ZynIconFolder, Shared.DC, 0, 0,
                   ILD_TRANSPARENT | INDEXTOOVERLAYMASK(ZYN_OVERLAY_SHARE));
    // The link's white box covers the folder's lower left corner; the rest is the folder.
    EXPECT_EQ(GetPixel(Linked.DC, 2, 22), WhitePixel);
    // Plain is not white at (2,22), so the white seen in Linked comes from the overlay and not
    // from the background.
    EXPECT_NE(GetPixel(Plain.DC, 2, 22), WhitePixel);
    // The share overlay also changes the lower left, here checked lower down at row 28.
    EXPECT_NE(GetPixel(Shared.DC, 2, 28), GetPixel(Plain.DC, 2, 28));
    // These points lie outside both overlays and must match the plain folder, which shows each
    // overlay is drawn over the base rather than replacing it.
    for (POINT P : {POINT{20, 20}, POINT{28, 12}, POINT{31, 31}}) {
        EXPECT_EQ(GetPixel(Linked.DC, P.x, P.y), GetPixel(Plain.DC, P.x, P.y));
        EXPECT_EQ(GetPixel(Shared.DC, P.x, P.y), GetPixel(Plain.DC, P.x, P.y));
    }
}

TEST_F(TShellIconsTest, TheIconOfALinkCarriesTheOverlayWhenAskedFor) {
    // Draws the icon SHGetFileInfo hands back at 32x32 on white, destroys the icon, and returns
    // the pixel at (0,25).
    auto IconCorner = [&](const fs::path& Path, UINT Flags) {
        SHFILEINFO Info{};
        EXPECT_NE(SHGetFileInfo(Path.c_str(), 0, &Info, sizeof Info, SHGFI_ICON | Flags), 0u);
        TWhitePicture C;
        DrawIconEx(C.DC, 0, 0, Info.hIcon, 32, 32, 0, nullptr, DI_NORMAL);
        DestroyIcon(Info.hIcon);
        return GetPixel(C.DC, 0, 25);  // the link box's edge, beside the document
    };
    // b.txt is not a link, so asking for the overlay leaves its icon plain; this colour is the
    // baseline.
    const COLORREF Plain = IconCorner(Root / "b.txt", SHGFI_LINKOVERLAY);
    // A link's icon without SHGFI_LINKOVERLAY is its target's plain document icon.
    EXPECT_EQ(IconCorner(Root / "b.lnk", 0), Plain);
    EXPECT_NE(IconCorner(Root / "b.lnk", SHGFI_LINKOVERLAY), Plain);
}

TEST_F(TShellIconsTest, ADestroyedSystemListIsMadeAgain) {
    // A caller may destroy the shared list handle; the next request must build a complete,
    // drawable list again.
    ImageList_Destroy(ZynSystemImageList(true));
    HIMAGELIST List = ZynSystemImageList(true);
    EXPECT_EQ(ImageList_GetImageCount(List), ZynIconCount);
    TWhitePicture C;
    EXPECT_TRUE(ImageList_Draw(List, ZynIconDrive, C.DC, 0, 0, ILD_TRANSPARENT));
}

TEST_F(TShellIconsTest, ShellImagesAnswersThroughTheSystemLists) {
    // ShellImages() and Instance() answer the same singleton.
    ShellImagesClass* Images = ShellImages();
    EXPECT_EQ(Images, ShellImagesClass::Instance());
    EXPECT_EQ(Images->GetSmallHandle(), ZynSystemImageList(true));
    EXPECT_EQ(Images->GetLargeHandle(), ZynSystemImageList(false));
    // Sizes are packed as cx*100+cy, so 1616 is 16x16 and 3232 is 32x32.
    EXPECT_EQ(Images->GetSmallSize().cx * 100 + Images->GetSmallSize().cy, 1616);
    EXPECT_EQ(Images->GetLargeSize().cx * 100 + Images->GetLargeSize().cy, 3232);

    LPITEMIDLIST Sub = Parse((Root / "Sub").string()), Run = Parse((Root / "run").string());
    // The bool argument asks for the open icon: false gives the closed folder and true the open
    // one. A program has no open icon of its own, so true still yields ZynIconProgram.
    EXPECT_EQ(Images->GetSmallImageIndex(Sub, false), ZynIconFolder);
    EXPECT_EQ(Images->GetSmallImageIndexFromList(Sub, true), ZynIconFolderOpen);
    EXPECT_EQ(Images->GetLargeImageIndex(Sub, true), ZynIconFolderOpen);
    EXPECT_EQ(Images->GetLargeImageIndexFromList(Run, true), ZynIconProgram);
    EXPECT_TRUE(Images->GetIsExecuteable(Run));
    EXPECT_FALSE(Images->GetIsExecuteable(Sub));
    // The display name is the last path element only.
    EXPECT_EQ(Images->GetDisplayName(Run), "run");
    // A path that does not exist is still found; a lookup that fails is index 0.
    EXPECT_EQ(Images->GetSmallFromPath("/nowhere/report.txt"), ZynIconDocument);
    EXPECT_EQ(Images->GetLargeFromPath("/nowhere/report.txt"), ZynIconDocument);
    const BYTE Foreign[] = {5, 0, 0x77, 'x', 0, 0, 0};
    // A hand-built list and a null list both fail, and a failed lookup answers 0 rather than
    // IndexOf's -1.
    EXPECT_EQ(Images->GetSmallImageIndex(reinterpret_cast<LPCITEMIDLIST>(Foreign), true), 0);
    EXPECT_EQ(Images->GetLargeImageIndex(nullptr, false), 0);
    ILFree(Sub);
    ILFree(Run);
}

TEST_F(TShellIconsTest, ShellImagesKeepsOneIconPerSize) {
    ShellImagesClass* Images = ShellImages();
    LPITEMIDLIST Sub = Parse((Root / "Sub").string()), Text = Parse((Root / "b.txt").string());
    // GetSmallIcon returns one TIcon object per size and refills it on each call. A second request
    // returns the same object with a new handle, so a caller that kept First->GetHandle() holds an
    // icon that no longer exists.
    TIcon* First = Images->GetSmallIcon(Sub);
    const HICON FirstHandle = First->GetHandle();
    ASSERT_NE(FirstHandle, nullptr);
    EXPECT_EQ(First->GetWidth(), 16);
    TIcon* Second = Images->GetSmallIcon(Text);
    EXPECT_EQ(Second, First);
    EXPECT_NE(Second->GetHandle(), FirstHandle);
    ICONINFO Info{};
    EXPECT_FALSE(GetIconInfo(FirstHandle, &Info));  // the first handle was destroyed
    TIcon* Large = Images->GetLargeIcon(Sub);
    EXPECT_NE(Large, First);
    EXPECT_EQ(Large->GetWidth(), 32);
    // The release leaves no instance behind.
    ShellImagesClass::ReleaseInstance();
    EXPECT_EQ(ShellImagesClass::AccessInstance(0), nullptr);
    ILFree(Sub);
    ILFree(Text);
}

TEST_F(TShellIconsTest, TheShellIconsComponentHoldsTheSystemList) {
    // The system handles are taken before the component exists, so the end of the test can check
    // that destroying the component leaves them intact.
    HIMAGELIST Small = ShellImages()->GetSmallHandle(), Large = ShellImages()->GetLargeHandle();
    ASSERT_NE(GetClass("TZYNShellIcons"), nullptr);  // form files can hold one
    {
        // With a null owner, the component lives only for this block, and its destructor runs at
        // the closing brace before the checks below.
        TZYNShellIcons Icons(nullptr);
        EXPECT_EQ(Icons.GetAbout(), sZYNShellCaption);
        EXPECT_TRUE(Icons.GetSmallImages());
        EXPECT_EQ(Icons.GetHandle(), Small);
        EXPECT_EQ(Icons.GetCount(), ZynIconCount);
        EXPECT_EQ(Icons.GetWidth(), 16);
        LPITEMIDLIST Sub = Parse((Root / "Sub").string());
        EXPECT_EQ(Icons.GetItemIDIndex(Sub), ZynIconFolder);
        EXPECT_EQ(Icons.GetItemImageIndex("/nowhere/a.txt"), ZynIconDocument);
        ILFree(Sub);

        // Switching off small images moves the component onto the large system list. Its drawing
        // style is transparent, so Draw below leaves the white background showing.
        Icons.SetSmallImages(false);
        EXPECT_EQ(Icons.GetDrawingStyle(), dsTransparent);
        EXPECT_EQ(Icons.GetHandle(), Large);
        EXPECT_EQ(Icons.GetWidth(), 32);
        // A white 32x32 canvas built through the component library. The probes (16,20) and (31,0)
        // are the same points as S/2, S*20/32 and S-1, 0 with S = 32 in the raw drawing test.
        TBitmap Picture;
        Picture.SetSize(32, 32);
        Picture.GetCanvas()->GetBrush()->SetColor(clWhite);
        Picture.GetCanvas()->FillRect(Rect(0, 0, 32, 32));
        Icons.Draw(Picture.GetCanvas(), 0, 0, ZynIconFolder);
        EXPECT_EQ(GetPixel(Picture.GetCanvas()->GetHandle(), 16, 20), 0x40C4F0u);
        EXPECT_EQ(GetPixel(Picture.GetCanvas()->GetHandle(), 31, 0), WhitePixel);
    }
    // The system lists outlive the component.
    EXPECT_EQ(ImageList_GetImageCount(Small), ZynIconCount);
    EXPECT_EQ(ImageList_GetImageCount(Large), ZynIconCount);
    EXPECT_EQ(ShellImages()->GetSmallHandle(), Small);
}

namespace {

void SetClassValue(const std::string& Key, const std::string& Value) {
    HKEY H;
    // Creates the key under HKEY_CLASSES_ROOT if it is missing and sets its default, unnamed
    // value, which holds both an extension's class name and a class's DefaultIcon.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &H, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating NUL, as REG_SZ data includes it.
    RegSetValueEx(H, "", 0, REG_SZ, reinterpret_cast<const Byte*>(Value.c_str()),
                  static_cast<DWORD>(Value.size() + 1));
    RegCloseKey(H);
}

// The colour in the middle of a system image drawn on white.
COLORREF MiddleOf(int Index, bool Small) {
    TWhitePicture C;
    EXPECT_TRUE(ImageList_Draw(ZynSystemImageList(Small), Index, C.DC, 0, 0, ILD_TRANSPARENT));
    // Reads the centre pixel: (8,8) in a 16x16 image, (16,16) in a 32x32 one.
    return GetPixel(C.DC, Small ? 8 : 16, Small ? 8 : 16);
}

}  // namespace

TEST_F(TShellIconsTest, TypesShowTheIconTheirDefaultIconNames) {
    // An icon file written by ImageMagick: a red 16x16 image and a blue 32x32 one.
    const fs::path Ico = Root / "type.ico", Own = Root / "own.ico";
    // Builds a two-image .ico with ImageMagick's convert; the test stops if convert is missing or
    // fails.
    const std::string Make = "convert -size 16x16 xc:red -size 32x32 xc:blue " + Ico.string();
    ASSERT_EQ(std::system(Make.c_str()), 0);
    ASSERT_EQ(std::system(("convert -size 32x32 xc:lime " + Own.string()).c_str()), 0);
    SetClassValue(".zqi", "zqifile");
    // The number after the comma picks an icon within the named file; 0 is the first.
    SetClassValue("zqifile\\DefaultIcon", Ico.string() + ",0");
    SetClassValue(".zqo", "zqofile");
    SetClassValue("zqofile\\DefaultIcon", "%1");  // each file is its own icon
    SetClassValue(".zqx", "zqxfile");
    SetClassValue("zqxfile\\DefaultIcon", Ico.string() + ",3");  // no fourth icon in the file
    SetClassValue(".zqm", "zqmfile");
    // A DefaultIcon that names a file which does not exist.
    SetClassValue("zqmfile\\DefaultIcon", (Root / "missing.ico").string());
    WriteFile(Root / "one.zqi", "1");
    WriteFile(Root / "two.zqi", "2");
    WriteFile(Root / "broken.zqo", "not an icon");
    // picture.zqo is a real icon file holding a single 32x32 lime image.
    fs::copy_file(Own, Root / "picture.zqo");
    for (const char* Name : {"x.zqx", "x.zqm"}) WriteFile(Root / Name, "x");

    // Gets a tree file's index through its parsed list; IndexOf asks the large list unless Flags
    // holds SHGFI_SMALLICON.
    auto Index = [&](const std::string& Name, UINT Flags) {
        LPITEMIDLIST List = Parse((Root / Name).string());
        const int I = IndexOf(List, Flags);
        ILFree(List);
        return I;
    };
    const int Type = Index("one.zqi", SHGFI_SMALLICON);
    // A type icon is appended after the built-in ones, so its index is at least ZynIconCount.
    ASSERT_GE(Type, ZynIconCount);
    // One image for the type, at the same index in both lists, each of its size.
    EXPECT_EQ(Index("two.zqi", 0), Type);
    // two.zqi, asked through the large list, shares the type's index, so the type's image is added
    // once and not once per file. Each list takes the image of its own size from the file:
    // COLORREF puts red in the low byte, so 0x0000FF is the red 16x16 image and 0xFF0000 the blue
    // 32x32 one.
    EXPECT_EQ(MiddleOf(Type, true), 0x0000FFu);
    EXPECT_EQ(MiddleOf(Type, false), 0xFF0000u);
    // By name alone, for a file that need not exist.
    SHFILEINFO Info{};
    ASSERT_NE(SHGetFileInfo("/nowhere/three.zqi", FILE_ATTRIBUTE_NORMAL, &Info, sizeof Info,
                            SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX),
              0u);
    // A name-only lookup with the type's extension reaches the same type image.
    EXPECT_EQ(Info.iIcon, Type);
    // "%1": the file itself; one that is no icon gets the document's.
    const int Picture = Index("picture.zqo", 0);
    // With %1 each file is its own icon, added after the type's image; the small list shows lime
    // even though the file holds only a 32x32 image.
    EXPECT_GT(Picture, Type);
    EXPECT_EQ(MiddleOf(Picture, true), 0x00FF00u);
    // Every DefaultIcon that cannot be loaded falls back to the document icon: a file that is not
    // an icon, an image number past the file's end, or a missing file.
    EXPECT_EQ(Index("broken.zqo", 0), ZynIconDocument);
    EXPECT_EQ(Index("x.zqx", 0), ZynIconDocument);
    EXPECT_EQ(Index("x.zqm", 0), ZynIconDocument);

    // A list destroyed by a caller comes back with the added icons at their places.
    ASSERT_TRUE(ImageList_Destroy(ZynSystemImageList(true)));
    // The rebuilt list holds every image added so far at its old index, so its count is the last
    // index, Picture, plus one, and the type's red small image is back at Type.
    EXPECT_EQ(ImageList_GetImageCount(ZynSystemImageList(true)), Picture + 1);
    EXPECT_EQ(MiddleOf(Type, true), 0x0000FFu);
}
