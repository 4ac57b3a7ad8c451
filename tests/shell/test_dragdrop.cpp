// Drag and drop with the injected mouse and keys: items of one folder dragged onto another
// folder's window move (or are copied, or linked) for real; Escape gives up with nothing moved;
// a right-button drag asks what to do.
#include <atomic>
#include <memory>

#include "platform/shell/draghelper.h"
#include "platform/shell/folderdroptarget.h"
#include "platform/win32/imagelist.h"
#include "platform/shell/shelldataobject.h"
#include "tests/helpers/filetext.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/shell/shelltree.h"
#include "tests/windowfixture.h"

namespace {

// A drop source that goes on while the button that started the drag is down, gives up on
// Escape or another button, and drops when it is released.
class TTestSource final : public IDropSource {
public:
    // FButton is the MK_ flag of the button that started the drag.
    explicit TTestSource(DWORD Button) : FButton(Button) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDropSource) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack, so the counts are fixed values and nothing is ever
    // deleted.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL Escape, DWORD Keys) override {
        // Example: with FButton MK_LBUTTON, keys that also hold MK_RBUTTON cancel the drag; keys
        // without MK_LBUTTON drop; otherwise the drag goes on.
        if (Escape || (Keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON) & ~FButton)) return DRAGDROP_S_CANCEL;
        return (Keys & FButton) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD Effect) override {
        // Every effect offered is recorded in order, so the test can compare the first effect,
        // over the source, with the last, over the target.
        Effects.push_back(Effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    std::vector<DWORD> Effects;

private:
    DWORD FButton;
};

// Gives the centre in screen coordinates, which is what the pointer moves use.
POINT Centre(HWND H) {
    RECT R;
    GetWindowRect(H, &R);
    return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
}

class DragDropTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Tree.Init();
        fs::create_directories(Tree.Root / "from");
        fs::create_directories(Tree.Root / "to");
        WriteFile(Tree.Root / "from" / "moved.txt", "payload");
        // Two visible windows side by side; only Target gets a drop target, so the pointer shows
        // no effect while over Source.
        Source = std::make_unique<TTestWindow>(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr,
                                               RECT{300, 300, 450, 400});
        Target = std::make_unique<TTestWindow>(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr,
                                               RECT{500, 300, 650, 400});
        TComPtr<IDropTarget> Drop;
        ASSERT_EQ(Tree.Bind((Tree.Root / "to").string())
                      ->CreateViewObject(Target->Handle, IID_IDropTarget, Drop.PutVoid()),
                  S_OK);
        // The second registration must be refused while the first one stands.
        ASSERT_EQ(RegisterDragDrop(Target->Handle, Drop.Get()), S_OK);
        EXPECT_EQ(RegisterDragDrop(Target->Handle, Drop.Get()), DRAGDROP_E_ALREADYREGISTERED);
        // Data describes from/moved.txt and is the object dragged in every test.
        Data = ItemsOf("from", "moved.txt");
    }
    void TearDown() override {
        Data.Reset();
        // Revoke is attempted only if Target exists, since SetUp can stop early on a failed
        // assertion.
        if (Target) {
            EXPECT_EQ(RevokeDragDrop(Target->Handle), S_OK);
        }
        Target.reset();
        Source.reset();
        ZynResetInput();
        TWindowTest::TearDown();
    }
    // With an empty Folder name the item's own folder is Root itself, which gives the data object
    // of a folder.
    TComPtr<IDataObject> ItemsOf(const std::string& Folder, const std::string& Name) {
        LPITEMIDLIST Item = Tree.Parse((Tree.Root / Folder / Name).string());
        LPCITEMIDLIST Last = ILFindLastID(Item);
        TComPtr<IDataObject> Out;
        EXPECT_EQ(Tree.Bind((Tree.Root / Folder).string())
                      ->GetUIObjectOf(nullptr, 1, &Last, IID_IDataObject, nullptr, Out.PutVoid()),
                  S_OK);
        ILFree(Item);
        return Out;
    }
    // Presses Button on the source window, then lets the script move and act inside the drag.
    HRESULT Drag(DWORD Down, TTestSource& From, DWORD& Effect) {
        // The pointer is put on Source and the button is pressed, and messages are pumped so the
        // press is seen before DoDragDrop runs its modal loop. That loop ends when the source
        // returns drop or cancel.
        ZynMouseMoveTo(Centre(Source->Handle));
        mouse_event(Down, 0, 0, 0, 0);
        ZynPumpMessages();
        return DoDragDrop(Data.Get(), &From, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          &Effect);
    }
    // This reuses TShellTreeTest's temporary tree inside another fixture. TestBody must be defined
    // because gtest declares it pure virtual, and Init runs the tree's SetUp.
    struct TTree : TShellTreeTest {
        void TestBody() override {}
        void Init() { SetUp(); }
        using TShellTreeTest::Bind;
        using TShellTreeTest::Parse;
        using TShellTreeTest::Root;
    } Tree;
    std::unique_ptr<TTestWindow> Source, Target;
    TComPtr<IDataObject> Data;
};

}  // namespace

