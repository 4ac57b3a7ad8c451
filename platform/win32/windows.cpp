// Windows of the OS model: the window table and its handles, creation and destruction.
// Classes, window longs and relatives, geometry and showing, activation and the MDI
// windows are in the files beside it (windowclasses.cpp, windowprops.cpp, windowpos.cpp,
// activation.cpp, mdi.cpp).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/rtl/strings.h"
#include "platform/win32/menus_internal.h"
#include "platform/win32/stdctrls_internal.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/user_internal.h"
#include "platform/win32/windows_internal.h"

using namespace UserDetail;
using namespace WinDetail;

namespace WinDetail {

// ---------------------------------------------------------------------------------------------
// Handles and the window table

TTable& Table() {
    static auto* T = new TTable;
    return *T;
}

HWND MakeHandle(uint32_t Index, uint32_t Generation) {
    // The top bits name the process, so handles are unique across the session; the desktop
    // (slot 0) is the same window for every process.
    const uintptr_t Tag = Index == 0 ? 0 : SessionDetail::OwnTag();
    return reinterpret_cast<HWND>((Tag << (IndexBits + GenerationBits)) |
                                  (uintptr_t(Generation) << IndexBits) | (Index + 1));
}

// ---------------------------------------------------------------------------------------------
// System metrics: fixed values for the classic look; the screen-dependent ones follow the
// screen size unless set.

std::atomic<int> Metrics[SM_CMETRICS];
std::atomic<bool> MetricSet[SM_CMETRICS];

int DefaultMetric(int Index) {
    switch (Index) {
        case SM_CXSCREEN:
            return 1024;
        case SM_CYSCREEN:
            return 768;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return 16;
        case SM_CYCAPTION:
            return 19;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
            return 19;
        case SM_MOUSEPRESENT:
            return 1;
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return 112;
        case SM_CYMIN:
        case SM_CYMINTRACK:
            return 27;
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 18;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYSMCAPTION:
            return 15;
        case SM_CXSMSIZE:
            return 12;
        case SM_CYSMSIZE:
            return 14;
        case SM_CXMINIMIZED:
            return 160;
        case SM_CYMINIMIZED:
            return 24;
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        case SM_CMOUSEBUTTONS:
            return 3;
        case SM_MOUSEWHEELPRESENT:
            return 1;
        default:
            return 0;
    }
}

int Metric(int Index) {
    if (Index < 0 || Index >= SM_CMETRICS) return 0;
    if (MetricSet[Index]) return Metrics[Index];
    switch (Index) {
        case SM_CXMAXIMIZED:
            return Metric(SM_CXSCREEN) + 2 * Metric(SM_CXFRAME);
        case SM_CYMAXIMIZED:
            return Metric(SM_CYSCREEN) + 2 * Metric(SM_CYFRAME);
        case SM_CXMAXTRACK:
            return Metric(SM_CXSCREEN) + 2 * Metric(SM_CXFRAME) + 4;
        case SM_CYMAXTRACK:
            return Metric(SM_CYSCREEN) + 2 * Metric(SM_CYFRAME) + 4;
        case SM_CXFULLSCREEN:
            return Metric(SM_CXSCREEN);
        case SM_CYFULLSCREEN:
            return Metric(SM_CYSCREEN) - Metric(SM_CYCAPTION);
        default:
            return DefaultMetric(Index);
    }
}

// ---------------------------------------------------------------------------------------------
// Rectangles

int Width(const RECT& R) {
    return R.right - R.left;
}
int Height(const RECT& R) {
    return R.bottom - R.top;
}
bool IsEmpty(const RECT& R) {
    return R.right <= R.left || R.bottom <= R.top;
}
bool Contains(const RECT& R, POINT P) {
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}
RECT Offset(RECT R, int Dx, int Dy) {
    R.left += Dx;
    R.right += Dx;
    R.top += Dy;
    R.bottom += Dy;
    return R;
}
RECT Intersect(const RECT& A, const RECT& B) {
    RECT R{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right),
           std::min(A.bottom, B.bottom)};
    if (IsEmpty(R)) R = RECT{0, 0, 0, 0};
    return R;
}
RECT Union(const RECT& A, const RECT& B) {
    return RECT{std::min(A.left, B.left), std::min(A.top, B.top), std::max(A.right, B.right),
                std::max(A.bottom, B.bottom)};
}

