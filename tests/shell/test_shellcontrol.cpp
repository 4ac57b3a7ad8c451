// The base of the shell controls, through a small concrete control: the drop source's answers,
// scrolling near the edges during a drag, a drag onto the item under the pointer moving a file
// for real, the right button's drag given up by the left one, keyboard verbs and the default
// action, change-notice routing, and the tree-view link.
#include <memory>

#include "platform/shell/shelldataobject.h"
#include "platform/vcl/forms.h"
#include "platform/win32/clock.h"
#include "platform/win32/stdctrls.h"
#include "platform/win32/shellapi.h"
#include "shell/zynshellcalls.h"
#include "shell/zynshellcontrol.h"
#include "shell/zynshelldataobject.h"
#include "tests/helpers/filetext.h"
#include "tests/shell/shelltree.h"
#include "tests/windowfixture.h"

namespace {

// A control whose right half shows one item and whose background is another folder.
template <class Base>
class TTestControl : public Base {
public:
    explicit TTestControl(TComponent* AOwner) : Base(AOwner) {}
    // The item returned for any point in the right half of the client area. SetUp points it at the
    // fixture's "to" folder.
    TZYNShellItem* At = nullptr;
    // The item returned as the background folder. SetUp points it at the fixture's root folder.
    TZYNShellItem* Space = nullptr;
    // The item GetSelectedItem reports. The keyboard test sets it to decide what Enter and the
    // double click act on.
    TZYNShellItem* Selected = nullptr;
    TZYNShellItem* Highlighted = nullptr;
    // Every value passed to SetDropTarget, in call order, so a test can check the first and the
    // last highlight of a drag.
    std::vector<TZYNShellItem*> Highlights;
    // Each scroll message the window received, as its message and code. WndProc fills it.
    std::vector<std::pair<UINT, WPARAM>> Scrolls;
    // The names of the verbs run and of the change handlers reached. Tests clear it before each
    // case and compare the whole list.
    std::vector<String> Calls;

    // Hit test by X alone: with a client width of 200, X = 100 and above give At, and X = 99 gives
    // nullptr. The client width shrinks when a scroll bar takes room, so the split moves with it.
    TZYNShellItem* GetShellItemAt(int X, int) override { return X >= this->GetClientWidth() / 2 ? At : nullptr; }
    TZYNShellItem* GetShellSpaceItem() override { return Space; }
    TZYNShellItem* GetDropTarget() override { return Highlighted; }
    // Records each call and also keeps the item, so GetDropTarget reports the latest highlight.
    void SetDropTarget(TZYNShellItem* Item) override {
        Highlights.push_back(Item);
        Highlighted = Item;
    }
    TZYNShellItem* GetSelectedItem() override { return Selected; }
    // Records the verb and reports success without running any command, so key tests see which
    // verb a key chose.
    HRESULT ExecContextMenuSelected(const String& Verb) override {
        Calls.push_back(Verb);
        return S_OK;
    }
    // The change handlers only record a name. The change-notice test checks which one an event
    // code reaches.
    void HandleRenameEvent(LPCITEMIDLIST, LPCITEMIDLIST) override { Calls.push_back("rename"); }
    void HandleCreateEvent(LPCITEMIDLIST) override { Calls.push_back("create"); }
    void HandleRemoveEvent(LPCITEMIDLIST) override { Calls.push_back("remove"); }
    void HandleUpdateItemEvent(LPCITEMIDLIST) override { Calls.push_back("item"); }
    void HandleUpdatePathEvent(LPCITEMIDLIST) override { Calls.push_back("path"); }
    void HandleUpdateEvent() override { Calls.push_back("images"); }

protected:
    // Scroll messages are recorded before the base class handles them, so the edge-scroll test
    // sees exactly what AutoScroll sent.
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_VSCROLL || M.Msg == WM_HSCROLL) Scrolls.push_back({M.Msg, M.WParam});
        Base::WndProc(M);
    }
};
using TTree = TTestControl<TZYNShellTreeControl>;
using TView = TTestControl<TZYNShellViewControl>;

