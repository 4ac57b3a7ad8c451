/*
 * Keeps a process-wide map from window to drop target, guarded by a mutex, and runs the modal
 * drag. DoDragDrop captures the mouse with a hidden tracker window and fills a TDrag. RunDrag then
 * repeats a cycle: ask the source whether to go on, wait through ZynModalWait, take one message,
 * and call Track when input changed or OverInterval passed. Track finds the target through Locate
 * and TargetOf and holds one reference to it, which Leave or DropHere releases.
 */
#include "platform/win32/dragdrop.h"

#include <map>
#include <mutex>

#include "platform/win32/clock.h"
#include "platform/win32/kernel.h"
#include "platform/win32/modal.h"

const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// Each entry owns one reference to its target. RegisterDragDrop adds it, and RevokeDragDrop
// releases it, or TargetOf does once the window is gone.
struct TTargets {
    std::mutex Lock;
    std::map<HWND, IDropTarget*> Map;
};
TTargets& Targets() {
    static auto* T = new TTargets;
    return *T;
}

// The registered target of a window; a target whose window is gone is let go.
IDropTarget* TargetOf(HWND H) {
    // Release runs after the lock is dropped, so a Release that calls back into RegisterDragDrop
    // or RevokeDragDrop does not lock the mutex twice. Found gets no reference of its own.
    IDropTarget* Gone = nullptr;
    IDropTarget* Found = nullptr;
    {
        std::lock_guard<std::mutex> G(Targets().Lock);
        auto It = Targets().Map.find(H);
        if (It == Targets().Map.end()) return nullptr;
        if (IsWindow(H)) {
            Found = It->second;
        } else {
            Gone = It->second;
            Targets().Map.erase(It);
        }
    }
    if (Gone) Gone->Release();
    return Found;
}

const DWORD Buttons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
// How often the target under a pointer that stands still is asked again (it may scroll).
const uint64_t OverInterval = 50;

LRESULT TrackerProc(HWND H, UINT M, WPARAM W, LPARAM L) {
    return DefWindowProc(H, M, W, L);
}

HWND MakeTracker() {
    static const bool Registered = [] {
        WNDCLASS C{};
        C.lpfnWndProc = WndProcOf(TrackerProc);
        C.lpszClassName = "ZynDragTracker";
        return RegisterClass(&C) != 0;
    }();
    (void)Registered;
    return CreateWindowEx(0, "ZynDragTracker", "Drag", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          nullptr, nullptr);
}

// One drag: where it is, the target there and what a drop there would do.
struct TDrag {
    IDataObject* Data;
    IDropSource* Source;
    DWORD Allowed;
    POINT Pt{0, 0};
    DWORD Keys = 0;
    bool Escape = false;
    HWND Window = nullptr;          // the registered window under the pointer
    IDropTarget* Target = nullptr;  // its target (a reference), or none
    DWORD Effect = DROPEFFECT_NONE;

    POINTL At() const { return POINTL{Pt.x, Pt.y}; }
};

// The nearest registered window under the point, and its target.
void Locate(POINT Pt, HWND& Window, IDropTarget*& Target) {
    // Walks up through parents from the window under the point. A registered window is taken
    // before its style is checked, so a top-level window can itself be the target, but the walk
    // stops at the first window without WS_CHILD.
    Window = nullptr;
    Target = nullptr;
    for (HWND H = WindowFromPoint(Pt); H; H = GetParent(H)) {
        if (IDropTarget* T = TargetOf(H)) {
            Window = H;
            Target = T;
            return;
        }
        if (!(GetWindowLong(H, GWL_STYLE) & WS_CHILD)) return;
    }
}

void Leave(TDrag& D) {
    if (D.Target) {
        D.Target->DragLeave();
        D.Target->Release();
    }
    D.Target = nullptr;
    D.Window = nullptr;
    D.Effect = DROPEFFECT_NONE;
}

// The pointer moved, a key changed or time passed: leave the old target for a new one or ask
// the same one again, and tell the source.
void Track(TDrag& D) {
    HWND Window;
    IDropTarget* Target;
    Locate(D.Pt, Window, Target);
    // Effect starts as Allowed, the in-value DragEnter and DragOver expect. A new window, or a new
    // target on the same window, gets DragEnter only after the old target's DragLeave.
    DWORD Effect = D.Allowed;
    if (Window != D.Window || Target != D.Target) {
        Leave(D);
        D.Window = Window;
        if (Target) {
            Target->AddRef();
            D.Target = Target;
            if (FAILED(Target->DragEnter(D.Data, D.Keys, D.At(), &Effect))) Effect = DROPEFFECT_NONE;
        }
    } else if (D.Target && FAILED(D.Target->DragOver(D.Keys, D.At(), &Effect))) {
        Effect = DROPEFFECT_NONE;
    }
    if (!D.Target) Effect = DROPEFFECT_NONE;
    // The target cannot widen the effect. With Allowed COPY|MOVE (3) and a reply of COPY|LINK (5),
    // 5 & (3 | DROPEFFECT_SCROLL) is 1, a copy. GiveFeedback's result is ignored.
    D.Effect = Effect & (D.Allowed | DROPEFFECT_SCROLL);
    D.Source->GiveFeedback(D.Effect);
}

// The drop where the pointer is; the effect it had.
DWORD DropHere(TDrag& D) {
    // A scroll-only or empty effect is no drop, so the target gets DragLeave rather than Drop.
    // Otherwise D.Target is set, because Track clears the effect when there is no target.
    if ((D.Effect & ~DROPEFFECT_SCROLL) == DROPEFFECT_NONE) {
        Leave(D);
        return DROPEFFECT_NONE;
    }
    DWORD Effect = D.Allowed;
    if (FAILED(D.Target->Drop(D.Data, D.Keys, D.At(), &Effect))) Effect = DROPEFFECT_NONE;
    // Drop ends the target's part, so it is released without DragLeave; the result loses
    // DROPEFFECT_SCROLL and anything not allowed.
    D.Target->Release();
    D.Target = nullptr;
    return Effect & D.Allowed;
}