RECT ClientFromWindow(const RECT& R, DWORD Style, DWORD ExStyle) {
    const TFrame F = FrameOf(Style, ExStyle);
    RECT C{R.left + F.Border, R.top + F.Border + F.Caption, R.right - F.Border,
           R.bottom - F.Border};
    if ((Style & WS_MINIMIZE) && !(Style & WS_CHILD)) C = RECT{R.left, R.top, R.left, R.top};
    if (C.right < C.left) C.right = C.left;
    if (C.bottom < C.top) C.bottom = C.top;
    return C;
}

// ---------------------------------------------------------------------------------------------
// Helpers over the table (lock held)

std::vector<HWND>& SiblingsLocked(TWnd& W) {
    if (W.Parent) {
        if (TWnd* P = FindLocked(W.Parent)) return P->Children;
    }
    return DesktopLocked()->Children;
}

bool IsTopLevel(const TWnd& W) {
    return !W.Parent;
}

bool IsMessageOnly(const TWnd& W) {
    return W.Parent == HWND_MESSAGE;
}

bool OwnedByLocked(const TWnd& W, HWND Owner) {
    for (HWND O = W.Owner; O;) {
        if (O == Owner) return true;
        TWnd* OW = FindLocked(O);
        O = OW ? OW->Owner : nullptr;
    }
    return false;
}

bool IsDescendantLocked(HWND Parent, HWND Child) {
    TWnd* C = FindLocked(Child);
    while (C && C->Parent && C->Parent != HWND_MESSAGE) {
        if (C->Parent == Parent) return true;
        C = FindLocked(C->Parent);
    }
    return false;
}

bool InSubtreeLocked(HWND Root, HWND Handle) {
    return Handle && (Handle == Root || IsDescendantLocked(Root, Handle));
}

void PlaceLocked(std::vector<HWND>& List, TWnd& W, HWND After) {
    List.erase(std::remove(List.begin(), List.end(), W.Handle), List.end());
    auto FirstNonTopmost = [&] {
        return std::find_if(List.begin(), List.end(), [](HWND H) {
            TWnd* S = FindLocked(H);
            return !S || !(S->ExStyle & WS_EX_TOPMOST);
        });
    };
    const bool TopLevel = IsTopLevel(W);
    if (After == HWND_TOPMOST && TopLevel) {
        W.ExStyle |= WS_EX_TOPMOST;
        List.insert(List.begin(), W.Handle);
    } else if (After == HWND_NOTOPMOST && TopLevel) {
        W.ExStyle &= ~WS_EX_TOPMOST;
        List.insert(FirstNonTopmost(), W.Handle);
    } else if (After == HWND_BOTTOM) {
        W.ExStyle &= ~(TopLevel ? WS_EX_TOPMOST : 0);
        List.push_back(W.Handle);
    } else {
        auto It = After == HWND_TOP ? List.end() : std::find(List.begin(), List.end(), After);
        if (It != List.end())
            List.insert(It + 1, W.Handle);
        else if (TopLevel && !(W.ExStyle & WS_EX_TOPMOST))
            List.insert(FirstNonTopmost(), W.Handle);
        else
            List.insert(List.begin(), W.Handle);
    }
}

