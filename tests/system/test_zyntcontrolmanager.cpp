// The control manager on real controls of a shown form: styles, limits, the store, dropped
// files and events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/dropfiles.h"
#include "system/zynthookclass.h"
#include "system/zyntcontrolmanager.h"
#include "system/zyntstoredata.h"
#include "tests/windowfixture.h"

namespace {

// Every test runs on a shown form holding a memo named "Notes" and a panel named "Side", both
// parented to it, with a control manager owned by the form. TearDown checks that destroying the
// form removes every window hook.
class ControlManagerTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 500, 400);
        Memo = new TMemo(Form.get());
        Memo->SetName("Notes");
        Memo->SetBounds(20, 20, 200, 120);
        Memo->SetParent(Form.get());
        Panel = new TPanel(Form.get());
        Panel->SetName("Side");
        Panel->SetBounds(250, 20, 150, 150);
        Panel->SetParent(Form.get());
        Manager = new TZYNControlManager(Form.get());
        Form->Show();
        // Messages from showing the form are handled before any test starts.
        ZynPumpMessages();
    }
    void TearDown() override {
        Form.reset();
        EXPECT_EQ(HookList->GetCount(), 0);
        TWindowTest::TearDown();
    }
    // Adds an item to the manager's collection and binds it to C. Each call adds a new item, even
    // for a control that already has one.
    TZYNManagedControl* Manage(TWinControl* C) {
        TZYNManagedControl* Item = Manager->GetControls()->Add();
        Item->SetControl(C);
        return Item;
    }
    // Reads the live style bits from the window handle, not from any stored setting.
    static DWORD Style(TWinControl* C) {
        return static_cast<DWORD>(GetWindowLong(C->GetHandle(), GWL_STYLE));
    }
    static DWORD ExStyle(TWinControl* C) {
        return static_cast<DWORD>(GetWindowLong(C->GetHandle(), GWL_EXSTYLE));
    }
    std::unique_ptr<TForm> Form;
    TMemo* Memo = nullptr;
    TPanel* Panel = nullptr;
    TZYNControlManager* Manager = nullptr;
};

TEST_F(ControlManagerTest, FilesDroppedOnAMemoArriveExactlyAndInOrder) {
    TZYNManagedControl* Item = Manage(Memo);
    // Adds pAcceptFiles to the item's current properties. This must set WS_EX_ACCEPTFILES on the
    // memo's window.
    Item->SetProperties(Item->GetProperties() + TZYNControlPropertySet{pAcceptFiles});
    EXPECT_TRUE(ExStyle(Memo) & WS_EX_ACCEPTFILES);
    std::vector<String> Each;
    Integer Count = 0;
    POINT At{};
    // Files->GetCount() must equal N. X and Y arrive in the memo's client coordinates: the drop at
    // client (30,40) is converted to screen coordinates and must come back as (30,40).
    Item->SetOnDropFiles([&](TObject* Sender, Integer X, Integer Y, TStringList* Files, Integer N) {
        EXPECT_EQ(Sender, Memo);
        EXPECT_EQ(Files->GetCount(), N);
        Count = N;
        At = POINT{X, Y};
    });
    Item->SetOnEachDroppedFile([&](TObject* Sender, const String& Name) {
        EXPECT_EQ(Sender, Memo);
        Each.push_back(Name);
    });
    // "/srv/" (5) plus 280 characters plus "/Plan.ODT" (9) makes 294 characters, a name that must
    // arrive whole.
    const String Long = "/srv/" + String(280, 'd') + "/Plan.ODT";  // past 255 characters
    const std::vector<String> Dropped{"/home/u/Read Me.txt", Long, "/home/u/b"};
    ASSERT_TRUE(ZynDropFiles(Memo->ClientToScreen(POINT{30, 40}), Dropped));
    ZynPumpMessages();
    EXPECT_EQ(Count, 3);
    EXPECT_EQ(Each, Dropped);
    EXPECT_EQ(At, (POINT{30, 40}));
    // No drop handle may remain after the drop has been handled.
    EXPECT_EQ(ZynLiveDropCount(), 0);  // released
}

