#include "system/zynthookclass.h"

#include "platform/classes/wndmethods.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"

TZYNHookList* HookList = nullptr;

namespace {

bool IsDestroying(const TComponent* C) {
    return C->GetComponentState().Contains(csDestroying);
}

bool ApplicationClosing() {
    return !Application || IsDestroying(Application);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TZYNHookClass

TZYNHookClass::TZYNHookClass(TComponent* AComponent, TComponent* AControl, bool UseClient) {
    FControl = dynamic_cast<TWinControl*>(AControl);
    if (AControl && !FControl) throw EInvalidCast(SInvalidCast);
    FComponent = AComponent;
    if (AComponent && AComponent->GetComponentState().Contains(csDesigning) && FControl)
        FControl->Update();
    FUseClient = UseClient;
    DefineHooks();
    HookWin();
}

TZYNHookClass::~TZYNHookClass() {
    FOnReloadHook = nullptr;
    FBeforeReload = nullptr;
    FBeforeMessage = nullptr;
    FAfterMessage = nullptr;
    UnhookWin();
    FControl = nullptr;
    FComponent = nullptr;
}

void TZYNHookClass::DefineHooks() {
    if (!FControl) {
        FWindow = nullptr;
        return;
    }
    if (FUseClient) {
        if (auto* Form = dynamic_cast<TCustomForm*>(FControl)) {
            // The MDI client exists only with the form's window: make it first, so that a
            // hook asked for before the form was shown still lands on the client.
            Form->HandleNeeded();
            if (HWND Client = Form->GetClientHandle()) {
                FWindow = Client;
                return;
            }
        }
    }
    FWindow = FControl->GetHandle();
}

void TZYNHookClass::HookWin() {
    if (!FControl || !FWindow || !FComponent) return;
    // Installed already: a second installation would put the hook into the chain twice.
    if (FNewWndProc) return;
    // Nothing is hooked while the application goes away: no window outlives it.
    if (ApplicationClosing()) return;
    DefineHooks();
    FNewWndProc = MakeObjectInstance([this](TMessage& Msg) { Hooked(Msg); });
    FOldWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLong(FWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FNewWndProc)));
}

void TZYNHookClass::UnhookWin() {
    if (!FNewWndProc || !FWindow || !Application) return;
    bool Found = false;
    for (Integer I = 0; HookList && I < HookList->GetCount(); ++I) {
        TZYNHookClass* Other = HookList->GetHook(I);
        if (Other != this && Other->FWindow == FWindow && Other->FOldWndProc == FNewWndProc) {
            Other->FOldWndProc = FOldWndProc;
            Found = true;
        }
    }
    if (!Found) SetWindowLong(FWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FOldWndProc));
    FreeObjectInstance(FNewWndProc);
    FNewWndProc = nullptr;
}

void TZYNHookClass::UpdateHooks() {
    UnhookWin();
    DefineHooks();
    HookWin();
}

void TZYNHookClass::ReloadHook() {
    if (!FComponent || IsDestroying(FComponent)) return;
    if (FBeforeReload) FBeforeReload(this);
    DefineHooks();
    HookWin();
    if (FOnReloadHook) FOnReloadHook(this);
}

void TZYNHookClass::Hooked(TMessage& Msg) {
    if (Msg.Msg == WM_QUERYENDSESSION) {
        Msg.Result = 1;
        return;
    }
    try {
        if (!FControl || !FComponent) {
            UnhookWin();
            return;
        }
        if (Msg.Msg == WM_DESTROY && !IsDestroying(FControl)) {
            // The class library is re-creating the window: step out now and come back once
            // the new window exists.
            Msg.Result = CallWindowProc(FOldWndProc, FWindow, Msg.Msg, Msg.WParam, Msg.LParam);
            UnhookWin();
            DefineHooks();
            if (!(Application && IsDestroying(Application)) && HookList)
                PostMessage(HookList->GetHandle(), ZYN_RELOADHOOK, 0,
                            reinterpret_cast<LPARAM>(this));
            return;
        }
        bool Handled = false;
        if (FBeforeMessage) FBeforeMessage(Msg, Handled);
        if (Handled) return;
        Msg.Result = CallWindowProc(FOldWndProc, FWindow, Msg.Msg, Msg.WParam, Msg.LParam);
        if (FAfterMessage) FAfterMessage(Msg, Handled);
        // The control's window has gone for good: forget the control, so that a component
        // that outlives it never reaches it again.
        if (Msg.Msg == WM_NCDESTROY && FControl && IsDestroying(FControl)) FControl = nullptr;
    } catch (...) {
        // A failing hook steps out of the chain; the window goes on without it.
        UnhookWin();
    }
}

void TZYNHookClass::DefaultMessage(TMessage& Msg) {
    try {
        Msg.Result = CallWindowProc(FOldWndProc, FWindow, Msg.Msg, Msg.WParam, Msg.LParam);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// TZYNHookList

TZYNHookList::TZYNHookList() {
    FHandle = AllocateHWnd([this](TMessage& Msg) { WndProc(Msg); });
}

TZYNHookList::~TZYNHookList() {
    while (GetCount() > 0) {
        TZYNHookClass* Last = GetHook(GetCount() - 1);
        delete Last;
        Delete(GetCount() - 1);
    }
    DeallocateHWnd(FHandle);
}

TZYNHookClass* TZYNHookList::Add(TComponent* AComponent, TComponent* AControl, bool UseClient) {
    auto* Hook = new TZYNHookClass(AComponent, AControl, UseClient);
    TList::Add(Hook);
    return Hook;
}

void TZYNHookList::Remove(TComponent* AComponent) {
    for (;;) {
        Integer Index = -1;
        for (Integer I = GetCount() - 1; I >= 0; --I)
            if (GetHook(I)->FComponent == AComponent) {
                Index = I;
                break;
            }
        if (Index < 0) return;
        RemoveAt(Index);
    }
}

bool TZYNHookList::RemoveHook(TZYNHookClass* Hook) {
    const Integer Index = IndexOf(Hook);
    if (Index < 0) return false;
    RemoveAt(Index);
    return true;
}

void TZYNHookList::RemoveAt(Integer Index) {
    TZYNHookClass* Hook = GetHook(Index);
    Hook->UnhookWin();
    Delete(Index);
    delete Hook;
}

void TZYNHookList::WndProc(TMessage& Msg) {
    if (Msg.Msg == WM_QUERYENDSESSION) {
        Msg.Result = 1;
        return;
    }
    Msg.Result = 0;
    if (Msg.Msg != ZYN_RELOADHOOK) return;
    try {
        for (Integer I = 0; I < GetCount(); ++I) {
            TZYNHookClass* Hook = GetHook(I);
            if (reinterpret_cast<LPARAM>(Hook) != Msg.LParam) continue;
            // A hook whose control is gone has nothing to come back to.
            if (!Hook->FControl) continue;
            if (Hook->FControl->GetHandle())
                Hook->ReloadHook();
            else
                PostMessage(FHandle, ZYN_RELOADHOOK, 0, Msg.LParam);
        }
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Unit start-up and shut-down

namespace {

struct TUnit {
    TUnit() {
        if (!HookList) HookList = new TZYNHookList;
    }
    ~TUnit() {
        if (!HookList) return;
        // Last to first, each leaving the chain of its window intact.
        while (HookList->GetCount() > 0) {
            const Integer Last = HookList->GetCount() - 1;
            TZYNHookClass* Hook = HookList->GetHook(Last);
            delete Hook;
            HookList->Delete(Last);
        }
        delete HookList;
        HookList = nullptr;
    }
} Unit;

}  // namespace