TEST_F(DragDropTest, AFileDraggedOntoAnotherFoldersWindowMovesThere) {
    const POINT Over = Centre(Target->Handle);
    // Once the drag's tracker window appears, the scripted steps move the pointer over the target
    // and then release the left button.
    ZynWhenModal("ZynDragTracker")
        .Inspect([&](HWND) { ZynMouseMoveTo(Over); })
        .Inspect([](HWND) { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); });
    TTestSource From(MK_LBUTTON);
    DWORD Effect = 0;
    EXPECT_EQ(Drag(MOUSEEVENTF_LEFTDOWN, From, Effect), DRAGDROP_S_DROP);
    // Without keys, a drop within one file system moves the item.
    EXPECT_EQ(Effect, DROPEFFECT_MOVE);
    EXPECT_FALSE(fs::exists(Tree.Root / "from" / "moved.txt"));
    EXPECT_EQ(FileText((Tree.Root / "to" / "moved.txt").string()), "payload");
    // Over the source nothing could be dropped; over the target a move was offered.
    ASSERT_FALSE(From.Effects.empty());
    // Source has no drop target, so the first effect offered is none.
    EXPECT_EQ(From.Effects.front(), DROPEFFECT_NONE);
    EXPECT_EQ(From.Effects.back(), DROPEFFECT_MOVE);
}