// Owned windows stay above their owner: after the owner moved in the z-order, they follow it.
void LiftOwnedLocked(TWnd& W) {
    auto& List = DesktopLocked()->Children;
    std::vector<HWND> Owned;
    for (HWND H : List) {
        TWnd* S = FindLocked(H);
        if (S && OwnedByLocked(*S, W.Handle)) Owned.push_back(H);
    }
    if (Owned.empty()) return;
    for (HWND H : Owned) List.erase(std::remove(List.begin(), List.end(), H), List.end());
    auto It = std::find(List.begin(), List.end(), W.Handle);
    List.insert(It, Owned.begin(), Owned.end());
}

void ZOrderLocked(TWnd& W, HWND After, bool OwnerZOrder) {
    PlaceLocked(SiblingsLocked(W), W, After);
    if (IsTopLevel(W) && OwnerZOrder) LiftOwnedLocked(W);
}

RECT ParentClientScreenLocked(const TWnd& W) {
    if (W.Parent && W.Parent != HWND_MESSAGE)
        if (TWnd* P = FindLocked(W.Parent)) return ScreenClientLocked(*P);
    return RECT{0, 0, Metric(SM_CXSCREEN), Metric(SM_CYSCREEN)};
}

// Parts of the screen that a hidden, moved or shrunk window uncovered need painting again.
void InvalidateUncoveredLocked(const TWnd& W, const RECT& OldScreen) {
    if (IsEmpty(OldScreen)) return;
    if (W.Parent && W.Parent != HWND_MESSAGE) {
        if (TWnd* P = FindLocked(W.Parent)) {
            const RECT PC = ScreenClientLocked(*P);
            RECT R = Offset(OldScreen, -PC.left, -PC.top);
            InvalidateLocked(*P, &R, true, false);
        }
        return;
    }
    PaintDesktopLocked(OldScreen);
    for (HWND H : DesktopLocked()->Children) {
        if (H == W.Handle) continue;
        TWnd* S = FindLocked(H);
        if (!S || !(S->Style & WS_VISIBLE)) continue;
        if (!IsEmpty(Intersect(OldScreen, ScreenRectLocked(*S)))) {
            S->NcDirty = true;
            if (auto Q = QueueOfLocked(S->Thread)) WakeLocked(*Q);
        }
        const RECT SC = ScreenClientLocked(*S);
        RECT R = Intersect(OldScreen, SC);
        if (IsEmpty(R)) continue;
        R = Offset(R, -SC.left, -SC.top);
        InvalidateLocked(*S, &R, true, true);
    }
}

HWND NextToActivateLocked(HWND Leaving) {
    TWnd* L = FindLocked(Leaving);
    auto Usable = [&](TWnd* S) {
        return S && S->Handle != Leaving && !IsMessageOnly(*S) && !S->Destroying &&
               (S->Style & WS_VISIBLE) && !(S->Style & WS_DISABLED) && !(S->Style & WS_MINIMIZE) &&
               !OwnedByLocked(*S, Leaving);
    };
    if (L && L->Owner) {
        TWnd* O = FindLocked(L->Owner);
        if (Usable(O)) return O->Handle;
    }
    for (HWND H : DesktopLocked()->Children) {
        TWnd* S = FindLocked(H);
        if (Usable(S) && !(S->ExStyle & WS_EX_TOOLWINDOW)) return H;
    }
    return nullptr;
}

}  // namespace WinDetail


// ---------------------------------------------------------------------------------------------
// Shared internals

