/*
 * Exercises the global Application object's message loop, exception routing, termination and title
 * through a shared window fixture. TSyncThread is a worker that, after a short sleep, hands a
 * lambda to Synchronize so the test can see which thread ran it. TRecorder owns a hidden window
 * whose procedure logs the user-range messages it receives. Each test posts messages or throws
 * exceptions, then drives ProcessMessages, HandleMessage, HandleException or Run. It then checks
 * what the recorder, the OnException handler or the ZynShownExceptions list saw.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/classes/thread.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/files.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "tests/windowfixture.h"

namespace {

using ApplicationTest = TWindowTest;

class TSyncThread : public TThread {
public:
    // Nothing in this file starts the thread later, so passing false must let Execute run at once;
    // the test's HandleMessage loop depends on that.
    TSyncThread() : TThread(false) {}
    // Stays zero until the synchronized lambda stores the id of the thread that ran it; atomic
    // because the test thread polls it while another thread may write it.
    std::atomic<DWORD> RanOn{0};

protected:
    void Execute() override {
        // The pause lets the test reach its HandleMessage loop first, so Synchronize has to wake a
        // loop that is already waiting.
        Sleep(20);
        Synchronize([this] { RanOn = GetCurrentThreadId(); });
    }
};

// A window whose procedure records the messages posted to it.
struct TRecorder {
    HWND Handle = nullptr;
    std::vector<UINT> Seen;
    WNDPROC Proc = nullptr;

    TRecorder() {
        Handle = AllocateHWnd([this](TMessage& M) {
            // Only messages at WM_USER or above are logged, so the system messages a new window
            // gets don't disturb the expected lists; every message still goes on to DefWindowProc.
            if (M.Msg >= WM_USER) Seen.push_back(M.Msg);
            M.Result = DefWindowProc(Handle, M.Msg, M.WParam, M.LParam);
        });
    }
    // Releases the window from AllocateHWnd, whose procedure captures this recorder.
    ~TRecorder() { DeallocateHWnd(Handle); }
};

}  // namespace

TEST_F(ApplicationTest, ProcessMessagesRunsPostedMessagesAndSynchronizeCalls) {
    TRecorder R;
    PostMessage(R.Handle, WM_USER + 1, 0, 0);
    PostMessage(R.Handle, WM_USER + 2, 0, 0);
    // Both posted messages are dispatched, in posting order, before ProcessMessages returns.
    Application->ProcessMessages();
    EXPECT_EQ(R.Seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));

    // A worker's Synchronize wakes the loop waiting in HandleMessage and runs in this thread.
    std::unique_ptr<TSyncThread> T(new TSyncThread);
    while (!T->RanOn) Application->HandleMessage();
    // RanOn equals this thread's id, so the lambda ran on the test thread rather than on the
    // worker.
    EXPECT_EQ(T->RanOn.load(), GetCurrentThreadId());
    // The worker is joined before unique_ptr deletes it.
    T->WaitFor();
}

TEST_F(ApplicationTest, HandleExceptionGoesToOnExceptionOrIsShown) {
    TObject Sender;
    TObject* SeenSender = nullptr;
    String SeenMessage;
    Application->SetOnException([&](TObject* S, Exception* E) {
        SeenSender = S;
        SeenMessage = E->GetMessage();
    });
    try {
        throw EConvertError("bad value");
    } catch (...) {
        // Called inside the catch block, where the exception in flight can still be reached.
        Application->HandleException(&Sender);
    }
    EXPECT_EQ(SeenSender, &Sender);
    EXPECT_EQ(SeenMessage, "bad value");

    // With no OnException handler, exceptions are shown instead, and the list that
    // ZynShownExceptions reads starts empty.
    Application->SetOnException(nullptr);
    Application->ZynClearShownExceptions();
    for (auto Raise : std::vector<std::function<void()>>{
             [] { throw Exception("Disk full"); }, [] { throw EAbort("quiet"); },
             [] { throw std::runtime_error("plain"); }}) {
        try {
            Raise();
        } catch (...) {
            Application->HandleException(&Sender);
        }
    }
    // EAbort is silent; a message gets its closing full stop.
    EXPECT_EQ(Application->ZynShownExceptions(), (std::vector<String>{"Disk full.", "plain."}));
    // Outside a catch block there is nothing to report.
    Application->HandleException(&Sender);
    // The count stays at 2 from the loop above.
    EXPECT_EQ(Application->ZynShownExceptions().size(), 2u);
}

TEST_F(ApplicationTest, ExceptionInAWindowProcedureReachesHandleException) {
    String Seen;
    Application->SetOnException([&](TObject*, Exception* E) { Seen = E->GetMessage(); });
    TForm Form(nullptr);
    // Throwing from OnPaint makes the exception escape while the form's paint message is being
    // dispatched.
    Form.SetOnPaint([](TObject*) { throw Exception("paint failed"); });
    Form.Show();
    Application->ProcessMessages();
    EXPECT_EQ(Seen, "paint failed");
    // The failed paint does not repeat for ever.
    Seen.clear();
    Application->ProcessMessages();
    EXPECT_EQ(Seen, "");
    Application->SetOnException(nullptr);
}

TEST_F(ApplicationTest, TerminateEndsRunAfterTheQueuedMessages) {
    TRecorder R;
    PostMessage(R.Handle, WM_USER + 5, 0, 0);
    // Terminate only asks for the end; the flag stays false until Run acts on it.
    Application->Terminate();
    EXPECT_FALSE(Application->GetTerminated());
    Application->Run();
    EXPECT_TRUE(Application->GetTerminated());
    // The message posted before Terminate was still delivered by Run.
    EXPECT_EQ(R.Seen, (std::vector<UINT>{WM_USER + 5}));
}

TEST_F(ApplicationTest, TitleIsTheApplicationWindowText) {
    // By default the title is the executable's file name without its extension, so a program at
    // /x/tests.bin gives tests.
    EXPECT_EQ(Application->GetTitle(), ChangeFileExt(ExtractFileName(ParamStr(0)), ""));
    Application->SetTitle("Accounts");
    char Text[64];
    // Reads the text back through Win32, so SetTitle must reach the application window itself.
    GetWindowText(Application->GetHandle(), Text, sizeof Text);
    EXPECT_STREQ(Text, "Accounts");
    EXPECT_EQ(Application->GetExeName(), ParamStr(0));
    EXPECT_TRUE(FileExists(Application->GetExeName()));
    // An index past the last argument gives an empty string.
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
}