// Fixture: a 400x300 form holding a 200x150 tree control at (10,10), with folders "from" and "to"
// under a "tree" folder in HOME, and "from/moved.txt" holding "payload".
class ShellControlTest : public TWindowTest {
protected:
    void SetUp() override {
        // The controls register with the process's notifier, whose window and watcher thread
        // stay as long as it does: start it before the fixture counts them.
        TZYNShellNotifier::Instance();
        TWindowTest::SetUp();
        // All files live below HOME, so the moves and renames stay inside the test's own tree.
        Root = fs::path(std::getenv("HOME")) / "tree";
        fs::create_directories(Root / "from");
        fs::create_directories(Root / "to");
        WriteFile(Root / "from" / "moved.txt", "payload");
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 400, 300);
        Control = new TTree(Form.get());
        Control->SetBounds(10, 10, 200, 150);
        Control->SetParent(Form.get());
        // Showing the form and then pumping messages lets the windows settle before a test sends
        // input or reads a handle.
        Form->Show();
        ZynPumpMessages();
        To = Item(Root / "to");
        Space = Item(Root);
        // The control keeps plain pointers into items the fixture owns. TearDown therefore
        // destroys the form, and the control with it, before these items.
        Control->At = To.get();
        Control->Space = Space.get();
    }
    void TearDown() override {
        // The form owns the control, so resetting it deletes the control while To and Space still
        // exist. The notifier is released last, the reverse of SetUp, where it was started first.
        Form.reset();
        To.reset();
        Space.reset();
        ZynResetInput();
        TWindowTest::TearDown();
        TZYNShellNotifier::ReleaseInstance();
    }
    // Builds a parentless shell item from the absolute ID list of a path. The list is freed right
    // after InitItem, inside this helper.
    static std::unique_ptr<TZYNShellItem> Item(const fs::path& Path) {
        auto Result = std::make_unique<TZYNShellItem>(static_cast<TZYNShellItem*>(nullptr));
        PItemIDList List = ShellGetItemIDFromPath(0, Path.string());
        Result->InitItem(nullptr, List);
        ShellFree(List);
        return Result;
    }
    // The data object names moved.txt relative to the "from" folder: ILFindLastID gives the file's
    // last record, its child ID under Folder. Both absolute lists are freed once the object is
    // built.
    TComPtr<IDataObject> Moved() {
        PItemIDList Folder = ShellGetItemIDFromPath(0, (Root / "from").string());
        PItemIDList File = ShellGetItemIDFromPath(0, (Root / "from" / "moved.txt").string());
        auto* Data = new TShellDataObject(Folder, {ILFindLastID(File)});
        ShellFree(Folder);
        ShellFree(File);
        // Attach takes the object's first reference without adding another, so Data is released
        // when the returned pointer goes.
        return TComPtr<IDataObject>::Attach(Data);
    }
    fs::path Root;
    std::unique_ptr<TForm> Form;
    TTree* Control = nullptr;
    std::unique_ptr<TZYNShellItem> To, Space;
};

}  // namespace