TEST_F(ControlManagerTest, TwoItemsOnOneControlBothHearItAndEventsFollow) {
    TZYNManagedControl* A = Manage(Panel);
    TZYNManagedControl* B = Manage(Panel);
    std::vector<String> Trace;
    // OnMessage reports the item as sender, while OnMove reports the control.
    A->SetOnMessage([&](TObject* S, TMessage& M) {
        if (M.Msg == WM_MOVE) Trace.push_back(S == A ? "A message" : "?");
    });
    B->SetOnMessage([&](TObject* S, TMessage& M) {
        if (M.Msg == WM_MOVE) Trace.push_back(S == B ? "B message" : "?");
    });
    A->SetOnMove([&](TObject* S) { Trace.push_back(S == Panel ? "A move" : "?"); });
    Panel->SetLeft(260);
    // B, added second, sees WM_MOVE before A. Both message handlers run before A's OnMove.
    EXPECT_EQ(Trace, (std::vector<String>{"B message", "A message", "A move"}));

    Trace.clear();
    auto* Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    // Focus is moved to another control first, so the memo's SetFocus is a real change and fires
    // OnEnter.
    Other->SetFocus();  // the memo may have the focus already
    Manager->SetOnEnter([&](TObject* S) { Trace.push_back(S == Memo ? "manager enter" : "?"); });
    TZYNManagedControl* M = Manage(Memo);
    M->SetOnEnter([&](TObject*) { Trace.push_back("item enter"); });
    Memo->SetFocus();
    // The manager's OnEnter runs before the item's own OnEnter.
    EXPECT_EQ(Trace, (std::vector<String>{"manager enter", "item enter"}));

    // Deleting the panel clears Control on both of its items. The memo item's hook is the only one
    // left.
    delete Panel;  // a freed control leaves its items, and their hooks go
    EXPECT_EQ(A->GetControl(), nullptr);
    EXPECT_EQ(B->GetControl(), nullptr);
    EXPECT_EQ(HookList->GetCount(), 1);  // the memo's
}

