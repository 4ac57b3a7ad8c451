/*
 * Creates the process's application and screen objects at static start-up and runs the GUI
 * thread's message loop. The application owns a hidden popup window whose window procedure is
 * switched to a thunk calling WndProc. That window also receives the WM_NULL posts that worker
 * threads' Synchronize calls use to wake the loop. Run shows the main form as the starter asked,
 * then repeats HandleMessage until a WM_QUIT sets FTerminated. Each message goes first to
 * OnMessage, then to the target form's key preview, and only then to TranslateMessage and
 * DispatchMessage. Exceptions raised while handling messages go to HandleException, which reports
 * them through OnException or ShowException. TScreen keeps plain lists of forms and data modules
 * that those objects add and remove themselves from.
 */
#include "platform/vcl/application.h"

#include <algorithm>
#include <iostream>

#include "platform/classes/thread.h"
#include "platform/classes/wndmethods.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/datamodule.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/help.h"
#include "platform/win32/process.h"
#include "platform/win32/present.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

const char* const AppWindowClass = "TApplication";

// The class library's unit start-up and shut-down: the screen and the application object live
// as long as the library is loaded.
struct TUnit {
    // The screen is made before the application and freed after it, and each global is reset to
    // nullptr once its object is gone.
    TUnit() {
        Screen = new TScreen(nullptr);
        Application = new TApplication(nullptr);
    }
    ~TUnit() {
        delete Application;
        Application = nullptr;
        delete Screen;
        Screen = nullptr;
    }
} Unit;

// The thunk that now serves as the application window's procedure. It is kept so the destructor
// can free it.
WNDPROC AppInstance = nullptr;

}  // namespace

// The window is created at the centre of the screen with zero size and a title from the program's
// file name without its extension, so "C:\apps\editor.exe" gives "editor". Until SetWindowLong
// replaces the procedure, messages sent during CreateWindowEx reach DefWindowProc.
TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), FIcon(std::make_unique<TIcon>()) {
    WNDCLASS C{};
    C.lpfnWndProc = WndProcOf(DefWindowProc);
    C.lpszClassName = AppWindowClass;
    RegisterClass(&C);
    const String Title = ChangeFileExt(ExtractFileName(ParamStr(0)), "");
    const int X = GetSystemMetrics(SM_CXSCREEN) / 2, Y = GetSystemMetrics(SM_CYSCREEN) / 2;
    FHandle = CreateWindowEx(0, AppWindowClass, Title.c_str(),
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                             X, Y, 0, 0, nullptr, nullptr, nullptr, nullptr);
    AppInstance = MakeObjectInstance([this](TMessage& M) {
        // Exceptions are caught here, so none escapes through the system's window-procedure call
        // into the caller's stack.
        try {
            WndProc(M);
        } catch (...) {
            HandleException(this);
        }
    });
    SetWindowLong(FHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(AppInstance));
    // A Synchronize call from a worker wakes a loop waiting in GetMessage or WaitMessage.
    WakeMainThread = [Handle = FHandle] { PostMessage(Handle, WM_NULL, 0, 0); };
}

TApplication::~TApplication() {
    // Order matters: the main form pointer is cleared before the owned components are freed, and
    // WakeMainThread is cleared before the window goes, so a later Synchronize no longer posts to
    // a destroyed handle.
    Destroying();
    FMainForm = nullptr;
    DestroyComponents();
    WakeMainThread = nullptr;
    if (FHintWindow) DestroyWindow(FHintWindow);
    if (FHandle) DestroyWindow(FHandle);
    FHandle = nullptr;
    if (AppInstance) FreeObjectInstance(AppInstance);
    AppInstance = nullptr;
}

void TApplication::SetIcon(TIcon* Value) { FIcon->Assign(Value); }

String TApplication::GetTitle() const {
    char Buffer[1024];
    // Titles longer than 1023 characters come back truncated.
    GetWindowText(FHandle, Buffer, sizeof Buffer);
    return Buffer;
}

void TApplication::SetTitle(const String& Value) {
    SetWindowText(FHandle, Value.c_str());
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The main form and the hint control are forgotten when they are freed, so neither pointer is
    // left dangling.
    if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
    if (Operation == opRemove && AComponent == reinterpret_cast<TComponent*>(FHintControl))
        CancelHint();
}