TEST_F(DragDropTest, EscapeGivesUpAndNothingMoves) {
    const POINT Over = Centre(Target->Handle);
    ZynWhenModal("ZynDragTracker")
        .Inspect([&](HWND) { ZynMouseMoveTo(Over); })
        .Inspect([](HWND) { ZynKeyPress(VK_ESCAPE); });
    TTestSource From(MK_LBUTTON);
    DWORD Effect = 0;
    EXPECT_EQ(Drag(MOUSEEVENTF_LEFTDOWN, From, Effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(Effect, DROPEFFECT_NONE);
    EXPECT_TRUE(fs::exists(Tree.Root / "from" / "moved.txt"));
    EXPECT_FALSE(fs::exists(Tree.Root / "to" / "moved.txt"));
    // The injected left button is released so that the next test does not start with it held down.
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

TEST_F(DragDropTest, ARightButtonDropAsksAndCopies) {
    const POINT Over = Centre(Target->Handle);
    ZynWhenModal("ZynDragTracker")
        .Inspect([&](HWND) { ZynMouseMoveTo(Over); })
        .Inspect([](HWND) { mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0); });
    // With no title given, this answers the next modal window: the menu that a right-button drop
    // shows.
    ZynWhenModal().Click("Copy Here");
    TTestSource From(MK_RBUTTON);
    DWORD Effect = 0;
    EXPECT_EQ(Drag(MOUSEEVENTF_RIGHTDOWN, From, Effect), DRAGDROP_S_DROP);
    EXPECT_EQ(Effect, DROPEFFECT_COPY);
    EXPECT_EQ(FileText((Tree.Root / "from" / "moved.txt").string()), "payload");
    EXPECT_EQ(FileText((Tree.Root / "to" / "moved.txt").string()), "payload");
}

// Keys choose the effect within what is allowed: Ctrl copies, Shift moves, Ctrl+Shift or Alt
// links. When moving is not allowed it falls back to copying, and onto the item's own folder
// nothing is offered.
TEST_F(DragDropTest, TheEffectFollowsTheKeysTheItemsAndThePlace) {
    TComPtr<IDropTarget> To, From;
    ASSERT_EQ(Tree.Bind((Tree.Root / "to").string())
                  ->CreateViewObject(nullptr, IID_IDropTarget, To.PutVoid()), S_OK);
    ASSERT_EQ(Tree.Bind((Tree.Root / "from").string())
                  ->CreateViewObject(nullptr, IID_IDropTarget, From.PutVoid()), S_OK);
    const DWORD All = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    struct TCase {
        const char* What;
        IDropTarget* Target;
        DWORD Keys, Allowed, Expected;
    };
    const TCase Cases[] = {
        {"same file system", To.Get(), 0, All, DROPEFFECT_MOVE},
        {"ctrl", To.Get(), MK_CONTROL, All, DROPEFFECT_COPY},
        {"shift", To.Get(), MK_SHIFT, All, DROPEFFECT_MOVE},
        {"ctrl+shift", To.Get(), MK_CONTROL | MK_SHIFT, All, DROPEFFECT_LINK},
        {"alt", To.Get(), MK_ALT, All, DROPEFFECT_LINK},
        {"move not allowed", To.Get(), 0, DROPEFFECT_COPY | DROPEFFECT_LINK, DROPEFFECT_COPY},
        {"nothing allowed", To.Get(), 0, DROPEFFECT_NONE, DROPEFFECT_NONE},
        {"dropped where it is", From.Get(), 0, All, DROPEFFECT_NONE},
        {"copied where it is", From.Get(), MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE},
    };
    for (const TCase& C : Cases) {
        // Effect goes in as the allowed set and comes back as the chosen effect.
        DWORD Effect = C.Allowed;
        ASSERT_EQ(C.Target->DragEnter(Data.Get(), C.Keys, POINTL{0, 0}, &Effect), S_OK);
        EXPECT_EQ(Effect, C.Expected) << C.What;
        // DragLeave after each case, so every DragEnter starts a fresh drag.
        C.Target->DragLeave();
    }
    // A folder is never dropped into itself or below itself.
    TComPtr<IDataObject> Folder = ItemsOf("", "from");
    DWORD Effect = All;
    ASSERT_EQ(From->DragEnter(Folder.Get(), 0, POINTL{0, 0}, &Effect), S_OK);
    EXPECT_EQ(Effect, DROPEFFECT_NONE);
    // A link is a symbolic link to the item; a taken name is not linked over.
    Effect = All;
    ASSERT_EQ(To->Drop(Data.Get(), MK_ALT, POINTL{0, 0}, &Effect), S_OK);
    EXPECT_EQ(Effect, DROPEFFECT_LINK);
    EXPECT_EQ(fs::read_symlink(Tree.Root / "to" / "moved.txt"), Tree.Root / "from" / "moved.txt");
    Effect = All;
    // The name moved.txt is now taken by the link, so a second link drop does nothing and reports
    // none.
    ASSERT_EQ(To->Drop(Data.Get(), MK_ALT, POINTL{0, 0}, &Effect), S_OK);
    EXPECT_EQ(Effect, DROPEFFECT_NONE);
    // A copy onto a taken name asks first; "No" keeps what is there.
    fs::remove(Tree.Root / "to" / "moved.txt");
    WriteFile(Tree.Root / "to" / "moved.txt", "other");
    // Answering No leaves the existing file, and the drop reports no effect.
    ZynWhenModal("Confirm File Replace").Click("&No");
    Effect = All;
    ASSERT_EQ(To->Drop(Data.Get(), MK_CONTROL, POINTL{0, 0}, &Effect), S_OK);
    EXPECT_EQ(Effect, DROPEFFECT_NONE);
    EXPECT_EQ(FileText((Tree.Root / "to" / "moved.txt").string()), "other");
}

TEST_F(DragDropTest, TheHelpersImageFollowsThePointerAndLeavesThePictureAsItWas) {
    // An 8x8 image: the top half in the key colour (transparent), the bottom half red.
    const COLORREF Key = RGB(255, 0, 255), Red = RGB(255, 0, 0);
    HDC Screen = GetDC(nullptr);
    HBITMAP Picture = CreateCompatibleBitmap(Screen, 8, 8);
    HDC Mem = CreateCompatibleDC(Screen);
    HGDIOBJ Old = SelectObject(Mem, Picture);
    const RECT Top{0, 0, 8, 4}, Bottom{0, 4, 8, 8};
    HBRUSH KeyBrush = CreateSolidBrush(Key), RedBrush = CreateSolidBrush(Red);
    FillRect(Mem, &Top, KeyBrush);
    FillRect(Mem, &Bottom, RedBrush);
    SelectObject(Mem, Old);
    DeleteDC(Mem);
    DeleteObject(KeyBrush);
    DeleteObject(RedBrush);
    ReleaseDC(nullptr, Screen);

    TComPtr<IDragSourceHelper> Source;
    ASSERT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDragSourceHelper, Source.PutVoid()), S_OK);
    // The image is 8 by 8 with its hot spot at (2, 2), and pixels in the key colour are drawn
    // transparent.
    SHDRAGIMAGE Image{SIZE{8, 8}, POINT{2, 2}, Picture, Key};
    ASSERT_EQ(Source->InitializeFromBitmap(&Image, Data.Get()), S_OK);
    DeleteObject(Picture);  // the helper keeps its own copy
    TComPtr<IDropTargetHelper> Helper;
    ASSERT_EQ(Source->QueryInterface(IID_IDropTargetHelper, Helper.PutVoid()), S_OK);

    ZynPumpMessages();
    RECT Window;
    GetWindowRect(Target->Handle, &Window);
    HDC Dc = GetWindowDC(Target->Handle);
    // Coordinates in the window DC are relative to the window, so (40, 40) is the spot where the
    // pointer is placed below.
    const COLORREF Background = GetPixel(Dc, 40, 40);
    ASSERT_NE(Background, Red);
    // The hot spot (2, 2) lies at the pointer: the red half covers y + 2 .. y + 5.
    POINT At{Window.left + 40, Window.top + 40};
    ASSERT_EQ(Helper->DragEnter(Target->Handle, Data.Get(), &At, DROPEFFECT_MOVE), S_OK);
    EXPECT_EQ(GetPixel(Dc, 40, 43), Red);
    EXPECT_EQ(GetPixel(Dc, 40, 40), Background);  // the key colour lets the window show
    POINT Next{Window.left + 60, Window.top + 40};
    // After moving 20 to the right, the old spot is restored and the red shows at (60, 43).
    ASSERT_EQ(Helper->DragOver(&Next, DROPEFFECT_MOVE), S_OK);
    EXPECT_EQ(GetPixel(Dc, 40, 43), Background);
    EXPECT_EQ(GetPixel(Dc, 60, 43), Red);
    // Hiding the image restores the window beneath it; showing it again puts it back for the query
    // below.
    ASSERT_EQ(Helper->Show(FALSE), S_OK);
    EXPECT_EQ(GetPixel(Dc, 60, 43), Background);
    ASSERT_EQ(Helper->Show(TRUE), S_OK);
    POINT Where, Hotspot;
    EXPECT_NE(ImageList_GetDragImage(&Where, &Hotspot), nullptr);
    // The drag position reads 60, the window-relative x, and the hot spot keeps its x of 2.
    EXPECT_EQ(Where.x, 60);
    EXPECT_EQ(Hotspot.x, 2);
    // Leaving removes the image and restores the pixel it covered.
    ASSERT_EQ(Helper->DragLeave(), S_OK);
    EXPECT_EQ(GetPixel(Dc, 60, 43), Background);
    ReleaseDC(Target->Handle, Dc);
    // Ending the image-list drag removes the drag image, so the query that follows finds none.
    ImageList_EndDrag();
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
}