DWORD Modifiers() {
    return ZynDragKeyState() & ~Buttons;
}

// Takes one message of the thread's queue into the drag; false when nothing changed for it.
bool Take(TDrag& D, const MSG& M) {
    // Mouse and key messages are kept from the windows under the pointer; the position comes from
    // M.pt and the buttons from wParam. Other messages, such as paints and timers, are dispatched
    // so windows keep working.
    if (M.message >= WM_MOUSEFIRST && M.message <= WM_MOUSELAST) {
        D.Pt = M.pt;
        D.Keys = (static_cast<DWORD>(M.wParam) & Buttons) | Modifiers();
        return true;
    }
    if (M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST) {
        // Keys belong to the drag while it runs: Escape gives up, modifiers change the effect.
        if ((M.message == WM_KEYDOWN || M.message == WM_SYSKEYDOWN) && M.wParam == VK_ESCAPE)
            D.Escape = true;
        D.Keys = (D.Keys & Buttons) | Modifiers();
        return true;
    }
    TranslateMessage(&M);
    DispatchMessage(&M);
    return false;
}

HRESULT RunDrag(TDrag& D, HWND Tracker, DWORD& Effect) {
    uint64_t LastAsked = GetTickCount64();
    for (;;) {
        // The source is asked first each turn, with Escape and keys as the last message left them,
        // so a button release seen in one message is acted on before the next wait.
        const HRESULT Hr = D.Source->QueryContinueDrag(D.Escape ? TRUE : FALSE, D.Keys);
        if (Hr == DRAGDROP_S_DROP) {
            Effect = DropHere(D);
            return Effect != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
        }
        if (Hr != S_OK) {
            Leave(D);
            // Success codes other than S_OK and DRAGDROP_S_DROP end the drag as a cancel; failure
            // codes are passed back unchanged.
            return Hr == DRAGDROP_S_CANCEL || SUCCEEDED(Hr) ? DRAGDROP_S_CANCEL : Hr;
        }
        if (!ZynModalWait(Tracker)) {
            Leave(D);
            return DRAGDROP_S_CANCEL;
        }
        MSG M;
        bool Changed = false;
        if (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is posted again so the caller's own message loop still sees it after the
            // drag.
            if (M.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(M.wParam));
                Leave(D);
                return DRAGDROP_S_CANCEL;
            }
            Changed = Take(D, M);
        }
        // A pointer that stands still still gets DragOver every OverInterval milliseconds, so a
        // target can scroll meanwhile.
        if (Changed || GetTickCount64() - LastAsked >= OverInterval) {
            Track(D);
            LastAsked = GetTickCount64();
        }
    }
}

}  // namespace

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget) {
    if (!pDropTarget) return E_INVALIDARG;
    DWORD Pid = 0;
    if (!IsWindow(hwnd) || (GetWindowThreadProcessId(hwnd, &Pid), Pid != GetCurrentProcessId()))
        return DRAGDROP_E_INVALIDHWND;
    if (TargetOf(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    pDropTarget->AddRef();
    std::lock_guard<std::mutex> G(Targets().Lock);
    Targets().Map[hwnd] = pDropTarget;
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
    IDropTarget* Target = nullptr;
    {
        std::lock_guard<std::mutex> G(Targets().Lock);
        auto It = Targets().Map.find(hwnd);
        if (It == Targets().Map.end()) return DRAGDROP_E_NOTREGISTERED;
        Target = It->second;
        Targets().Map.erase(It);
    }
    Target->Release();
    return S_OK;
}

IDropTarget* ZynRegisteredDropTarget(HWND hwnd) {
    return TargetOf(hwnd);
}

DWORD ZynDragKeyState() {
    DWORD Keys = 0;
    const auto Down = [](int Vk) { return (GetKeyState(Vk) & 0x8000) != 0; };
    if (Down(VK_LBUTTON)) Keys |= MK_LBUTTON;
    if (Down(VK_RBUTTON)) Keys |= MK_RBUTTON;
    if (Down(VK_MBUTTON)) Keys |= MK_MBUTTON;
    if (Down(VK_SHIFT)) Keys |= MK_SHIFT;
    if (Down(VK_CONTROL)) Keys |= MK_CONTROL;
    if (Down(VK_MENU)) Keys |= MK_ALT;
    return Keys;
}

HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects,
                   DWORD* pdwEffect) {
    if (!pDataObj || !pDropSource || !pdwEffect) return E_INVALIDARG;
    *pdwEffect = DROPEFFECT_NONE;
    const HWND Tracker = MakeTracker();
    if (!Tracker) return E_OUTOFMEMORY;
    // With the capture on the tracker, mouse input reaches this thread while the pointer is over
    // other windows.
    SetCapture(Tracker);
    TDrag D{pDataObj, pDropSource, dwOKEffects};
    GetCursorPos(&D.Pt);
    D.Keys = ZynDragKeyState();
    // The first Track runs DragEnter and gives feedback before the source is first asked whether
    // to go on.
    Track(D);
    DWORD Effect = DROPEFFECT_NONE;
    const HRESULT Result = RunDrag(D, Tracker, Effect);
    ReleaseCapture();
    DestroyWindow(Tracker);
    *pdwEffect = Result == DRAGDROP_S_DROP ? Effect : DROPEFFECT_NONE;
    return Result;
}