void TApplication::WndProc(TMessage& Message) {
    auto Default = [&] {
        Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
    };
    switch (Message.Msg) {
        case WM_SYSCOMMAND:
            // The low four bits of SC_* commands are used by the system, so they are masked off
            // before comparing.
            switch (Message.WParam & 0xFFF0) {
                case SC_MINIMIZE:
                    Minimize();
                    return;
                case SC_RESTORE:
                    Restore();
                    return;
                default:
                    Default();
                    return;
            }
        case WM_CLOSE:
            // Closing the application window closes the main form instead of destroying the hidden
            // window.
            if (FMainForm) FMainForm->Close();
            return;
        case WM_ACTIVATEAPP:
            // The default handling runs first, then FActive follows WParam and fires the matching
            // event.
            Default();
            FActive = Message.WParam != 0;
            if (FActive && FOnActivate) FOnActivate(this);
            if (!FActive && FOnDeactivate) FOnDeactivate(this);
            return;
        case WM_NULL:
            // The wake-up posted by WakeMainThread; it runs the queued Synchronize calls.
            CheckSynchronize();
            return;
        case WM_TIMER:
            if (!HintTimer(Message.WParam)) Default();
            return;
        case WM_QUERYENDSESSION:
            // Always lets the session end.
            Message.Result = 1;
            return;
        default:
            Default();
            return;
    }
}

bool TApplication::ProcessMessage(MSG& Msg) {
    // Returns false only when the queue is empty. WM_QUIT counts as handled and only sets
    // FTerminated, so the loop in Run stops after it.
    if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    bool Handled = false;
    if (FOnMessage) FOnMessage(Msg, Handled);
    if (!Handled) Handled = IsKeyMsg(Msg);
    if (!Handled) {
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
    }
    return true;
}

bool TApplication::IsKeyMsg(MSG& Msg) {
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN) return false;
    // Only WM_KEYDOWN cancels the hint, so Alt combinations leave it up.
    if (Msg.message == WM_KEYDOWN) CancelHint();
    if (!Msg.hwnd || !Screen) return false;
    // The key goes to the form whose window is the top-level ancestor of the focused window. Keys
    // for windows that are not forms pass on untouched.
    const HWND Root = GetAncestor(Msg.hwnd, GA_ROOT);
    for (Integer I = 0; I < Screen->GetFormCount(); ++I) {
        TCustomForm* Form = Screen->GetForm(I);
        if (Form->HandleAllocated() && Form->GetHandle() == Root) return Form->ZynPreviewKey(Msg);
    }
    return false;
}

void TApplication::ProcessMessages() {
    // Queued Synchronize calls run even when no message is waiting.
    CheckSynchronize();
    MSG Msg;
    while (ProcessMessage(Msg)) {
    }
}

void TApplication::Idle() {
    // Done stays true unless OnIdle clears it. If it is cleared, WaitMessage is skipped and the
    // next HandleMessage comes round at once.
    bool Done = true;
    if (FOnIdle) FOnIdle(this, Done);
    CheckSynchronize();
    if (Done) WaitMessage();
}

void TApplication::HandleMessage() {
    MSG Msg;
    if (!ProcessMessage(Msg)) Idle();
}

void TApplication::Present() {
    String Error;
    // The reason reported by ZynPresent becomes the exception's message.
    if (!ZynPresent(&Error)) throw Exception(Error);
}

void TApplication::Run() {
    // Asked to show itself and unable to: the reason is reported and the program does not run
    // on unseen.
    if (ZynPresentRequested() && !ZynPresenting()) {
        try {
            Present();
        } catch (...) {
            HandleException(this);
            return;
        }
    }
    if (FMainForm && FShowMainForm) {
        // The show command of whoever started the program decides how the main form first
        // appears.
        STARTUPINFOA Startup{};
        GetStartupInfoA(&Startup);
        // -1 stands for no show command from the starter, which matches no case below, so the form
        // is simply shown.
        const int Show = (Startup.dwFlags & STARTF_USESHOWWINDOW) ? Startup.wShowWindow : -1;
        if (Show == SW_SHOWMINIMIZED || Show == SW_MINIMIZE || Show == SW_SHOWMINNOACTIVE ||
            Show == SW_FORCEMINIMIZE)
            FMainForm->SetWindowState(wsMinimized);
        else if (Show == SW_SHOWMAXIMIZED)
            FMainForm->SetWindowState(wsMaximized);
        // Started hidden, the form waits until the program shows it.
        if (Show == SW_HIDE) {
        } else if (FMainForm->GetWindowState() == wsMinimized)
            Minimize();
        else
            FMainForm->Show();
    }
    // Each message is handled in its own try block, so an exception ends only that message and the
    // loop goes on.
    do {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    } while (!FTerminated);
}

void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr Current = std::current_exception();
    // Outside a catch block there is no current exception, and the call does nothing.
    if (!Current) return;
    // Ends any mouse capture so a drag in progress does not stay stuck after the error.
    if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
    auto Report = [&](Exception* E) {
        if (FOnException)
            FOnException(Sender, E);
        else
            ShowException(E);
    };
    // EAbort is tested first and dropped without a report. Standard exceptions are wrapped with
    // their what() text, and anything else gets a generic message.
    try {
        std::rethrow_exception(Current);
    } catch (EAbort&) {
    } catch (Exception& E) {
        Report(&E);
    } catch (std::exception& E) {
        Exception Wrapped(E.what());
        Report(&Wrapped);
    } catch (...) {
        Exception Wrapped("Unknown exception");
        Report(&Wrapped);
    }
}