// Rules checked: the drag continues while its own button is held, even with Ctrl. It drops once
// that button is up; for example, a right drag with only Shift held drops. It is cancelled by
// Escape or by another button coming down.
TEST_F(ShellControlTest, TheDropSourceAnswersByTheButtonThatDrags) {
    struct TCase {
        TMouseButton Button;
        BOOL Escape;
        DWORD Keys;
        HRESULT Expected;
    };
    const TCase Cases[] = {
        {mbLeft, FALSE, MK_LBUTTON, S_OK},
        {mbLeft, FALSE, MK_LBUTTON | MK_CONTROL, S_OK},
        {mbLeft, FALSE, 0, DRAGDROP_S_DROP},
        {mbLeft, TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {mbLeft, FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
        {mbRight, FALSE, MK_RBUTTON, S_OK},
        {mbRight, FALSE, MK_RBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},
        {mbRight, FALSE, MK_SHIFT, DRAGDROP_S_DROP},
        {mbMiddle, FALSE, MK_MBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},
    };
    for (const TCase& C : Cases) {
        // Each case starts a new drag, so the button that QueryContinueDrag checks is that case's
        // button.
        Control->StartDragging(C.Button);
        EXPECT_EQ(Control->QueryContinueDrag(C.Escape, C.Keys), C.Expected)
            << C.Button << " " << C.Keys;
    }
    // The control leaves the cursor to the default drag cursors.
    EXPECT_EQ(Control->GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
    // The private image list: one 32x32 picture.
    EXPECT_EQ(ImageList_GetImageCount(Control->GetDragImageHandle()), 1);
}

TEST_F(ShellControlTest, ADragNearAnEdgeScrollsAfterThePause) {
    const HWND H = Control->GetHandle();
    // The vertical bar, once it has a range, takes its place in the client area.
    SetScrollRange(H, SB_VERT, 0, 100, FALSE);
    // Width and height are read after the vertical range is set, so the right-margin cases use the
    // width left beside the bar.
    const int W = Control->GetClientWidth(), Ht = Control->GetClientHeight();
    struct TCase {
        const char* What;
        POINT At;
        bool Due, VerticalRange;
        UINT Msg;
        WPARAM Code;
    };
    // The margins these cases pin down: left up to X = 24, right from W - 26, top up to Y = 19,
    // bottom from Ht - 20. In the corner, the vertical scroll wins while the bar has a range.
    const TCase Cases[] = {
        {"top and left: up", {10, 10}, true, true, WM_VSCROLL, SB_LINEUP},
        {"left", {10, 75}, true, true, WM_HSCROLL, SB_LINELEFT},
        {"inside the left margin", {24, 75}, true, true, WM_HSCROLL, SB_LINELEFT},
        {"past the left margin", {25, 75}, true, true, 0, 0},
        {"inside the right margin", {W - 26, 75}, true, true, WM_HSCROLL, SB_LINERIGHT},
        {"past the right margin", {W - 27, 75}, true, true, 0, 0},
        {"inside the bottom margin", {100, Ht - 20}, true, true, WM_VSCROLL, SB_LINEDOWN},
        {"past the bottom margin", {100, Ht - 21}, true, true, 0, 0},
        {"top", {100, 19}, true, true, WM_VSCROLL, SB_LINEUP},
        {"past the top margin", {100, 20}, true, true, 0, 0},
        {"top without vertical range: left", {10, 10}, true, false, WM_HSCROLL, SB_LINELEFT},
        {"too soon", {10, 10}, false, true, 0, 0},
    };
    for (const TCase& C : Cases) {
        // A range of 0..0 takes the bar's range away, which the "without vertical range" case
        // needs. Every other case puts it back to 0..100.
        SetScrollRange(H, SB_VERT, 0, C.VerticalRange ? 100 : 0, FALSE);
        Control->Scrolls.clear();
        const uint64_t Before = GetTickCount64();
        // A tick 100 ms old is past the pause and a tick of now is not. AutoScroll takes Tick by
        // reference.
        uint64_t Tick = C.Due ? Before - 100 : Before;
        EXPECT_EQ(Control->AutoScroll(C.At, Tick), C.Msg != 0) << C.What;
        // Whether it scrolled or not, AutoScroll never leaves Tick before the time read just ahead
        // of the call.
        EXPECT_GE(Tick, Before) << C.What;
        if (C.Msg) {
            ASSERT_EQ(Control->Scrolls.size(), 1u) << C.What;
            EXPECT_EQ(Control->Scrolls[0], (std::pair<UINT, WPARAM>{C.Msg, C.Code})) << C.What;
        } else {
            EXPECT_TRUE(Control->Scrolls.empty()) << C.What;
        }
    }
    // A zero tick is not treated as long overdue: no scroll happens, and the tick is set so the
    // pause starts now.
    uint64_t Unset = 0;
    EXPECT_FALSE(Control->AutoScroll(POINT{10, 10}, Unset));
    EXPECT_NE(Unset, 0u);
}

TEST_F(ShellControlTest, AFileDraggedOntoTheItemUnderThePointerMovesThere) {
    // Creating the control registered it as the drop target of its own window. The end of the test
    // checks that deleting it takes the registration away.
    ASSERT_EQ(ZynRegisteredDropTarget(Control->GetHandle()), static_cast<IDropTarget*>(Control));
    TComPtr<IDataObject> Data = Moved();
    EXPECT_EQ(TShellCustomDragDrop::GetDropEffectsObj(Data.Get()),
              DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    // Client point (150,75) lies in the right half, so GetShellItemAt reports To there.
    const POINT Over = ZynClientToScreen(Control->GetHandle(), 150, 75);
    // Two steps run in turn while the modal ZynDragTracker window is up: move the pointer over To,
    // then release the left button, which ends the drag with a drop.
    ZynWhenModal("ZynDragTracker")
        .Inspect([&](HWND) { ZynMouseMoveTo(Over); })
        .Inspect([](HWND) { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); });
    // Form point (350,250) lies outside the control. The left button is pressed and the messages
    // pumped, so QueryContinueDrag sees it held when the drag begins.
    ZynMouseMoveTo(ZynClientToScreen(Form->GetHandle(), 350, 250));
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ZynPumpMessages();
    Control->StartDragging(mbLeft);
    DWORD Effect = 0;
    // Copy and move are offered. The drop onto a real folder answers with move, and the file is
    // really moved on disk.
    EXPECT_EQ(DoDragDrop(Data.Get(), Control, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect),
              DRAGDROP_S_DROP);
    EXPECT_EQ(Effect, DROPEFFECT_MOVE);
    EXPECT_FALSE(fs::exists(Root / "from" / "moved.txt"));
    EXPECT_EQ(FileText((Root / "to" / "moved.txt").string()), "payload");
    // The item was highlighted while the drag was over it, and nothing is at the end.
    ASSERT_FALSE(Control->Highlights.empty());
    EXPECT_EQ(Control->Highlights.front(), To.get());
    EXPECT_EQ(Control->Highlights.back(), nullptr);

    // The handle is read before the delete, since it is needed to check the registration
    // afterwards.
    const HWND Old = Control->GetHandle();
    delete Control;
    EXPECT_EQ(ZynRegisteredDropTarget(Old), nullptr);
}

// Same set-up as the left-button drag, but a right drag: the left button coming down cancels it.
TEST_F(ShellControlTest, ARightButtonDragIsGivenUpByTheLeftButton) {
    TComPtr<IDataObject> Data = Moved();
    const POINT Over = ZynClientToScreen(Control->GetHandle(), 150, 75);
    ZynWhenModal("ZynDragTracker")
        .Inspect([&](HWND) { ZynMouseMoveTo(Over); })
        .Inspect([](HWND) { mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0); });
    ZynMouseMoveTo(ZynClientToScreen(Form->GetHandle(), 350, 250));
    mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
    ZynPumpMessages();
    Control->StartDragging(mbRight);
    // Effect starts as move, so the DROPEFFECT_NONE checked below proves the cancel wrote it.
    DWORD Effect = DROPEFFECT_MOVE;
    EXPECT_EQ(DoDragDrop(Data.Get(), Control, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(Effect, DROPEFFECT_NONE);
    // A cancelled drag leaves the file where it was.
    EXPECT_TRUE(fs::exists(Root / "from" / "moved.txt"));
    EXPECT_FALSE(fs::exists(Root / "to" / "moved.txt"));
}

TEST_F(ShellControlTest, KeysRunVerbsAndTheDefaultAction) {
    // Focus makes the synthetic key presses reach the control's window.
    Control->SetFocus();
    struct TCase {
        Byte Key;
        UINT Modifiers;
        const char* Verb;
    };
    // Ctrl+X, Ctrl+C or Ctrl+Insert, and Ctrl+V or Shift+Insert map to verbs, and Delete alone
    // maps to delete. Plain C and Shift+V run nothing.
    const TCase Cases[] = {
        {'X', ZYN_CTRL, "cut"},       {'C', ZYN_CTRL, "copy"},    {VK_INSERT, ZYN_CTRL, "copy"},
        {'V', ZYN_CTRL, "paste"},     {VK_INSERT, ZYN_SHIFT, "paste"}, {VK_DELETE, 0, "delete"},
        {'C', 0, nullptr},            {'V', ZYN_SHIFT, nullptr},
    };
    for (const TCase& C : Cases) {
        Control->Calls.clear();
        ZynKeyPress(C.Key, C.Modifiers);
        ZynPumpMessages();
        EXPECT_EQ(Control->Calls, C.Verb ? std::vector<String>{C.Verb} : std::vector<String>{})
            << int(C.Key) << " " << C.Modifiers;
    }

    // Enter and a double click on a folder raise its event; the handler may take the action.
    std::vector<String> Raised;
    // This handler sets Handled. The file handler leaves it alone, and since Selected is a folder,
    // that handler must not be reached.
    Control->SetOnFolderDblClick([&](TObject*, TZYNShellItem* I, bool& Handled) {
        Raised.push_back("folder " + I->GetText());
        Handled = true;
    });
    Control->SetOnFileDblClick([&](TObject*, TZYNShellItem*, bool&) { Raised.push_back("file"); });
    Control->Selected = To.get();
    ZynKeyPress(VK_RETURN);
    ZynPumpMessages();
    // Both the Enter key and this double click raise the event for To, the selected item.
    ZynMouseDoubleClick(ZynClientToScreen(Control->GetHandle(), 50, 50));
    ZynPumpMessages();
    EXPECT_EQ(Raised, (std::vector<String>{"folder to", "folder to"}));
    // With nothing selected, there is no default action to take.
    Control->Selected = nullptr;
    EXPECT_FALSE(Control->TakeDefaultAction());

    // Without a CanFolderChange handler, the change is allowed. Once the handler is set, it
    // decides by the new folder's text.
    EXPECT_TRUE(Control->IsCanFolderChange(Space.get(), To.get()));
    Control->SetCanFolderChange([](TObject*, TZYNShellItem*, TZYNShellItem* New, bool& Allow) {
        Allow = New->GetText() != "to";
    });
    EXPECT_FALSE(Control->IsCanFolderChange(Space.get(), To.get()));
    // Folders give no info tips of their own: the tip is the item's text.
    EXPECT_EQ(Control->GetInfoTip(To.get()), "to");
}

// Several event codes share one handler: renames go to rename, creation and drive arrival to
// create, and so on. SHCNE_NETUNSHARE reaches no handler.
TEST_F(ShellControlTest, ChangeNoticesReachTheirHandlers) {
    const std::pair<LONG, const char*> Cases[] = {
        {SHCNE_RENAMEITEM, "rename"}, {SHCNE_RENAMEFOLDER, "rename"}, {SHCNE_CREATE, "create"},
        {SHCNE_MKDIR, "create"},      {SHCNE_DRIVEADD, "create"},     {SHCNE_DELETE, "remove"},
        {SHCNE_RMDIR, "remove"},      {SHCNE_DRIVEREMOVED, "remove"}, {SHCNE_MEDIAINSERTED, "item"},
        {SHCNE_MEDIAREMOVED, "item"}, {SHCNE_NETSHARE, "item"},       {SHCNE_ATTRIBUTES, "item"},
        {SHCNE_UPDATEITEM, "item"},   {SHCNE_ASSOCCHANGED, "item"},   {SHCNE_UPDATEDIR, "path"},
        {SHCNE_UPDATEIMAGE, "images"}, {SHCNE_NETUNSHARE, nullptr},
    };
    for (const auto& [Event, Handler] : Cases) {
        Control->Calls.clear();
        // No item lists are passed, so only the event code picks the handler.
        Control->NotifyShellChange(Event, nullptr, nullptr);
        EXPECT_EQ(Control->Calls, Handler ? std::vector<String>{Handler} : std::vector<String>{})
            << Event;
    }
}

TEST_F(ShellControlTest, TheTreeAndTheViewLinkEachOtherAndForgetAViewThatGoes) {
    auto* View = new TView(Form.get());
    // Giving the tree a view also links the view back to the tree.
    Control->SetShellView(View);
    EXPECT_EQ(View->GetShellTree(), Control);
    auto* Other = new TTree(Form.get());
    // Moving the view to another tree relinks it. The inline comment covers the back link.
    View->SetShellTree(Other);
    EXPECT_EQ(Other->GetShellView(), View);  // it had none: the view links it back
    EXPECT_EQ(View->GetShellTree(), Other);
    // Deleting the view leaves the first tree without a view rather than holding a pointer to the
    // deleted one.
    delete View;
    EXPECT_EQ(Control->GetShellView(), nullptr);
    delete Other;
}

TEST_F(ShellControlTest, TheNotifierReachesTheControlWhileItsWindowExists) {
    TZYNShellNotifier* Notifier = TZYNShellNotifier::Instance();
    const auto Receivers = Notifier->GetReceivers();
    ASSERT_NE(std::find(Receivers.begin(), Receivers.end(), Control->GetNotifier()), Receivers.end());
    PItemIDList File = ShellGetItemIDFromPath(0, (Root / "from" / "moved.txt").string());
    // The notice carries a null-ended array of ID lists as WPARAM and the event as LPARAM.
    // SendMessage returns only after handling, so Calls can be checked at once.
    LPITEMIDLIST Items[2] = {File, nullptr};
    Control->Calls.clear();
    SendMessage(Notifier->GetHandle(), WM_ZYN_SHELLNOTIFY, reinterpret_cast<WPARAM>(Items), SHCNE_DELETE);
    EXPECT_EQ(Control->Calls, std::vector<String>{"remove"});
    // The receiver pointer is saved before the delete, so the receiver list can be checked for it
    // afterwards.
    TZYNNotifierClass* Receiver = Control->GetNotifier();
    delete Control;
    const auto After = Notifier->GetReceivers();
    EXPECT_EQ(std::find(After.begin(), After.end(), Receiver), After.end());
    ShellFree(File);
}