namespace UserDetail {

TFrame FrameOf(DWORD Style, DWORD ExStyle) {
    TFrame F;
    if (Style & WS_THICKFRAME)
        F.Border = Metric(SM_CXFRAME);
    else if ((Style & WS_DLGFRAME) || (ExStyle & WS_EX_DLGMODALFRAME))
        F.Border = Metric(SM_CXDLGFRAME);
    else if (Style & WS_BORDER)
        F.Border = Metric(SM_CXBORDER);
    if (ExStyle & WS_EX_CLIENTEDGE) F.Border += Metric(SM_CXEDGE);
    if (ExStyle & WS_EX_STATICEDGE) F.Border += Metric(SM_CXBORDER);
    if ((Style & WS_CAPTION) == WS_CAPTION)
        F.Caption = (ExStyle & WS_EX_TOOLWINDOW) ? Metric(SM_CYSMCAPTION) : Metric(SM_CYCAPTION);
    return F;
}

int CopyOut(const String& S, char* Buffer, int Max) {
    if (!Buffer || Max <= 0) return 0;
    const int N = std::min(static_cast<int>(S.size()), Max - 1);
    std::memcpy(Buffer, S.data(), static_cast<size_t>(N));
    Buffer[N] = 0;
    return N;
}

std::mutex& Lock() {
    static auto* M = new std::mutex;
    return *M;
}

TWnd* FindLocked(HWND Handle) {
    const auto Value = reinterpret_cast<uintptr_t>(Handle);
    const uintptr_t Index = (Value & IndexMask);
    if (Index == 0) return nullptr;
    auto& T = Table();
    if (Index - 1 >= T.Slots.size()) return nullptr;
    TWnd* W = T.Slots[Index - 1].get();
    return W && W->Handle == Handle ? W : nullptr;
}

TWnd* CheckLocked(HWND Handle) {
    TWnd* W = FindLocked(Handle);
    if (!W || W == Table().Desktop) {
        if (W) return W;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return W;
}

TWnd* DesktopLocked() {
    auto& T = Table();
    if (!T.Desktop) {
        T.Slots.push_back(std::make_unique<TWnd>());
        T.Generations.push_back(1);
        TWnd* D = T.Slots.back().get();
        D->Handle = MakeHandle(0, 1);
        D->Style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
        D->Text = "";
        T.Desktop = D;
        RegisterSystemClassesLocked();
    }
    T.Desktop->Rect = RECT{0, 0, Metric(SM_CXSCREEN), Metric(SM_CYSCREEN)};
    T.Desktop->Client = T.Desktop->Rect;
    return T.Desktop;
}

std::vector<TWnd*> AllWindowsLocked() {
    std::vector<TWnd*> All;
    for (auto& S : Table().Slots)
        if (S && S.get() != Table().Desktop && S->Handle) All.push_back(S.get());
    return All;
}

WNDPROC ProcLocked(HWND Handle) {
    TWnd* W = FindLocked(Handle);
    return W ? W->Proc : nullptr;
}

namespace {

// R, given in the coordinates of W's parent's client area, on the screen.
RECT ParentToScreenLocked(const TWnd& W, const RECT& R) {
    if (W.Parent && W.Parent != HWND_MESSAGE)
        if (TWnd* P = FindLocked(W.Parent)) {
            const RECT PC = ScreenClientLocked(*P);
            return Offset(R, PC.left, PC.top);
        }
    return R;
}

}  // namespace

RECT ScreenRectLocked(const TWnd& W) {
    return ParentToScreenLocked(W, W.Rect);
}

RECT ScreenClientLocked(const TWnd& W) {
    return ParentToScreenLocked(W, W.Client);
}

bool IsVisibleLocked(const TWnd& W) {
    const TWnd* C = &W;
    while (C) {
        if (!(C->Style & WS_VISIBLE)) return false;
        if (!C->Parent || C->Parent == HWND_MESSAGE) return true;
        C = FindLocked(C->Parent);
    }
    return false;
}

bool IsEnabledLocked(const TWnd& W) {
    return !(W.Style & WS_DISABLED);
}

HWND RootLocked(const TWnd& W) {
    const TWnd* C = &W;
    while (C->Parent && C->Parent != HWND_MESSAGE) {
        TWnd* P = FindLocked(C->Parent);
        if (!P) break;
        C = P;
    }
    return C->Handle;
}

TDesktopState& Desktop() {
    static auto* D = new TDesktopState;
    return *D;
}

void InvalidateLocked(TWnd& W, const RECT* Rect, bool Erase, bool Children) {
    const RECT Whole{0, 0, Width(W.Client), Height(W.Client)};
    const RECT R = Rect ? Intersect(*Rect, Whole) : Whole;
    if (!IsEmpty(R)) {
        W.Update = W.HasUpdate ? Union(W.Update, R) : R;
        W.HasUpdate = true;
        W.UpdateErase = W.UpdateErase || Erase;
        if (auto Q = QueueOfLocked(W.Thread)) WakeLocked(*Q);
    }
    if (!Rect) W.NcDirty = true;
    if (Children) InvalidateChildrenLocked(W, R, Erase);
}

void InvalidateChildrenLocked(TWnd& W, const RECT& R, bool Erase) {
    for (HWND H : W.Children) {
        TWnd* C = FindLocked(H);
        if (!C || !(C->Style & WS_VISIBLE)) continue;
        const RECT Covered = Intersect(R, C->Rect);
        if (IsEmpty(Covered)) continue;
        // The parent paints over the child's frame as well as its client area.
        if (Covered.left < C->Client.left || Covered.top < C->Client.top ||
            Covered.right > C->Client.right || Covered.bottom > C->Client.bottom)
            C->NcDirty = true;
        RECT CR = Intersect(R, C->Client);
        if (IsEmpty(CR)) continue;
        CR = Offset(CR, -C->Client.left, -C->Client.top);
        InvalidateLocked(*C, &CR, Erase, !(C->Style & WS_CLIPCHILDREN));
    }
}

void ClearUpdateLocked(TWnd& W) {
    W.HasUpdate = false;
    W.UpdateErase = false;
    W.Update = RECT{0, 0, 0, 0};
}

}  // namespace UserDetail

// ---------------------------------------------------------------------------------------------
// Creation and destruction

namespace {

int CascadeCount = 0;

void FreeWindowLocked(TWnd& W) {
    auto& T = Table();
    if (W.Parent != HWND_MESSAGE) {
        auto& Sib = SiblingsLocked(W);
        Sib.erase(std::remove(Sib.begin(), Sib.end(), W.Handle), Sib.end());
    }
    for (TWnd* O : AllWindowsLocked()) {
        if (O->Owner == W.Handle) O->Owner = nullptr;
        if (O->LastActivePopup == W.Handle) O->LastActivePopup = nullptr;
    }
    auto& D = Desktop();
    if (D.Active == W.Handle) D.Active = nullptr;
    if (D.Focus == W.Handle) D.Focus = nullptr;
    if (D.Capture == W.Handle) D.Capture = nullptr;
    ForgetWindowQueueLocked(W.Handle);
    ReleaseWindowDCsLocked(W.Handle);
    if (W.Class) --W.Class->Windows;
    if (W.Menu) DestroyWindowMenu(W.Menu);
    const auto Index =
        static_cast<uint32_t>((reinterpret_cast<uintptr_t>(W.Handle) & IndexMask) - 1);
    T.Slots[Index].reset();
    T.Generations[Index] = (T.Generations[Index] + 1) & ((1u << GenerationBits) - 1);
    if (T.Generations[Index] == 0) T.Generations[Index] = 1;
    T.Free.push_back(Index);
    --T.Count;
}

// Marks the window as being destroyed and lists its children; false when it is gone already.
bool MarkDestroying(HWND H, std::vector<HWND>& Kids) {
    TGuard G(Lock());
    TWnd* W = FindLocked(H);
    if (!W) return false;
    W->Destroying = true;
    Kids = W->Children;
    return true;
}

// WM_DESTROY goes to a window before its children, WM_NCDESTROY after them.
void SendDestroy(HWND H) {
    std::vector<HWND> Kids;
    if (!MarkDestroying(H, Kids)) return;
    SendMessage(H, WM_DESTROY, 0, 0);
    for (HWND K : Kids) SendDestroy(K);
}

void SendNcDestroy(HWND H) {
    std::vector<HWND> Kids;
    if (!MarkDestroying(H, Kids)) return;
    for (HWND K : Kids) SendNcDestroy(K);
    SendMessage(H, WM_NCDESTROY, 0, 0);
    TGuard G(Lock());
    if (TWnd* W = FindLocked(H)) FreeWindowLocked(*W);
}

bool IsOwnThread(HWND H) {
    TGuard G(Lock());
    TWnd* W = FindLocked(H);
    return W && W->Thread == GetCurrentThreadId();
}

}  // namespace

HWND CreateWindowEx(DWORD dwExStyle, const char* lpClassName, const char* lpWindowName,
                    DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                    HMENU hMenu, HINSTANCE hInstance, void* lpParam) {
    HWND H;
    {
        TGuard G(Lock());
        DesktopLocked();
        auto Class = FindClassLocked(lpClassName);
        if (!Class) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        const bool MessageOnly = hWndParent == HWND_MESSAGE;
        TWnd* Parent = MessageOnly ? nullptr : FindLocked(hWndParent);
        if (hWndParent && !MessageOnly && !Parent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((dwStyle & WS_CHILD) && !Parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        CurrentQueueLocked();
        auto& T = Table();
        uint32_t Index;
        if (!T.Free.empty()) {
            Index = T.Free.back();
            T.Free.pop_back();
        } else {
            if (T.Slots.size() >= IndexMask) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            Index = static_cast<uint32_t>(T.Slots.size());
            T.Slots.emplace_back();
            T.Generations.push_back(1);
        }
        T.Slots[Index] = std::make_unique<TWnd>();
        TWnd& W = *T.Slots[Index];
        H = W.Handle = MakeHandle(Index, T.Generations[Index]);
        ++T.Count;
        W.Thread = GetCurrentThreadId();
        W.Class = Class;
        ++Class->Windows;
        W.Style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        W.ExStyle = dwExStyle;
        W.Proc = Class->Proc;
        W.Instance = hInstance;
        W.Extra.assign(static_cast<size_t>(Class->WndExtra), 0);
        if (dwStyle & WS_CHILD) {
            W.Parent = hWndParent;
            W.Id = reinterpret_cast<LONG_PTR>(hMenu);
        } else if (MessageOnly) {
            W.Parent = HWND_MESSAGE;
        } else if (Parent) {
            W.Owner = RootLocked(*Parent);
        }
        if (!(dwStyle & WS_CHILD) && IsMenu(hMenu)) W.Menu = hMenu;
        if (!(dwStyle & (WS_CHILD | WS_POPUP))) W.Style |= WS_CLIPSIBLINGS | WS_CAPTION;
        const bool TopLevel = !(dwStyle & WS_CHILD);
        if (X == CW_USEDEFAULT) {
            if (TopLevel) {
                const int Step = (CascadeCount++ % 10) * 26;
                X = Step;
                Y = Step;
            } else {
                X = Y = 0;
            }
        }
        if (nWidth == CW_USEDEFAULT) {
            nWidth = TopLevel ? Metric(SM_CXSCREEN) * 3 / 4 : 0;
            nHeight = TopLevel ? Metric(SM_CYSCREEN) * 3 / 4 : 0;
        }
        W.Rect = RECT{X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};
        W.NormalRect = W.Rect;
        W.Client = ClientFromWindow(W.Rect, W.Style, W.ExStyle);
        if (!MessageOnly) PlaceLocked(SiblingsLocked(W), W, HWND_TOP);
        if (TopLevel && !MessageOnly) LiftOwnedLocked(W);
    }
    CREATESTRUCT CS{lpParam,
                    hInstance,
                    hMenu,
                    hWndParent,
                    nHeight,
                    nWidth,
                    Y,
                    X,
                    static_cast<LONG>(dwStyle),
                    lpWindowName,
                    lpClassName,
                    dwExStyle};
    if (!SendMessage(H, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&CS))) {
        SendNcDestroy(H);
        return nullptr;
    }
    RECT WR;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(H);
        if (!W) return nullptr;
        WR = W->Rect;
    }
    NCCALCSIZE_PARAMS P{};
    P.rgrc[0] = WR;
    SendMessage(H, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&P));
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(H);
        if (!W) return nullptr;
        W->Client = P.rgrc[0];
    }
    if (SendMessage(H, WM_CREATE, 0, reinterpret_cast<LPARAM>(&CS)) == -1) {
        DestroyWindow(H);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT Client;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(H);
        if (!W) return nullptr;
        W->Created = true;
        Client = W->Client;
    }
    SendMessage(H, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(Client), Height(Client)));
    SendMessage(H, WM_MOVE, 0, MAKELPARAM(Client.left, Client.top));
    if (!IsWindow(H)) return nullptr;
    if (dwStyle & WS_VISIBLE) {
        if (dwStyle & WS_CHILD) {
            SendMessage(H, WM_SHOWWINDOW, TRUE, 0);
            SetWindowPos(H, nullptr, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            ShowWindow(H, (dwStyle & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                          : (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                    : SW_SHOW);
        }
    } else if (dwStyle & (WS_MINIMIZE | WS_MAXIMIZE)) {
        TGuard G(Lock());
        if (TWnd* W = FindLocked(H)) W->Style |= dwStyle & (WS_MINIMIZE | WS_MAXIMIZE);
    }
    return IsWindow(H) ? H : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
    std::vector<HWND> Owned;
    bool Visible;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W || W == Table().Desktop) return FALSE;
        if (W->Thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (W->Destroying) return TRUE;
        W->Destroying = true;
        for (TWnd* O : AllWindowsLocked())
            if (O->Owner == hWnd && !O->Parent) Owned.push_back(O->Handle);
        Visible = W->Style & WS_VISIBLE;
    }
    for (HWND O : Owned) {
        if (IsOwnThread(O))
            DestroyWindow(O);
        else {
            TGuard G(Lock());
            if (TWnd* OW = FindLocked(O)) OW->Owner = nullptr;
        }
    }
    if (Visible)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND Next = nullptr, Focus = nullptr, Capture = nullptr;
    bool WasActive = false;
    {
        TGuard G(Lock());
        auto& D = Desktop();
        if (D.Active == hWnd) {
            WasActive = true;
            Next = NextToActivateLocked(hWnd);
        }
        if (InSubtreeLocked(hWnd, D.Focus)) {
            Focus = D.Focus;
            D.Focus = nullptr;
        }
        if (InSubtreeLocked(hWnd, D.Capture)) {
            Capture = D.Capture;
            D.Capture = nullptr;
        }
    }
    if (WasActive) SetActiveWindow(Next);
    if (Capture) SendMessage(Capture, WM_CAPTURECHANGED, 0, 0);
    if (Focus) SendMessage(Focus, WM_KILLFOCUS, 0, 0);
    SendDestroy(hWnd);
    SendNcDestroy(hWnd);
    return TRUE;
}

void UserDetail::DiscardThreadWindowsLocked(DWORD Thread) {
    for (;;) {
        TWnd* Victim = nullptr;
        for (TWnd* W : AllWindowsLocked())
            if (W->Thread == Thread && W->Children.empty()) {
                Victim = W;
                break;
            }
        if (!Victim) return;
        FreeWindowLocked(*Victim);
    }
}

BOOL IsWindow(HWND hWnd) {
    if (SessionDetail::IsForeign(hWnd)) {
        TZynSessionWindow Info;
        return SessionDetail::ForeignWindow(hWnd, Info) ? TRUE : FALSE;
    }
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W != nullptr;
}

DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* lpdwProcessId) {
    if (SessionDetail::IsForeign(hWnd)) {
        TZynSessionWindow Info;
        if (!SessionDetail::ForeignWindow(hWnd, Info)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (lpdwProcessId) *lpdwProcessId = Info.ProcessId;
        return Info.ThreadId;
    }
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return 0;
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return W == Table().Desktop ? 0 : W->Thread;
}