TEST_F(ControlManagerTest, PropertiesSetStylesAndTheOldOnesComeBack) {
    TZYNManagedControl* Item = Manage(Panel);
    const DWORD Before = Style(Panel), ExBefore = ExStyle(Panel);
    // The caption is given with no border or dialog frame. pSystemMenu and pSizeable must still
    // take effect.
    Item->SetProperties(TZYNControlPropertySet{pCaption, pSystemMenu, pSizeable, pClientEdge,
                                               pToolWindow});  // a caption alone is enough
    EXPECT_EQ(Style(Panel) & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME),
              WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    EXPECT_TRUE(ExStyle(Panel) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(ExStyle(Panel) & WS_EX_TOOLWINDOW);
    // WS_CAPTION is WS_BORDER | WS_DLGFRAME in Win32, so the properties read back from the window
    // include pBorder and pDialog, which were never set.
    EXPECT_EQ(Item->GetControlProperties(),
              (TZYNControlPropertySet{pCaption, pBorder, pDialog, pSystemMenu, pSizeable,
                                      pClientEdge, pToolWindow}));
    // With a caption the 150-high panel's client area must drop below 135.
    EXPECT_LT(Panel->GetClientHeight(), 150 - 15);  // the caption takes room
    // Without pCaption the title bar goes, though border and dialog frame are asked for.
    Item->SetProperties(TZYNControlPropertySet{pBorder, pDialog});
    // Asking for border and dialog frame without pCaption must not produce both caption bits.
    EXPECT_NE(Style(Panel) & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(Style(Panel) & WS_BORDER);
    Item->SetOldControlProperties();
    EXPECT_EQ(Style(Panel), Before);
    // WS_EX_CONTROLPARENT is masked out of the extended style before comparing it with the saved
    // one.
    EXPECT_EQ(ExStyle(Panel) & ~WS_EX_CONTROLPARENT, ExBefore & ~WS_EX_CONTROLPARENT);
}

TEST_F(ControlManagerTest, ASizeableControlIsHeldWithinItsLimitsWhenDragged) {
    TZYNManagedControl* Item = Manage(Panel);
    Item->SetProperties(TZYNControlPropertySet{pSizeable});
    Item->GetConstraints()->SetMinWidth(120);
    Integer Asked = 0;
    // The handler sees the minimum width 120 from the constraints. The MaxH it sets is what gets
    // applied.
    Item->SetOnGetConstraints([&](TObject*, Integer& MinW, Integer&, Integer&, Integer& MaxH) {
        ++Asked;
        EXPECT_EQ(MinW, 120);
        MaxH = 170;  // the handler may change what is applied
    });
    // One pixel past the client width lies on the sizing frame of the right edge.
    const POINT Edge = Panel->ClientToScreen(POINT{Panel->GetClientWidth() + 1, 60});
    ZynMouseDrag(Edge, POINT{Edge.x - 100, Edge.y});
    ZynPumpMessages();
    // Dragging the 150-wide panel's edge 100 pixels left would leave 50, but the width is held at
    // the minimum of 120.
    EXPECT_EQ(Panel->GetWidth(), 120);
    const POINT Bottom = Panel->ClientToScreen(POINT{60, Panel->GetClientHeight() + 1});
    // Dragging the bottom edge 100 pixels down would give 250, but the height is held at the 170
    // set by the handler.
    ZynMouseDrag(Bottom, POINT{Bottom.x, Bottom.y + 100});
    ZynPumpMessages();
    EXPECT_EQ(Panel->GetHeight(), 170);
    EXPECT_GT(Asked, 0);
}

TEST_F(ControlManagerTest, TheStoreKeepsSizePlaceAndVisibility) {
    auto* Store = new TZYNStoreData(Form.get());
    // The store uses an ini file under HOME, and "Controls" is its section.
    Store->GetDataStore()->SetDatatype(sIniFile);  // the registry's checkpointer is a thread
    Store->GetDataStore()->GetInifile()->SetIniFilename(String(getenv("HOME")) + "/controls.ini");
    Store->GetDataStore()->SetSection("Controls");
    Manager->SetStore(Store);
    TZYNManagedControl* Item = Manage(Panel);
    Item->GetControlStore()->SetStoreKey("K");
    Item->GetControlStore()->SetSize(true);  // switched on: saved at once
    // Stored names are the store key, then the control name, then the property: "K" + "Side" +
    // "_Width".
    EXPECT_EQ(Store->ReadInt("KSide_Width", 0), 150);
    EXPECT_EQ(Store->ReadStr("K", ""), "K");
    EXPECT_EQ(Store->ReadInt("KSide_Left", -1), -1);  // only what is asked for
    Panel->SetBounds(10, 30, 90, 60);
    Item->GetControlStore()->SetLocation(true);
    // The 10,30,90,60 bounds were saved when Location was switched on. Width 90 comes back below
    // rather than 150, so that save also rewrote the size.
    Panel->SetBounds(40, 50, 200, 100);
    Store->DeleteKey("KSide_Left");
    // With the stored left deleted, the load takes top 30 and size 90×60 from the store and keeps
    // the current left of 40.
    Item->LoadStore();  // no stored left: the current one stays
    EXPECT_EQ(Panel->GetBoundsRect(), (RECT{40, 30, 40 + 90, 30 + 60}));

    // The copy lives in the same collection. Its control, store key and location flag must match
    // the original.
    TZYNManagedControl Copy(Manager->GetControls());  // Assign copies every setting
    Copy.Assign(Item);
    EXPECT_EQ(Copy.GetControl(), Panel);
    EXPECT_EQ(Copy.GetControlStore()->GetStoreKey(), "K");
    EXPECT_TRUE(Copy.GetControlStore()->GetLocation());
}

}  // namespace