void TApplication::ShowException(Exception* E) {
    String Msg = E->GetMessage();
    // Adds a full stop when the last character sorts after '.', so "Disk full" becomes "Disk
    // full.", while text ending in '.' or '!' is left as it is.
    if (!Msg.empty() && Msg.back() > '.') Msg += '.';
    FShownExceptions.push_back(Msg);
    std::cerr << GetTitle() << ": " << Msg << "\n";
}

void TApplication::Terminate() {
    // Only posts WM_QUIT. The loop stops when ProcessMessage takes that message off the queue.
    PostQuitMessage(0);
}

void TApplication::Minimize() {
    // Returns at once when already minimised, so OnMinimize fires once per minimise.
    if (IsIconic(FHandle)) return;
    SetActiveWindow(FHandle);
    ShowWindow(FHandle, SW_MINIMIZE);
    if (FOnMinimize) FOnMinimize(this);
}

void TApplication::Restore() {
    if (!IsIconic(FHandle)) return;
    ShowWindow(FHandle, SW_RESTORE);
    // The application window stands for the minimised application only; restored, it hides
    // again and the forms it hid come back.
    ShowWindow(FHandle, SW_HIDE);
    if (FMainForm && FMainForm->GetWindowState() == wsMinimized && !FMainForm->GetVisible()) {
        FMainForm->SetWindowState(wsNormal);
        FMainForm->Show();
    }
    // Hands activation back to the last active owned window, when it is visible and is not the
    // application window itself.
    const HWND Top = GetLastActivePopup(FHandle);
    if (Top && Top != FHandle && IsWindowVisible(Top)) SetActiveWindow(Top);
    if (FOnRestore) FOnRestore(this);
}

void TApplication::BringToFront() {
    if (!FHandle) return;
    const HWND Top = GetLastActivePopup(FHandle);
    // Only a visible, enabled owned window is brought forward, never the hidden application
    // window.
    if (Top && Top != FHandle && IsWindowVisible(Top) && IsWindowEnabled(Top))
        SetForegroundWindow(Top);
}

String TApplication::GetExeName() const {
    return ParamStr(0);
}

bool TApplication::HelpCommand(Integer Command, Integer Data) {
    // OnHelp may answer itself and keep the viewer out (CallHelp = false); otherwise the help
    // file's viewer is asked.
    bool CallHelp = true;
    // When WinHelp is called, its answer replaces the result OnHelp gave.
    bool Result = FOnHelp ? FOnHelp(static_cast<Word>(Command), Data, CallHelp) : false;
    if (CallHelp && !FHelpFile.empty())
        Result = WinHelp(FHandle, FHelpFile.c_str(), static_cast<UINT>(Command),
                         static_cast<uintptr_t>(Data)) != FALSE;
    return Result;
}

bool TApplication::HelpContext(Integer Context) { return HelpCommand(HELP_CONTEXT, Context); }

void TApplication::SetHint(const String& Value) {
    // Setting the same text again does not fire OnHint.
    if (FHint == Value) return;
    FHint = Value;
    if (FOnHint) FOnHint(this);
}

// ---------------------------------------------------------------------------------------------
// TScreen

TCustomForm* TScreen::GetForm(Integer Index) const {
    // Indexes outside 0..count-1 raise EListError instead of reading past the vector.
    if (Index < 0 || Index >= GetFormCount()) throw EListError(Format(SListIndexError, {Index}));
    return FForms[static_cast<size_t>(Index)];
}

TDataModule* TScreen::GetDataModule(Integer Index) const {
    if (Index < 0 || Index >= GetDataModuleCount())
        throw EListError(Format(SListIndexError, {Index}));
    return FDataModules[static_cast<size_t>(Index)];
}

TCustomForm* TScreen::GetActiveForm() const {
    const HWND Active = GetActiveWindow();
    // A linear search for the form whose handle is the active window. Forms without a handle are
    // skipped, so none is created here.
    for (TCustomForm* F : FForms)
        if (F->HandleAllocated() && F->GetHandle() == Active) return F;
    return nullptr;
}

void TScreen::AddForm(TCustomForm* Form) {
    // There is no duplicate check; RemoveForm erases every copy of the pointer.
    FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
}

void TScreen::AddDataModule(TDataModule* Module) {
    FDataModules.push_back(Module);
}

void TScreen::RemoveDataModule(TDataModule* Module) {
    FDataModules.erase(std::remove(FDataModules.begin(), FDataModules.end(), Module),
                       FDataModules.end());
}
