/*
 * Tests for TForm, TApplication and Screen that check real windows: handles are made on demand and
 * re-created with their state, Show, Hide and the close actions work, the main form ends the
 * application, ShowModal runs its loop, border styles and MDI frames set the window styles,
 * minimizing is handled, input reaches controls, form files keep parents, timers fire and Screen
 * lists forms. The helpers at the top build plain child windows and read back Win32 styles, so the
 * assertions look at the window itself and not only at the property that was set. Input is
 * injected through the Zyn* calls. Application->ProcessMessages or HandleMessage must run before
 * an assertion that depends on a queued message.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/formfile.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/application.h"
#include "platform/vcl/datamodule.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "tests/windowfixture.h"

namespace {

using FormTest = TWindowTest;

// A form that says when it is freed.
class TWatchedForm : public TForm {
public:
    // Freed must point to a flag that outlives the form, since the destructor writes to it.
    TWatchedForm(TComponent* AOwner, bool* Freed) : TForm(AOwner), FFreed(Freed) {}
    ~TWatchedForm() override {
        if (FFreed) *FFreed = true;
    }

private:
    bool* FFreed;
};

// A windowless control, so the test can check that mouse input reaches a control that has no
// handle of its own.
class TBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

// MakeChild converts the rectangle's right and bottom into a width and height, and makes Parent
// both owner and parent.
TWinControl* MakeChild(TWinControl* Parent, RECT R) {
    auto* C = new TWinControl(Parent);
    C->SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
    C->SetParent(Parent);
    return C;
}

// GetHandle creates the window if needed, so reading the style never sees a missing handle.
DWORD StyleOf(TWinControl& C) {
    return static_cast<DWORD>(GetWindowLong(C.GetHandle(), GWL_STYLE));
}

DWORD ExStyleOf(TWinControl& C) {
    return static_cast<DWORD>(GetWindowLong(C.GetHandle(), GWL_EXSTYLE));
}

}  // namespace

TEST_F(FormTest, WindowsAreMadeOnDemandAndRecreatedWithTheirState) {
    TForm Form(nullptr);
    Form.SetCaption("Orders");
    Form.SetBounds(50, 60, 320, 240);
    TWinControl* Child = MakeChild(&Form, RECT{10, 10, 110, 40});
    Child->SetText("child text");
    // Setting properties alone creates no windows; Show is the first thing that needs them.
    EXPECT_FALSE(Form.HandleAllocated());
    EXPECT_FALSE(Child->HandleAllocated());

    Form.Show();
    const HWND OldForm = Form.GetHandle(), OldChild = Child->GetHandle();
    EXPECT_TRUE(IsWindowVisible(OldChild));
    EXPECT_EQ(GetParent(OldChild), OldForm);
    // Forms are owned by the application window.
    EXPECT_EQ(GetWindow(OldForm, GW_OWNER), Application->GetHandle());
    char Text[32];
    GetWindowText(OldForm, Text, sizeof Text);
    EXPECT_STREQ(Text, "Orders");

    // RecreateWnd destroys both windows and makes new ones. The caption, the child text, the
    // bounds and visibility all survive.
    Form.RecreateWnd();
    EXPECT_FALSE(IsWindow(OldForm));
    EXPECT_FALSE(IsWindow(OldChild));
    ASSERT_TRUE(Form.HandleAllocated());
    EXPECT_EQ(GetParent(Child->GetHandle()), Form.GetHandle());
    EXPECT_EQ(Child->GetText(), "child text");
    EXPECT_EQ(Form.GetCaption(), "Orders");
    RECT R;
    GetWindowRect(Form.GetHandle(), &R);
    EXPECT_EQ(R.left, 50);
    EXPECT_EQ(R.right - R.left, 320);
    EXPECT_TRUE(IsWindowVisible(Child->GetHandle()));

    // A hidden form is re-created when next needed.
    Form.Hide();
    Form.RecreateWnd();
    EXPECT_FALSE(Form.HandleAllocated());
    // For a hidden form RecreateWnd only frees the handle, and the GetHandle call here makes a new
    // window.
    EXPECT_TRUE(IsWindow(Form.GetHandle()));
}

TEST_F(FormTest, ShowHideAndTheCloseActions) {
    std::vector<String> Events;
    bool Freed = false;
    auto* Form = new TWatchedForm(nullptr, &Freed);
    Form->SetOnShow([&](TObject*) { Events.push_back("show"); });
    Form->SetOnHide([&](TObject*) { Events.push_back("hide"); });
    // Next is the action OnClose hands back on each close, so the test can choose the outcome
    // before every call.
    TCloseAction Next = caHide;
    Form->SetOnClose([&](TObject*, TCloseAction& A) {
        Events.push_back("close");
        A = Next;
    });
    bool Allow = false;
    Form->SetOnCloseQuery([&](TObject*, bool& CanClose) { CanClose = Allow; });

    Form->Show();
    EXPECT_TRUE(IsWindowVisible(Form->GetHandle()));
    EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
    // A refused OnCloseQuery stops before OnClose, which is why Events ends up with only three
    // "close" entries: the caNone, caMinimize and caHide closes.
    Form->Close();  // refused by OnCloseQuery
    EXPECT_TRUE(Form->GetVisible());
    Allow = true;
    Next = caNone;
    SendMessage(Form->GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Form->GetVisible());
    Next = caMinimize;
    Form->Close();
    EXPECT_TRUE(IsIconic(Form->GetHandle()));
    EXPECT_EQ(Form->GetWindowState(), wsMinimized);
    Form->SetWindowState(wsNormal);
    Next = caHide;
    Form->Close();
    EXPECT_FALSE(IsWindowVisible(Form->GetHandle()));
    EXPECT_EQ(Events, (std::vector<String>{"show", "close", "close", "close", "hide"}));

    Form->Show();
    Next = caFree;
    Form->Close();
    // caFree defers the delete, so the form is still alive until the queued messages are
    // processed.
    EXPECT_FALSE(Freed);  // freed once the messages queued for it are handled
    Application->ProcessMessages();
    EXPECT_TRUE(Freed);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheApplication) {
    TForm* Main = nullptr;
    // The first form made through CreateForm becomes the main form.
    Application->CreateForm(Main);
    TForm* Second = nullptr;
    Application->CreateForm(Second);
    EXPECT_EQ(Application->GetMainForm(), Main);
    Second->Show();
    Second->Close();
    Application->ProcessMessages();
    EXPECT_FALSE(Application->GetTerminated());
    Main->Show();
    Main->Close();
    Application->ProcessMessages();
    EXPECT_TRUE(Application->GetTerminated());
    delete Main;
    // Deleting the main form clears the application's reference to it.
    EXPECT_EQ(Application->GetMainForm(), nullptr);
    delete Second;
}

TEST_F(FormTest, ShowModalRunsALoopWithTheOtherWindowsDisabled) {
    TForm Owner(nullptr);
    Owner.Show();
    TForm Dialog(nullptr);
    Dialog.SetBounds(200, 200, 300, 200);
    TWinControl* Button = MakeChild(&Dialog, RECT{10, 10, 90, 40});
    bool OwnerEnabledDuringModal = true;
    Button->SetOnClick([&](TObject*) {
        OwnerEnabledDuringModal = IsWindowEnabled(Owner.GetHandle());
        Dialog.SetModalResult(mrOk);
    });
    // The scripted user clicks the button once the dialog is up.
    Dialog.SetOnShow([&](TObject*) { ZynMouseClick(Button->ClientToScreen(POINT{5, 5})); });
    EXPECT_EQ(Dialog.ShowModal(), mrOk);
    // The owner was disabled while the loop ran and is enabled again afterwards.
    EXPECT_FALSE(OwnerEnabledDuringModal);
    EXPECT_TRUE(IsWindowEnabled(Owner.GetHandle()));
    EXPECT_FALSE(Dialog.GetVisible());
    EXPECT_EQ(GetActiveWindow(), Owner.GetHandle());

    // Close inside the loop cancels; a visible form cannot go modal.
    Dialog.SetOnShow([&](TObject*) { PostMessage(Dialog.GetHandle(), WM_CLOSE, 0, 0); });
    // A posted WM_CLOSE ends the loop with mrCancel.
    EXPECT_EQ(Dialog.ShowModal(), mrCancel);
    try {
        // Owner is already visible, so ShowModal has to throw.
        Owner.ShowModal();
        FAIL() << "no error";
    } catch (const EInvalidOperation& E) {
        EXPECT_STREQ(E.what(), "Cannot make a visible window modal");
    }
}

TEST_F(FormTest, BorderAndFormStylesChooseTheWindowStyles) {
    struct TCase {
        TFormBorderStyle Border;
        TBorderIcons Icons;
        DWORD Has, HasNot, ExHas;
    };
    const TBorderIcons All{biSystemMenu, biMinimize, biMaximize};
    const TCase Cases[] = {
        {bsSizeable, All, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         WS_POPUP, 0},
        {bsSingle, All, WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX, WS_THICKFRAME, 0},
        {bsDialog, All, WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
         WS_EX_DLGMODALFRAME},
        {bsToolWindow, All, WS_CAPTION, WS_MINIMIZEBOX, WS_EX_TOOLWINDOW},
        {bsSizeToolWin, All, WS_THICKFRAME, 0, WS_EX_TOOLWINDOW},
        {bsNone, All, WS_POPUP, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0},
        {bsSizeable, TBorderIcons{}, WS_THICKFRAME, WS_SYSMENU, 0},
    };
    TForm Form(nullptr);
    Form.Show();
    for (const TCase& T : Cases) {
        const HWND Before = Form.GetHandle();
        Form.SetBorderIcons(T.Icons);
        Form.SetBorderStyle(T.Border);
        // The first case sets what a new form already has, so the handle may stay the same. Every
        // other case changes a style, which must produce a new window.
        if (T.Border != bsSizeable || !(T.Icons == All)) {
            EXPECT_NE(Form.GetHandle(), Before);
        }
        EXPECT_EQ(StyleOf(Form) & T.Has, T.Has) << EnumName(T.Border);
        EXPECT_EQ(StyleOf(Form) & T.HasNot, 0u) << EnumName(T.Border);
        EXPECT_EQ(ExStyleOf(Form) & T.ExHas, T.ExHas) << EnumName(T.Border);
        // The form stays visible across every re-creation.
        EXPECT_TRUE(IsWindowVisible(Form.GetHandle()));
    }
    Form.SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(ExStyleOf(Form) & WS_EX_TOPMOST);
}

TEST_F(FormTest, MdiFramesHaveAClientWindowThatHoldsTheChildForms) {
    TForm* Frame = nullptr;
    Application->CreateForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->Show();
    const HWND Client = Frame->GetClientHandle();
    ASSERT_TRUE(IsWindow(Client));
    char Class[32];
    GetClassName(Client, Class, sizeof Class);
    EXPECT_STREQ(Class, "MDIClient");
    EXPECT_EQ(GetParent(Client), Frame->GetHandle());
    // The client fills the frame's client area, also after a resize.
    Frame->SetBounds(0, 0, 500, 400);
    RECT C, F;
    GetWindowRect(Client, &C);
    GetClientRect(Frame->GetHandle(), &F);
    EXPECT_EQ(C.right - C.left, F.right);
    EXPECT_EQ(C.bottom - C.top, F.bottom);

    auto* Child = new TForm(Frame);
    Child->SetFormStyle(fsMDIChild);
    Child->Show();
    // An MDI child's window is parented to the frame's client, not to the frame itself.
    EXPECT_EQ(GetParent(Child->GetHandle()), Client);
    EXPECT_TRUE(GetWindowLong(Child->GetHandle(), GWL_EXSTYLE) & WS_EX_MDICHILD);
    EXPECT_EQ(GetMDIActiveChild(Client), Child->GetHandle());
    delete Child;
    delete Frame;

    TForm Orphan(nullptr);
    Orphan.SetFormStyle(fsMDIChild);
    try {
        // Showing an fsMDIChild with no MDI frame throws.
        Orphan.Show();
        FAIL() << "no error";
    } catch (const EInvalidOperation& E) {
        EXPECT_STREQ(E.what(), "Cannot create form. No MDI forms are currently active");
    }
}

TEST_F(FormTest, MinimizingTheMainFormMinimizesTheApplication) {
    TForm* Main = nullptr;
    Application->CreateForm(Main);
    Main->Show();
    int Minimized = 0, Restored = 0;
    Application->SetOnMinimize([&](TObject*) { ++Minimized; });
    Application->SetOnRestore([&](TObject*) { ++Restored; });

    Main->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(Main->GetHandle()));
    // SC_MINIMIZE on the main form minimizes the application window, hides the form and fires
    // OnMinimize once.
    SendMessage(Main->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(Minimized, 1);
    EXPECT_TRUE(IsIconic(Application->GetHandle()));
    EXPECT_FALSE(IsWindowVisible(Main->GetHandle()));
    WINDOWPLACEMENT P{};
    GetWindowPlacement(Application->GetHandle(), &P);
    EXPECT_EQ(P.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));

    // Restore fires OnRestore, shows the form again still maximized, and activates it.
    Application->Restore();
    EXPECT_EQ(Restored, 1);
    EXPECT_TRUE(IsWindowVisible(Main->GetHandle()));
    EXPECT_TRUE(IsZoomed(Main->GetHandle()));
    EXPECT_EQ(GetActiveWindow(), Main->GetHandle());
    EXPECT_TRUE(Application->GetActive());

    // BringToFront returns to the application's last active window.
    TForm* Tool = nullptr;
    Application->CreateForm(Tool);
    Tool->Show();
    // Main and then Tool are activated before activation is cleared, so Tool is the application's
    // last active window.
    SetActiveWindow(Main->GetHandle());
    SetActiveWindow(Tool->GetHandle());
    SetActiveWindow(nullptr);
    EXPECT_FALSE(Application->GetActive());
    Application->BringToFront();
    EXPECT_EQ(GetActiveWindow(), Tool->GetHandle());
    EXPECT_TRUE(Application->GetActive());
    delete Tool;
    // The handlers are cleared because Application outlives this test and the lambdas capture
    // locals.
    Application->SetOnMinimize(nullptr);
    Application->SetOnRestore(nullptr);
    delete Main;
}

TEST_F(FormTest, MouseAndKeysReachControlsAndGraphicControls) {
    TForm Form(nullptr);
    Form.SetBounds(100, 100, 400, 300);
    TWinControl* Edit = MakeChild(&Form, RECT{10, 10, 110, 40});
    auto* Box = new TBox(&Form);
    Box->SetBounds(150, 10, 50, 50);
    Box->SetParent(&Form);
    std::vector<String> Events;
    Edit->SetOnClick([&](TObject*) { Events.push_back("edit click"); });
    Box->SetOnMouseDown([&](TObject*, TMouseButton B, TShiftState S, int X, int Y) {
        Events.push_back("box down " + IntToStr(X) + "," + IntToStr(Y) +
                         (B == mbLeft && S.Contains(ssCtrl) ? " ctrl" : ""));
    });
    Box->SetOnClick([&](TObject*) { Events.push_back("box click"); });
    String Typed;
    Edit->SetOnKeyPress([&](TObject*, char& Key) { Typed += Key; });
    Form.Show();

    ZynMouseClick(Edit->ClientToScreen(POINT{3, 3}));
    // The Box receives coordinates in its own client space, 7,8, along with the Ctrl state, then a
    // click.
    ZynMouseClick(Box->ClientToScreen(POINT{7, 8}), zmbLeft, ZYN_CTRL);
    Application->ProcessMessages();
    EXPECT_EQ(Events, (std::vector<String>{"edit click", "box down 7,8 ctrl", "box click"}));
    // The click on Edit also gives it the focus, so the typed keys reach its OnKeyPress.
    EXPECT_TRUE(Edit->Focused());
    ZynTypeText("Hi!");
    Application->ProcessMessages();
    EXPECT_EQ(Typed, "Hi!");
}

TEST_F(FormTest, FormFilesKeepControlsUnderTheirParents) {
    RegisterClass<TForm>();
    RegisterClass<TWinControl>();
    RegisterClass<TTimer>();
    TForm Form(nullptr);
    Form.SetName("Form1");
    Form.SetCaption("Edit order");
    Form.SetBorderStyle(bsDialog);
    auto* Panel = MakeChild(&Form, RECT{8, 8, 208, 108});
    Panel->SetName("Panel1");
    auto* Inner = new TWinControl(&Form);
    Inner->SetName("Inner");
    Inner->SetBounds(4, 4, 20, 20);
    Inner->SetParent(Panel);
    auto* Timer = new TTimer(&Form);
    Timer->SetName("Timer1");
    Timer->SetInterval(250);

    const String Text = ComponentToText(&Form);
    // Nesting is shown by indentation of two spaces per level: Panel1 sits under the form and
    // Inner under Panel1.
    EXPECT_NE(Text.find("  object Panel1: TWinControl\n"), String::npos) << Text;
    EXPECT_NE(Text.find("    object Inner: TWinControl\n"), String::npos) << Text;
    EXPECT_NE(Text.find("BorderStyle = bsDialog"), String::npos) << Text;
    // The timer, which is not a control, is written before Panel1.
    EXPECT_LT(Text.find("Timer1"), Text.find("Panel1"));
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TForm*>(Copy.get());
    ASSERT_TRUE(Read);
    auto* ReadInner = dynamic_cast<TWinControl*>(Read->FindComponent("Inner"));
    ASSERT_TRUE(ReadInner);
    EXPECT_EQ(ReadInner->GetParent(), Read->FindComponent("Panel1"));
    // Inner's parent is Panel1, but its owner remains the form.
    EXPECT_EQ(ReadInner->GetOwner(), Read);
    EXPECT_EQ(Read->GetBorderStyle(), bsDialog);
    EXPECT_EQ(ComponentToText(Read), Text);
}

TEST_F(FormTest, TimersFireFromTheMessageLoopAndReportTheirExceptions) {
    TTimer Timer(nullptr);
    Timer.SetInterval(15);
    int Ticks = 0;
    String Reported;
    Application->SetOnException([&](TObject*, Exception* E) { Reported = E->GetMessage(); });
    // The second tick throws. OnException receives the message and the timer keeps running, so the
    // loop still reaches the third tick.
    Timer.SetOnTimer([&](TObject*) {
        if (++Ticks == 2) throw Exception("tick failed");
    });
    while (Ticks < 3) Application->HandleMessage();
    EXPECT_EQ(Reported, "tick failed");
    Timer.SetEnabled(false);
    // After the timer is disabled, no timer message arrives within 50 ms.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_TIMER), WAIT_TIMEOUT);
    Application->SetOnException(nullptr);
}

TEST_F(FormTest, TheScreenListsFormsAndDataModules) {
    const Integer Forms = Screen->GetFormCount();
    TForm A(nullptr), B(nullptr);
    TDataModule Module(nullptr);
    // Forms are counted from construction, before they are shown, and the data module is counted
    // in its own list.
    EXPECT_EQ(Screen->GetFormCount(), Forms + 2);
    EXPECT_EQ(Screen->GetDataModuleCount(), 1);
    EXPECT_EQ(Screen->GetDataModule(0), &Module);
    B.Show();
    EXPECT_EQ(Screen->GetActiveForm(), &B);
    EXPECT_EQ(Screen->GetWidth(), 1024);
}
