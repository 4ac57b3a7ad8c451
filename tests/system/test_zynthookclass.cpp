/*
 * Exercises the hook list, which chains window-procedure hooks onto a control's window, against
 * real windows. HookTest fails any test that leaves the list longer than it found it. TWatcher
 * adds its hooks through HookList->Add and writes the traced message into a shared trace, one
 * entry before and one after the window's own handling. TTracedForm answers WM_USER + 1 itself
 * with 42, so a test can see both that the form was reached and that the answer made it back up
 * the chain. The tests cover order, removal, handled messages, window recreation, failing hooks,
 * default answers, other threads and owner checks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/vcl/application.h"
#include "platform/vcl/datamodule.h"
#include "platform/vcl/forms.h"
#include "system/zynsystemclass.h"
#include "system/zynthookclass.h"
#include "tests/windowfixture.h"

namespace {

// Checks, besides windows and threads, that the test left no hook in the list.
class HookTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        // The count is taken per test, so hooks the list already holds before the test do not
        // count against it.
        FHooks = HookList->GetCount();
    }
    void TearDown() override {
        EXPECT_EQ(HookList->GetCount(), FHooks) << "hooks left in the list";
        TWindowTest::TearDown();
    }

private:
    // The hook count at SetUp, compared again at TearDown.
    Integer FHooks = 0;
};

// A component that watches its owner's window, the way the package's managers do: it records
// every message its hooks see into a shared trace.
class TWatcher : public TZYNSystemComponent {
public:
    // The owner is checked before any hook is added. If the second Watch throws, Remove drops the
    // first hook as well, so a failed construction leaves the list as it was.
    TWatcher(TComponent* AOwner, String Tag, std::vector<String>* Trace, bool AlsoClient = false)
        : TZYNSystemComponent(AOwner), FTag(std::move(Tag)), FTrace(Trace) {
        ZYNCheckOwner<TWinControl>(this, AOwner);
        try {
            Hook = Watch(false);
            if (AlsoClient) ClientHook = Watch(true);
        } catch (...) {
            HookList->Remove(this);
            throw;
        }
    }
    // Removes every hook of this component, the form hook and the client hook alike.
    ~TWatcher() override { HookList->Remove(this); }

    TZYNHookClass* Hook = nullptr;
    TZYNHookClass* ClientHook = nullptr;
    // Read when the handler runs, not when the hook is made, so a test can switch it after
    // construction, as to WM_PAINT or WM_QUERYENDSESSION.
    UINT Traced = WM_USER + 1;  // the message the trace records
    // Counted by the reload handlers; a window recreation is expected to raise both to 1.
    int Reloads = 0;
    int BeforeReloads = 0;

private:
    // With Client true the hook goes on the owner's client window. The name then gets " client",
    // so the trace shows which window saw the message.
    TZYNHookClass* Watch(bool Client) {
        TZYNHookClass* H = HookList->Add(this, GetOwner(), Client);
        const String Name = FTag + (Client ? " client" : "");
        // Neither handler sets Handled, so the message always goes on down the chain.
        H->SetBeforeMessage([this, Name](TMessage& M, bool&) {
            if (M.Msg == Traced && FTrace) FTrace->push_back(Name + " before");
        });
        H->SetAfterMessage([this, Name](TMessage& M, bool&) {
            if (M.Msg == Traced && FTrace) FTrace->push_back(Name + " after");
        });
        H->SetBeforeReload([this](TObject*) { ++BeforeReloads; });
        H->SetOnReloadHook([this](TObject*) { ++Reloads; });
        return H;
    }

    String FTag;
    // Not owned, and may be null; the handlers check it before writing.
    std::vector<String>* FTrace;
};

// A form that records the traced message reaching its own handling.
class TTracedForm : public TForm {
public:
    TTracedForm(TComponent* AOwner, std::vector<String>* Trace) : TForm(AOwner), FTrace(Trace) {}
    // Answers WM_USER + 1 without passing it on; every other message goes to TForm as usual.
    void Dispatch(TMessage& M) override {
        if (M.Msg == WM_USER + 1) {
            FTrace->push_back("form");
            M.Result = 42;
            return;
        }
        TForm::Dispatch(M);
    }

private:
    std::vector<String>* FTrace;
};

// The window procedure installed right now, compared with a hook's NewWndProc and OldWndProc to
// follow the chain.
WNDPROC ProcOf(HWND H) {
    return reinterpret_cast<WNDPROC>(GetWindowLong(H, GWL_WNDPROC));
}

}  // namespace

TEST_F(HookTest, ChainRunsNewestFirstAndSurvivesRemovalInEitherOrder) {
    // Runs twice: once removing the older hook, which sits below the other, and once removing the
    // newer one at the top.
    for (const bool RemoveFirstInstalledFirst : {true, false}) {
        std::vector<String> Trace;
        TTracedForm Form(nullptr, &Trace);
        const HWND H = Form.GetHandle();
        const WNDPROC Own = ProcOf(H);
        auto* A = new TWatcher(&Form, "A", &Trace);
        auto* B = new TWatcher(&Form, "B", &Trace);
        // B came last, so it is the window's procedure and calls on into A: the chain runs B, A,
        // then the form.
        EXPECT_EQ(ProcOf(H), B->Hook->GetNewWndProc());
        EXPECT_EQ(B->Hook->GetOldWndProc(), A->Hook->GetNewWndProc());
        EXPECT_EQ(SendMessage(H, WM_USER + 1, 0, 0), 42);
        EXPECT_EQ(Trace,
                  (std::vector<String>{"B before", "A before", "form", "A after", "B after"}));

        Trace.clear();
        TWatcher* Gone = RemoveFirstInstalledFirst ? A : B;
        TWatcher* Left = RemoveFirstInstalledFirst ? B : A;
        // Removing A means B's old procedure must be patched past it; removing B means the
        // window's procedure must go back to A's.
        delete Gone;
        // The one left now calls the form's own procedure and is the top of the chain.
        EXPECT_EQ(Left->Hook->GetOldWndProc(), Own);
        EXPECT_EQ(ProcOf(H), Left->Hook->GetNewWndProc());
        EXPECT_EQ(SendMessage(H, WM_USER + 1, 0, 0), 42);
        const String L = RemoveFirstInstalledFirst ? "B" : "A";
        EXPECT_EQ(Trace, (std::vector<String>{L + " before", "form", L + " after"}));
        delete Left;
        EXPECT_EQ(ProcOf(H), Own);
    }
}

// Once the newer hook sets Handled, the older hook, the form and every after handler are skipped.
TEST_F(HookTest, HandlingPaintInBeforeMessageKeepsItFromTheFormAndTheAfterMessage) {
    std::vector<String> Trace;
    TForm Form(nullptr);
    int FormPaints = 0;
    Form.SetOnPaint([&](TObject*) { ++FormPaints; });
    TWatcher Older(&Form, "older", &Trace);
    TWatcher Newer(&Form, "newer", &Trace);
    Older.Traced = Newer.Traced = WM_PAINT;
    Newer.Hook->SetBeforeMessage([&](TMessage& M, bool& Handled) {
        if (M.Msg != WM_PAINT) return;
        Trace.push_back("newer before");
        // The handler paints itself and validates the window.
        PAINTSTRUCT PS;
        // Without validating, the update region would stay and Windows would go on sending
        // WM_PAINT.
        BeginPaint(Form.GetHandle(), &PS);
        EndPaint(Form.GetHandle(), &PS);
        Handled = true;
    });
    Form.Show();
    Application->ProcessMessages();
    EXPECT_EQ(Trace, std::vector<String>{"newer before"});
    EXPECT_EQ(FormPaints, 0);
    // Unhandled, the paint reaches the older hook and the form.
    Newer.Hook->SetBeforeMessage(nullptr);
    Trace.clear();
    Form.Invalidate();
    Application->ProcessMessages();
    // After handlers run in the reverse of the before handlers: the older hook, which is nearer
    // the form, comes first.
    EXPECT_EQ(Trace, (std::vector<String>{"older before", "older after", "newer after"}));
    EXPECT_EQ(FormPaints, 1);
}

TEST_F(HookTest, BorderStyleChangeRecreatesTheWindowAndEveryHookComesBack) {
    std::vector<String> Trace;
    TTracedForm Form(nullptr, &Trace);
    Form.Show();
    TWatcher A(&Form, "A", &Trace);
    TWatcher B(&Form, "B", &Trace);
    const HWND Old = Form.GetHandle();
    EXPECT_TRUE(GetWindowLong(Old, GWL_STYLE) & WS_THICKFRAME);

    // A thick frame to a dialog frame needs a new window. Each hook is told once before and once
    // after, follows the new handle, and keeps its place in the chain.
    Form.SetBorderStyle(bsDialog);
    Application->ProcessMessages();
    const HWND New = Form.GetHandle();
    EXPECT_NE(New, Old);
    EXPECT_FALSE(IsWindow(Old));
    EXPECT_FALSE(GetWindowLong(New, GWL_STYLE) & WS_THICKFRAME);
    EXPECT_TRUE(IsWindowVisible(New));
    for (TWatcher* W : {&A, &B}) {
        EXPECT_EQ(W->BeforeReloads, 1);
        EXPECT_EQ(W->Reloads, 1);
        EXPECT_EQ(W->Hook->GetWindow(), New);
    }
    EXPECT_EQ(SendMessage(New, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(Trace, (std::vector<String>{"B before", "A before", "form", "A after", "B after"}));
}

TEST_F(HookTest, QueryEndSessionIsAnsweredWithoutReachingTheForm) {
    std::vector<String> Trace;
    TForm Form(nullptr);
    bool Asked = false;
    Form.SetOnCloseQuery([&](TObject*, bool& CanClose) {
        Asked = true;
        CanClose = false;
    });
    // Without a hook, the message reaches OnCloseQuery, which refuses, so the answer is 0.
    EXPECT_EQ(SendMessage(Form.GetHandle(), WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_TRUE(Asked);
    Asked = false;
    TWatcher W(&Form, "W", &Trace);
    W.Traced = WM_QUERYENDSESSION;
    // With a hook the answer is 1, and neither the form nor the before handler sees the message,
    // even though it is the traced one.
    EXPECT_EQ(SendMessage(Form.GetHandle(), WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_FALSE(Asked);
    EXPECT_TRUE(Trace.empty());
}

TEST_F(HookTest, OneHookOfAComponentCanLeaveWhileItsOthersStay) {
    std::vector<String> Trace;
    TTracedForm Form(nullptr, &Trace);
    const HWND H = Form.GetHandle();
    const WNDPROC Own = ProcOf(H);
    auto* W = new TWatcher(&Form, "W", &Trace);
    TZYNHookClass* Second = HookList->Add(W, &Form, false);  // a second hook of the same one
    Second->SetBeforeMessage([&](TMessage& M, bool&) {
        if (M.Msg == WM_USER + 1) Trace.push_back("second");
    });
    // RemoveHook takes only the hook it is given and returns false once that hook is gone.
    EXPECT_TRUE(HookList->RemoveHook(W->Hook));  // the older one, under the second
    EXPECT_FALSE(HookList->RemoveHook(W->Hook));  // gone already
    // The watcher keeps no pointer to the removed hook.
    W->Hook = nullptr;
    EXPECT_EQ(SendMessage(H, WM_USER + 1, 0, 0), 42);
    // Only the second hook is left, and it has no after handler, so the trace holds only its
    // before entry and the form.
    EXPECT_EQ(Trace, (std::vector<String>{"second", "form"}));
    EXPECT_EQ(ProcOf(H), Second->GetNewWndProc());  // the chain closed up under it
    EXPECT_EQ(Second->GetOldWndProc(), Own);
    delete W;  // takes the rest
    Trace.clear();
    SendMessage(H, WM_USER + 1, 0, 0);
    EXPECT_EQ(Trace, (std::vector<String>{"form"}));
}

TEST_F(HookTest, FreeingAComponentWithFormAndClientHooksRemovesBoth) {
    std::vector<String> Trace;
    TForm Form(nullptr);
    Form.SetFormStyle(fsMDIForm);
    // The form has no window yet: asking for the client hook makes it, client included.
    auto* W = new TWatcher(&Form, "W", &Trace, true);
    const HWND Frame = Form.GetHandle(), Client = Form.GetClientHandle();
    ASSERT_TRUE(Client);
    EXPECT_EQ(W->Hook->GetWindow(), Frame);
    EXPECT_EQ(W->ClientHook->GetWindow(), Client);
    const WNDPROC FrameOwn = W->Hook->GetOldWndProc(), ClientOwn = W->ClientHook->GetOldWndProc();
    // Sent to the client window only, so only the client hook records it.
    SendMessage(Client, WM_USER + 1, 0, 0);
    EXPECT_EQ(Trace, (std::vector<String>{"W client before", "W client after"}));
    delete W;
    EXPECT_EQ(ProcOf(Frame), FrameOwn);
    EXPECT_EQ(ProcOf(Client), ClientOwn);
}

TEST_F(HookTest, AFailingHookLeavesTheChainAndTheWindowKeepsWorking) {
    std::vector<String> Trace;
    TTracedForm Form(nullptr, &Trace);
    TWatcher Good(&Form, "good", &Trace);
    TWatcher Bad(&Form, "bad", &Trace);
    Bad.Hook->SetBeforeMessage([](TMessage& M, bool&) {
        if (M.Msg == WM_USER + 1) throw Exception("hook failed");
    });
    // The throwing hook is taken out of the chain and the test goes on, so SendMessage returns
    // normally.
    SendMessage(Form.GetHandle(), WM_USER + 1, 0, 0);
    EXPECT_FALSE(Bad.Hook->Installed());
    EXPECT_EQ(ProcOf(Form.GetHandle()), Good.Hook->GetNewWndProc());
    Trace.clear();
    EXPECT_EQ(SendMessage(Form.GetHandle(), WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(Trace, (std::vector<String>{"good before", "form", "good after"}));
    // UpdateHooks puts it back, once.
    Bad.Hook->SetBeforeMessage(nullptr);
    // Called twice, but it installs once: the trace holds one "bad after", last, since the bad
    // hook is now the newest.
    Bad.Hook->UpdateHooks();
    Bad.Hook->UpdateHooks();
    Bad.Traced = WM_USER + 1;
    Bad.Hook->SetAfterMessage([&](TMessage&, bool&) { Trace.push_back("bad after"); });
    Trace.clear();
    SendMessage(Form.GetHandle(), WM_USER + 1, 0, 0);
    EXPECT_EQ(Trace, (std::vector<String>{"good before", "form", "good after", "bad after"}));
}

TEST_F(HookTest, DefaultMessageGivesTheDefaultAnswerInsideBeforeMessage) {
    TForm Form(nullptr);
    Form.SetCaption("Ledger");
    std::vector<String> Trace;
    TWatcher W(&Form, "W", &Trace);
    W.Hook->SetBeforeMessage([&](TMessage& M, bool& Handled) {
        if (M.Msg != WM_GETTEXTLENGTH) return;
        W.Hook->DefaultMessage(M);
        // "Ledger" has 6 characters: DefaultMessage puts 6 in Result, this makes it 60, and
        // Handled keeps the window from answering again.
        M.Result *= 10;
        Handled = true;
    });
    EXPECT_EQ(GetWindowTextLength(Form.GetHandle()), 60);
}

TEST_F(HookTest, MessagesFromAWorkerThreadArriveInTheGuiThread) {
    std::vector<String> Trace;
    TTracedForm Form(nullptr, &Trace);
    TWatcher W(&Form, "W", &Trace);
    DWORD SeenOn = 0;
    W.Hook->SetBeforeMessage([&](TMessage& M, bool&) {
        if (M.Msg == WM_USER + 1) SeenOn = GetCurrentThreadId();
    });
    const HWND H = Form.GetHandle();
    // -1 marks "no answer yet"; the form answers 42.
    std::atomic<LRESULT> Answer{-1};
    std::thread Worker([&] {
        PostMessage(H, WM_USER + 2, 0, 0);
        // A SendMessage from another thread is delivered while the GUI thread takes messages in
        // HandleMessage, so the hook runs on the GUI thread.
        Answer = SendMessage(H, WM_USER + 1, 0, 0);
        // Wakes the GUI thread's wait once the answer is in.
        PostMessage(H, WM_NULL, 0, 0);
    });
    while (Answer == -1) Application->HandleMessage();
    Worker.join();
    EXPECT_EQ(Answer.load(), 42);
    EXPECT_EQ(SeenOn, GetCurrentThreadId());
    // The before handler was replaced and records nothing, so only the form and the after handler
    // appear.
    EXPECT_EQ(Trace, (std::vector<String>{"form", "W after"}));
}

TEST_F(HookTest, ConstructionChecksTheControlClass) {
    TDataModule Module(nullptr);
    auto* C = new TComponent(&Module);
    // A data module is not a control, so Add refuses it.
    EXPECT_THROW(HookList->Add(C, &Module, false), EInvalidCast);
    // A hook without a control is kept but not installed.
    TZYNHookClass* Idle = HookList->Add(C, nullptr, false);
    EXPECT_FALSE(Idle->Installed());
    // The idle hook is still in the list and must be removed, or TearDown's count fails.
    HookList->Remove(C);
}

TEST_F(HookTest, TheListsUtilityWindowAnswersEndSessionAndIgnoresStrangers) {
    ASSERT_TRUE(IsWindow(HookList->GetHandle()));
    // The list's own window agrees to end the session.
    EXPECT_EQ(SendMessage(HookList->GetHandle(), WM_QUERYENDSESSION, 0, 0), 1);
    // A reload naming no hook of the list does nothing.
    int Dummy = 0;
    EXPECT_EQ(
        SendMessage(HookList->GetHandle(), ZYN_RELOADHOOK, 0, reinterpret_cast<LPARAM>(&Dummy)), 0);
}

// The hook belongs to a component owned elsewhere, so freeing the form does not free the hook. The
// hook still sees WM_DESTROY and then lets go of the form.
TEST_F(HookTest, FormDestroyedBeforeItsWatcherLeavesNothingBehind) {
    std::vector<String> Trace;
    auto* Form = new TForm(nullptr);
    Form->Show();
    auto* Outside = new TDataModule(nullptr);
    // A watcher owned elsewhere, hooking the form: the form goes first.
    auto* W = new TComponent(Outside);
    TZYNHookClass* H = HookList->Add(W, Form, false);
    const HWND Handle = Form->GetHandle();
    H->SetBeforeMessage([&](TMessage& M, bool&) {
        if (M.Msg == WM_DESTROY) Trace.push_back("destroy seen");
    });
    delete Form;
    EXPECT_FALSE(IsWindow(Handle));
    EXPECT_EQ(Trace, std::vector<String>{"destroy seen"});
    // The hook forgot the freed form; using it again touches nothing.
    EXPECT_EQ(H->GetControl(), nullptr);
    H->UpdateHooks();
    H->ReloadHook();
    EXPECT_FALSE(H->Installed());
    Application->ProcessMessages();
    // Removed before the module is freed, so the count at TearDown matches.
    HookList->Remove(W);
    delete Outside;
}

// ---------------------------------------------------------------------------------------------
// The owner check against the class library's real owners

namespace {

// Asks for a form, which is stricter than TWatcher's TWinControl.
class TNeedsForm : public TZYNSystemComponent {
public:
    explicit TNeedsForm(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
        ZYNCheckOwner<TCustomForm>(this, AOwner);
    }
};

}  // namespace

TEST_F(HookTest, OwnerCheckAcceptsWindowedControlsAndRefusesADataModule) {
    std::vector<String> Trace;
    TForm Form(nullptr);
    auto* Panel = new TWinControl(&Form);
    Panel->SetParent(&Form);
    // These components belong to Form or Panel and are freed along with them.
    EXPECT_NO_THROW(new TWatcher(&Form, "on form", &Trace));
    EXPECT_NO_THROW(new TWatcher(Panel, "on control", &Trace));
    EXPECT_NO_THROW(new TNeedsForm(&Form));

    TDataModule Module(nullptr);
    const Integer Hooks = HookList->GetCount();
    try {
        new TWatcher(&Module, "x", &Trace);
        FAIL() << "no error";
    } catch (const EZYNOwnerFormNeeded& E) {
        // The message names the class that failed the check.
        EXPECT_STREQ(E.what(), "TWatcher needs to reside on a TWinControl descendant.");
    }
    // The owner check throws before any hook is added, and the module is left holding no
    // component.
    EXPECT_EQ(Module.GetComponentCount(), 0);
    EXPECT_EQ(HookList->GetCount(), Hooks);
    // A plain windowed control is not a form.
    EXPECT_THROW(new TNeedsForm(Panel), EZYNOwnerFormNeeded);
}
