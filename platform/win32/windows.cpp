// Windows of the OS model: classes, creation and destruction, geometry, z-order, showing,
// activation, focus, capture, enabling, window longs and text, and the default window
// procedure.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/rtl/strings.h"
#include "platform/win32/menus_internal.h"
#include "platform/win32/stdctrls_internal.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/user_internal.h"

using namespace UserDetail;

namespace {

// ---------------------------------------------------------------------------------------------
// Handles and the window table

constexpr uintptr_t IndexBits = 24;
// The low 24 bits of a handle hold the slot index plus one and the bits above hold the slot's
// generation; the mask is 2^24-1 = 16777215, which also caps how many slots CreateWindowEx will
// allocate.
constexpr uintptr_t IndexMask = (uintptr_t(1) << IndexBits) - 1;

// All window and class state, guarded by the user lock. Slots and Generations are parallel vectors
// indexed by slot. Free holds slot indices released by FreeWindowLocked, and CreateWindowEx reuses
// them last in, first out. Count counts live windows other than the desktop. Desktop points into
// slot 0 once DesktopLocked has created it.
struct TTable {
    // Owns each TWnd; an empty unique_ptr marks a free slot.
    std::vector<std::unique_ptr<TWnd>> Slots;
    // The generation each slot's current or next handle carries; it is bumped on free so old
    // handles stop resolving.
    std::vector<uint32_t> Generations;
    std::vector<uint32_t> Free;
    // Keyed by UpperCase of the class name, so class lookup ignores case; the value keeps the
    // registered spelling.
    std::map<String, std::shared_ptr<TClass>> Classes;  // upper-cased name
    // Incremented in CreateWindowEx and decremented in FreeWindowLocked, so message-only windows
    // count and the desktop does not.
    int Count = 0;
    TWnd* Desktop = nullptr;
};

// Allocated once and never deleted, so the table outlives static destructors that might still
// query windows.
TTable& Table() {
    static auto* T = new TTable;
    return *T;
}

// Adding one to the index keeps every handle non-null even for slot 0. For example, index 0 with
// generation 1 gives (1 << 24) | 1.
HWND MakeHandle(uint32_t Index, uint32_t Generation) {
    return reinterpret_cast<HWND>((uintptr_t(Generation) << IndexBits) | (Index + 1));
}

// ---------------------------------------------------------------------------------------------
// System metrics: fixed values for the classic look; the screen-dependent ones follow the
// screen size unless set.

std::atomic<int> Metrics[SM_CMETRICS];
// Marks which entries of Metrics override the computed defaults; both arrays are atomic, so
// metrics are read without the user lock.
std::atomic<bool> MetricSet[SM_CMETRICS];

// Fixed values for indices not derived in Metric; any index not listed yields 0.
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

// Out-of-range indices give 0, and an explicitly set value always wins. The maximised, track and
// full-screen sizes are otherwise derived from the screen and frame metrics, so overriding
// SM_CXSCREEN moves them too. With the defaults, SM_CXMAXIMIZED is 1024 + 2*4 = 1032,
// SM_CXMAXTRACK is 1036, and SM_CYFULLSCREEN is 768 - 19 = 749.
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
// A rectangle with zero or negative width or height counts as empty.
bool IsEmpty(const RECT& R) {
    return R.right <= R.left || R.bottom <= R.top;
}
// Half-open test: a point on the right or bottom edge lies outside.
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
// Non-overlapping inputs collapse to the all-zero rectangle, so callers only need IsEmpty to test
// for no overlap.
RECT Intersect(const RECT& A, const RECT& B) {
    RECT R{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right),
           std::min(A.bottom, B.bottom)};
    if (IsEmpty(R)) R = RECT{0, 0, 0, 0};
    return R;
}
// Bounding box of both; empty inputs are not special-cased, so InvalidateLocked only unions when
// an update region already exists.
RECT Union(const RECT& A, const RECT& B) {
    return RECT{std::min(A.left, B.left), std::min(A.top, B.top), std::max(A.right, B.right),
                std::max(A.bottom, B.bottom)};
}

// Insets the window rectangle by the frame border on every side and by the caption height at the
// top; the menu bar is not subtracted. With WS_THICKFRAME and a full caption (border 4, caption
// 19), {0,0,200,100} gives {4,23,196,96}.
RECT ClientFromWindow(const RECT& R, DWORD Style, DWORD ExStyle) {
    const TFrame F = FrameOf(Style, ExStyle);
    RECT C{R.left + F.Border, R.top + F.Border + F.Caption, R.right - F.Border,
           R.bottom - F.Border};
    // A minimised top-level window gets a zero-size client area at its top-left corner.
    if ((Style & WS_MINIMIZE) && !(Style & WS_CHILD)) C = RECT{R.left, R.top, R.left, R.top};
    // When the frame is larger than the window, the client collapses to zero size instead of
    // turning negative.
    if (C.right < C.left) C.right = C.left;
    if (C.bottom < C.top) C.bottom = C.top;
    return C;
}

// ---------------------------------------------------------------------------------------------
// Helpers over the table (lock held)

std::vector<HWND>& SiblingsLocked(TWnd& W) {
    // Returns the z-ordered list a window lives in: its parent's Children, or the desktop's for
    // top-level windows and for a parent handle that no longer resolves. Callers skip message-only
    // windows, which belong to no list.
    if (W.Parent) {
        if (TWnd* P = FindLocked(W.Parent)) return P->Children;
    }
    return DesktopLocked()->Children;
}

// Message-only windows have Parent set to HWND_MESSAGE, so they are not top-level by this test.
bool IsTopLevel(const TWnd& W) {
    return !W.Parent;
}

bool IsMessageOnly(const TWnd& W) {
    return W.Parent == HWND_MESSAGE;
}

// Walks the owner chain, so indirect ownership counts; the walk ends at a null owner or at a
// handle that no longer resolves.
bool OwnedByLocked(const TWnd& W, HWND Owner) {
    for (HWND O = W.Owner; O;) {
        if (O == Owner) return true;
        TWnd* OW = FindLocked(O);
        O = OW ? OW->Owner : nullptr;
    }
    return false;
}

// Walks Child's parent chain and reports whether Parent appears on it. A window is not its own
// descendant, and the walk stops at a top-level or message-only window.
bool IsDescendantLocked(HWND Parent, HWND Child) {
    TWnd* C = FindLocked(Child);
    while (C && C->Parent && C->Parent != HWND_MESSAGE) {
        if (C->Parent == Parent) return true;
        C = FindLocked(C->Parent);
    }
    return false;
}

// Like IsDescendantLocked, but the root itself counts, and a null handle is never inside.
bool InSubtreeLocked(HWND Root, HWND Handle) {
    return Handle && (Handle == Root || IsDescendantLocked(Root, Handle));
}

// Lists run from top of z-order at the front to bottom at the back, and topmost top-level windows
// form a block at the front. The window is removed first, so re-placing never duplicates it.
// HWND_TOPMOST and HWND_NOTOPMOST change the topmost flag only for top-level windows. For a child
// they match no entry and fall to the last branch, which puts the child at the front.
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
        // Sending a window to the bottom drops the topmost flag, but only for a top-level window.
        W.ExStyle &= ~(TopLevel ? WS_EX_TOPMOST : 0);
        List.push_back(W.Handle);
    } else {
        // HWND_TOP maps to end() so it takes the fallback branches below. A found After gets the
        // window inserted just behind it, one step lower. A non-topmost top-level window goes just
        // below the topmost block. Anything else goes to the very front.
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
    // Gathers the windows owned, directly or not, by W in their current order, removes them, and
    // reinserts them just in front of W, which keeps their relative order. For example, [A, O, B,
    // P] with P owned by O becomes [A, P, O, B].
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

// SWP_NOOWNERZORDER arrives here as OwnerZOrder false and leaves owned windows where they are.
void ZOrderLocked(TWnd& W, HWND After, bool OwnerZOrder) {
    PlaceLocked(SiblingsLocked(W), W, After);
    if (IsTopLevel(W) && OwnerZOrder) LiftOwnedLocked(W);
}

// The screen rectangle a window is laid out in: its parent's client area, or the whole screen for
// top-level, message-only or orphaned windows.
RECT ParentClientScreenLocked(const TWnd& W) {
    if (W.Parent && W.Parent != HWND_MESSAGE)
        if (TWnd* P = FindLocked(W.Parent)) return ScreenClientLocked(*P);
    return RECT{0, 0, Metric(SM_CXSCREEN), Metric(SM_CYSCREEN)};
}

// Parts of the screen that a hidden, moved or shrunk window uncovered need painting again.
void InvalidateUncoveredLocked(const TWnd& W, const RECT& OldScreen) {
    // An empty old rectangle means nothing was covered; SetPosInThread passes one for a window
    // that was not visible.
    if (IsEmpty(OldScreen)) return;
    // For a child, the uncovered part is the parent's client area, converted to parent-client
    // coordinates and invalidated with erase but without descending into the other children.
    if (W.Parent && W.Parent != HWND_MESSAGE) {
        if (TWnd* P = FindLocked(W.Parent)) {
            const RECT PC = ScreenClientLocked(*P);
            RECT R = Offset(OldScreen, -PC.left, -PC.top);
            InvalidateLocked(*P, &R, true, false);
        }
        return;
    }
    // For a top-level window, the desktop repaints the area. Every other visible top-level window
    // overlapping it gets a dirty frame, and its overlapping client part is invalidated together
    // with its children. No z-order test is made.
    PaintDesktopLocked(OldScreen);
    for (HWND H : DesktopLocked()->Children) {
        if (H == W.Handle) continue;
        TWnd* S = FindLocked(H);
        if (!S || !(S->Style & WS_VISIBLE)) continue;
        if (!IsEmpty(Intersect(OldScreen, ScreenRectLocked(*S)))) {
            S->NcDirty = true;
            // Marking the frame dirty alone does not wake anything, so the owning thread's queue
            // is woken here.
            if (auto Q = QueueOfLocked(S->Thread)) WakeLocked(*Q);
        }
        const RECT SC = ScreenClientLocked(*S);
        RECT R = Intersect(OldScreen, SC);
        if (IsEmpty(R)) continue;
        R = Offset(R, -SC.left, -SC.top);
        InvalidateLocked(*S, &R, true, true);
    }
}

// Chooses who becomes active after Leaving goes away or hides. A usable owner of Leaving is
// preferred. Otherwise it takes the first usable top-level window in z-order that is not a tool
// window. Windows owned by Leaving, hidden, disabled, minimised or being destroyed never qualify.
// A null result makes SetActiveWindow deactivate everything.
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

// ---------------------------------------------------------------------------------------------
// Window procedures

class TFunctionProc : public TWindowProcedure {
public:
    // Wraps any callable. The object's own address is handed out as the WNDPROC value and looked
    // up again in LiveProcs.
    explicit TFunctionProc(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> F)
        : FFunction(std::move(F)) {}
    LRESULT Call(HWND H, UINT M, WPARAM W, LPARAM L) override { return FFunction(H, M, W, L); }

    // Number of CallWindowProc calls running this object; FreeWndProc defers deletion while it is
    // above zero.
    int Depth = 0;
    // Set when FreeWndProc arrives while calls are still running; the last returning call then
    // deletes the object.
    bool Freed = false;

private:
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> FFunction;
};

// Procedure objects that exist, so that a stale WNDPROC is refused rather than called. Guarded
// by the user lock.
std::map<WNDPROC, TFunctionProc*>& LiveProcs() {
    // Key and value are the same object; lookup by key decides whether a WNDPROC value still names
    // a live procedure.
    static auto* M = new std::map<WNDPROC, TFunctionProc*>;
    return *M;
}

// Caches one procedure object per plain function, so repeated requests for the same function
// return the same WNDPROC and class procedures compare equal.
WNDPROC WndProcOfLocked(TWndProcFunction Function) {
    static auto* Made = new std::map<TWndProcFunction, WNDPROC>;
    auto It = Made->find(Function);
    if (It != Made->end()) return It->second;
    auto* P = new TFunctionProc(Function);
    LiveProcs()[P] = P;
    (*Made)[Function] = P;
    return P;
}

// ---------------------------------------------------------------------------------------------
// Classes

String ClassKey(const char* Name) {
    // Integer-atom names are resolved through the global atom table and then upper-cased like
    // string names, so an atom and its name reach the same class. An atom that cannot be resolved
    // yields an empty String.
    if (IS_INTRESOURCE(Name)) {
        char Buffer[256];
        if (!GlobalGetAtomName(static_cast<ATOM>(reinterpret_cast<uintptr_t>(Name)), Buffer,
                               sizeof Buffer))
            return String();
        return UpperCase(Buffer);
    }
    return UpperCase(Name);
}

std::shared_ptr<TClass> FindClassLocked(const char* Name) {
    // A null name finds nothing; the lookup ignores case through ClassKey.
    if (!Name) return nullptr;
    auto& Classes = Table().Classes;
    auto It = Classes.find(ClassKey(Name));
    return It == Classes.end() ? nullptr : It->second;
}

// Declared ahead because RegisterSystemClassesLocked needs it; it is defined in the MDI section.
LRESULT MDIClientProc(HWND, UINT, WPARAM, LPARAM);

// Runs once, reached from DesktopLocked under the lock. The system classes keep Atom at 0, which
// is what UnregisterClass checks to refuse them.
void RegisterSystemClassesLocked() {
    static bool Done = false;
    if (Done) return;
    Done = true;
    auto C = std::make_shared<TClass>();
    C->Name = "MDIClient";
    C->Proc = WndProcOfLocked(MDIClientProc);
    C->Style = CS_DBLCLKS;
    // A system colour index plus one stands in for a brush handle, the classic class-background
    // convention.
    C->Background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1));
    Table().Classes[UpperCase(C->Name)] = C;
    for (const auto& S : StdCtrlDetail::StandardClasses()) {
        auto Std = std::make_shared<TClass>();
        Std->Name = S.Name;
        Std->Proc = WndProcOfLocked(S.Proc);
        Std->Style = S.Style;
        // A negative Background from the standard-control table means the class gets no background
        // brush.
        if (S.Background >= 0)
            Std->Background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(S.Background + 1));
        Table().Classes[UpperCase(Std->Name)] = Std;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared internals

namespace UserDetail {

// Border width comes from the first of thick frame, dialog frame or thin border that applies, and
// client and static edges add to it. The X metrics are used for both axes. The caption counts only
// when every WS_CAPTION bit is set; tool windows use the small caption. WS_THICKFRAME with
// WS_EX_CLIENTEDGE gives 4 + 2 = 6.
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

// Copies at most Max-1 characters, always writes a terminator, and returns the count without it.
// "Hello" with Max 4 yields "Hel" and 3. A null buffer or Max <= 0 writes nothing and returns 0.
int CopyOut(const String& S, char* Buffer, int Max) {
    if (!Buffer || Max <= 0) return 0;
    const int N = std::min(static_cast<int>(S.size()), Max - 1);
    std::memcpy(Buffer, S.data(), static_cast<size_t>(N));
    Buffer[N] = 0;
    return N;
}

// The single user lock over the table, classes, desktop state and live procedures. It is a plain
// std::mutex, so no Locked helper may take it again, and callers release it before any
// SendMessage.
std::mutex& Lock() {
    static auto* M = new std::mutex;
    return *M;
}

// Rebuilds the slot from the low bits. Index 0 (a null handle) and out-of-range slots give null.
// The full-handle comparison rejects stale handles: after slot 5 with generation 2 is freed and
// reused, the old handle (2 << 24) | 6 no longer matches.
TWnd* FindLocked(HWND Handle) {
    const auto Value = reinterpret_cast<uintptr_t>(Handle);
    const uintptr_t Index = (Value & IndexMask);
    if (Index == 0) return nullptr;
    auto& T = Table();
    if (Index - 1 >= T.Slots.size()) return nullptr;
    TWnd* W = T.Slots[Index - 1].get();
    return W && W->Handle == Handle ? W : nullptr;
}

// Returns whatever FindLocked found, the desktop included, and sets ERROR_INVALID_WINDOW_HANDLE
// only when nothing was found. Callers that must refuse the desktop compare against
// Table().Desktop themselves.
TWnd* CheckLocked(HWND Handle) {
    TWnd* W = FindLocked(Handle);
    if (!W || W == Table().Desktop) {
        if (W) return W;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return W;
}

// Creates the desktop lazily in slot 0 with generation 1 and registers the system classes at the
// same moment. Its rectangle is refreshed from the screen metrics on every call, so a changed
// SM_CXSCREEN shows up without further work.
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

// Pointers stay valid only while the lock is held and no window is freed; FreeWindowLocked
// iterates such a snapshot without freeing during the loop.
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
    // A child's rectangles are stored in its parent's client coordinates. Adding the parent's
    // client origin on the screen, found by recursion up the parent chain, yields screen
    // coordinates. Top-level rectangles are already in screen coordinates.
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

// Visible only if the window and every ancestor have WS_VISIBLE. A parent handle that no longer
// resolves makes C null and the answer false.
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

// Climbs to the last ancestor below the desktop; a message-only window or a broken parent link
// ends the climb at the current window.
HWND RootLocked(const TWnd& W) {
    const TWnd* C = &W;
    while (C->Parent && C->Parent != HWND_MESSAGE) {
        TWnd* P = FindLocked(C->Parent);
        if (!P) break;
        C = P;
    }
    return C->Handle;
}

// Active, focus and capture handles shared by all threads, read and written under the lock.
TDesktopState& Desktop() {
    static auto* D = new TDesktopState;
    return *D;
}

void InvalidateLocked(TWnd& W, const RECT* Rect, bool Erase, bool Children) {
    // Rect is in client coordinates and is clipped to the client size; a null Rect means the whole
    // client and also marks the frame dirty.
    const RECT Whole{0, 0, Width(W.Client), Height(W.Client)};
    const RECT R = Rect ? Intersect(*Rect, Whole) : Whole;
    if (!IsEmpty(R)) {
        // The update region is a single bounding rectangle: an existing {0,0,10,10} plus
        // {20,20,30,30} becomes {0,0,30,30}.
        W.Update = W.HasUpdate ? Union(W.Update, R) : R;
        W.HasUpdate = true;
        // Erase is sticky: once requested it stays until ClearUpdateLocked.
        W.UpdateErase = W.UpdateErase || Erase;
        if (auto Q = QueueOfLocked(W.Thread)) WakeLocked(*Q);
    }
    if (!Rect) W.NcDirty = true;
    // The clipped R is passed down; when it is empty no child overlaps, so nothing happens there.
    if (Children) InvalidateChildrenLocked(W, R, Erase);
}

// R is in W's client coordinates, the same space as each child's Rect and Client, so the overlap
// can be tested directly before conversion.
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
        // Converts the overlap into the child's client coordinates. R {0,0,50,50} with child
        // client {10,30,110,130} gives {10,30,50,50}, then {0,0,40,20}. The recursion reaches
        // grandchildren only when the child does not clip its children.
        RECT CR = Intersect(R, C->Client);
        if (IsEmpty(CR)) continue;
        CR = Offset(CR, -C->Client.left, -C->Client.top);
        InvalidateLocked(*C, &CR, Erase, !(C->Style & WS_CLIPCHILDREN));
    }
}

// Drops the whole pending update, erase flag included.
void ClearUpdateLocked(TWnd& W) {
    W.HasUpdate = false;
    W.UpdateErase = false;
    W.Update = RECT{0, 0, 0, 0};
}

}  // namespace UserDetail

// ---------------------------------------------------------------------------------------------
// Window procedure objects

WNDPROC WndProcOf(TWndProcFunction Function) {
    TGuard G(Lock());
    return WndProcOfLocked(Function);
}

// The object is allocated outside the lock. It stays alive until FreeWndProc, and until the last
// running CallWindowProc on it returns.
WNDPROC MakeWndProc(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> Function) {
    auto* P = new TFunctionProc(std::move(Function));
    TGuard G(Lock());
    LiveProcs()[P] = P;
    return P;
}

// Unknown or already freed procedures are ignored. Removing the entry first makes CallWindowProc
// and SetWindowLong refuse the value at once, even while a call is still running.
void FreeWndProc(WNDPROC Proc) {
    TFunctionProc* P = nullptr;
    {
        TGuard G(Lock());
        auto It = LiveProcs().find(Proc);
        if (It == LiveProcs().end()) return;
        P = It->second;
        LiveProcs().erase(It);
        // Still running further up the stack: the last call to return frees it.
        if (P->Depth > 0) {
            P->Freed = true;
            return;
        }
    }
    // Deleted outside the lock because its callable's destructor may run arbitrary code.
    delete P;
}

// Only procedures listed in LiveProcs are called; others fail with ERROR_INVALID_PARAMETER and 0.
// Depth is raised under the lock so a concurrent FreeWndProc defers deletion. The call itself runs
// without the lock, so the procedure may call back into this API.
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TFunctionProc* P = nullptr;
    {
        TGuard G(Lock());
        auto It = LiveProcs().find(lpPrevWndFunc);
        if (It == LiveProcs().end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        P = It->second;
        ++P->Depth;
    }
    // Its destructor runs on normal return and on an exception alike, drops Depth, and deletes the
    // object when this was the last call after a deferred free.
    struct TLeave {
        TFunctionProc* P;
        ~TLeave() {
            bool Delete;
            {
                TGuard G(Lock());
                Delete = --P->Depth == 0 && P->Freed;
            }
            if (Delete) delete P;
        }
    } Leave{P};
    return P->Call(hWnd, Msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClass(const WNDCLASS* lpWndClass) {
    // Null, integer-atom and empty class names are refused before the lock is taken.
    if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
        !*lpWndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TGuard G(Lock());
    // Forces the desktop and the system classes into existence first, so an application cannot
    // register a system class name before them.
    DesktopLocked();
    const String Key = UpperCase(lpWndClass->lpszClassName);
    // The duplicate test uses the upper-cased key, so names differing only in case collide.
    if (Table().Classes.count(Key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The global atom table is called without the user lock held.
    G.unlock();
    const ATOM Atom = GlobalAddAtom(lpWndClass->lpszClassName);
    G.lock();
    auto C = std::make_shared<TClass>();
    C->Name = lpWndClass->lpszClassName;
    C->Atom = Atom;
    C->Style = lpWndClass->style;
    C->Proc = lpWndClass->lpfnWndProc;
    // A negative extra-byte count is clamped to zero.
    C->WndExtra = std::max(0, lpWndClass->cbWndExtra);
    C->Instance = lpWndClass->hInstance;
    C->Icon = lpWndClass->hIcon;
    C->Cursor = lpWndClass->hCursor;
    C->Background = lpWndClass->hbrBackground;
    Table().Classes[Key] = C;
    return Atom;
}

// The instance argument is ignored. System classes have no atom and are reported as nonexistent. A
// class with live windows is refused, and its atom is released only after the user lock is
// dropped.
BOOL UnregisterClass(const char* lpClassName, HINSTANCE) {
    TGuard G(Lock());
    auto C = FindClassLocked(lpClassName);
    if (!C || !C->Atom) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (C->Windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    Table().Classes.erase(UpperCase(C->Name));
    G.unlock();
    GlobalDeleteAtom(C->Atom);
    return TRUE;
}

// The instance argument is ignored, and lpszClassName is set to the caller's own pointer rather
// than to stored text.
BOOL GetClassInfo(HINSTANCE, const char* lpClassName, WNDCLASS* lpWndClass) {
    TGuard G(Lock());
    DesktopLocked();
    auto C = FindClassLocked(lpClassName);
    if (!C) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (lpWndClass) {
        *lpWndClass = WNDCLASS{};
        lpWndClass->style = C->Style;
        lpWndClass->lpfnWndProc = C->Proc;
        lpWndClass->cbWndExtra = C->WndExtra;
        lpWndClass->hInstance = C->Instance;
        lpWndClass->hIcon = C->Icon;
        lpWndClass->hCursor = C->Cursor;
        lpWndClass->hbrBackground = C->Background;
        lpWndClass->lpszClassName = lpClassName;
    }
    return TRUE;
}

int GetClassName(HWND hWnd, char* lpClassName, int nMaxCount) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return 0;
    // The desktop has no TClass, so a fixed name is reported for it.
    return CopyOut(W == Table().Desktop ? String("#32769") : W->Class->Name, lpClassName,
                   nMaxCount);
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

namespace {

// Read and advanced only under the lock in CreateWindowEx. Default positions cycle through ten
// cascade steps of 26 pixels: 0, 26, ..., 234, then 0 again.
int CascadeCount = 0;

// Unlinks a window from every shared structure and frees its slot; children are not touched, so
// callers free them first. The slot's generation is bumped before the index is offered for reuse.
void FreeWindowLocked(TWnd& W) {
    auto& T = Table();
    if (W.Parent != HWND_MESSAGE) {
        auto& Sib = SiblingsLocked(W);
        Sib.erase(std::remove(Sib.begin(), Sib.end(), W.Handle), Sib.end());
    }
    // Any surviving window owned by this one becomes unowned, and a stale last-active-popup link
    // is cleared.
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
    // Destroys the TWnd, so W must not be used after this line.
    T.Slots[Index].reset();
    // The generation wraps within 24 bits and skips zero: 0xFFFFFF + 1 masks to 0, which becomes
    // 1.
    T.Generations[Index] = (T.Generations[Index] + 1) & 0xFFFFFF;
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

// Children are freed before their parent, which FreeWindowLocked relies on. The final FindLocked
// check covers a handler that already freed the window.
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

// Runs in phases. Under the lock it validates the class and parent, allocates a slot, fills in the
// TWnd and places it in the z-order. Then, without the lock, it sends WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE and WM_MOVE and shows the window. Every phase looks the handle up again
// because a handler may have destroyed the window.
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
        // A parent handle that resolves to nothing fails; HWND_MESSAGE is not resolved at all.
        if (hWndParent && !MessageOnly && !Parent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // A child needs a real parent, so WS_CHILD with a null parent or with HWND_MESSAGE is
        // refused.
        if ((dwStyle & WS_CHILD) && !Parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        CurrentQueueLocked();
        auto& T = Table();
        uint32_t Index;
        // A freed slot is reused first; its generation was already bumped when it was freed, so
        // the new handle differs from the old one.
        if (!T.Free.empty()) {
            Index = T.Free.back();
            T.Free.pop_back();
        } else {
            // Keeps the largest index at IndexMask-1, so index+1 still fits in the 24 index bits.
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
        // The visible, minimised and maximised bits are held back and applied by the show step
        // after the creation messages.
        W.Style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        W.ExStyle = dwExStyle;
        W.Proc = Class->Proc;
        W.Instance = hInstance;
        W.Extra.assign(static_cast<size_t>(Class->WndExtra), 0);
        // For a child the hMenu argument is its control id; a non-child given a parent becomes
        // top-level and is owned by that parent's root.
        if (dwStyle & WS_CHILD) {
            W.Parent = hWndParent;
            W.Id = reinterpret_cast<LONG_PTR>(hMenu);
        } else if (MessageOnly) {
            W.Parent = HWND_MESSAGE;
        } else if (Parent) {
            W.Owner = RootLocked(*Parent);
        }
        if (!(dwStyle & WS_CHILD) && IsMenu(hMenu)) W.Menu = hMenu;
        // Overlapped windows, neither child nor popup, always get clip-siblings and a caption.
        if (!(dwStyle & (WS_CHILD | WS_POPUP))) W.Style |= WS_CLIPSIBLINGS | WS_CAPTION;
        const bool TopLevel = !(dwStyle & WS_CHILD);
        // CW_USEDEFAULT in X replaces Y as well. The third defaulted top-level window of the
        // process lands at (52,52), while children default to (0,0).
        if (X == CW_USEDEFAULT) {
            if (TopLevel) {
                const int Step = (CascadeCount++ % 10) * 26;
                X = Step;
                Y = Step;
            } else {
                X = Y = 0;
            }
        }
        // The default size is three quarters of the screen for top-level windows, 768 by 576 with
        // the default metrics, and zero for children; nHeight is replaced too.
        if (nWidth == CW_USEDEFAULT) {
            nWidth = TopLevel ? Metric(SM_CXSCREEN) * 3 / 4 : 0;
            nHeight = TopLevel ? Metric(SM_CYSCREEN) * 3 / 4 : 0;
        }
        // Negative sizes collapse to zero width or height.
        W.Rect = RECT{X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};
        W.NormalRect = W.Rect;
        W.Client = ClientFromWindow(W.Rect, W.Style, W.ExStyle);
        // Placed at the top of its siblings; message-only windows join no z-order list.
        if (!MessageOnly) PlaceLocked(SiblingsLocked(W), W, HWND_TOP);
        if (TopLevel && !MessageOnly) LiftOwnedLocked(W);
    }
    // Fields in the CREATESTRUCT order, carrying the position and size after default substitution.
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
    // A FALSE reply to WM_NCCREATE tears the window down with WM_NCDESTROY only; no WM_DESTROY is
    // sent.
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
    // With FALSE the first rectangle enters as the window rectangle, and whatever the procedure
    // leaves there becomes the client area, replacing the ClientFromWindow estimate.
    SendMessage(H, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&P));
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(H);
        if (!W) return nullptr;
        W->Client = P.rgrc[0];
    }
    // A WM_CREATE reply of -1 runs a full DestroyWindow; the error code is set afterwards so it is
    // not overwritten by the destroy.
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
        // Marked created before WM_SIZE and WM_MOVE are sent.
        W->Created = true;
        Client = W->Client;
    }
    // WM_SIZE carries the client size and WM_MOVE the client origin in parent coordinates, each
    // packed into 16-bit halves. A client of {4,23,196,96} reports 192 by 73 at (4,23).
    SendMessage(H, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(Client), Height(Client)));
    SendMessage(H, WM_MOVE, 0, MAKELPARAM(Client.left, Client.top));
    // Handlers of WM_SIZE or WM_MOVE may have destroyed the window.
    if (!IsWindow(H)) return nullptr;
    // A visible child is shown in place without activation; a top-level window goes through
    // ShowWindow, which applies the requested minimised or maximised state and activates it.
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

// Only the owning thread may destroy a window, and a second call during destruction returns TRUE
// without doing anything. Owned windows go first, then the window is hidden, activation, focus and
// capture are handed on, and only then are WM_DESTROY and WM_NCDESTROY sent.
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
    // Owned windows of this thread are destroyed recursively; those of other threads merely lose
    // their owner.
    for (HWND O : Owned) {
        if (IsOwnThread(O))
            DestroyWindow(O);
        else {
            TGuard G(Lock());
            if (TWnd* OW = FindLocked(O)) OW->Owner = nullptr;
        }
    }
    // Hiding goes through SetWindowPos so the uncovered screen is repainted and capture is
    // released as for any hide.
    if (Visible)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND Next = nullptr, Focus = nullptr, Capture = nullptr;
    bool WasActive = false;
    {
        TGuard G(Lock());
        auto& D = Desktop();
        // The successor is chosen while the window still exists; NextToActivateLocked excludes it
        // and everything it owns.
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
    // The deactivation, capture and focus notifications reach the window before its WM_DESTROY.
    if (WasActive) SetActiveWindow(Next);
    if (Capture) SendMessage(Capture, WM_CAPTURECHANGED, 0, 0);
    if (Focus) SendMessage(Focus, WM_KILLFOCUS, 0, 0);
    SendDestroy(hWnd);
    SendNcDestroy(hWnd);
    return TRUE;
}

// Frees every window of a thread without sending any message. Each pass frees one childless
// window, so children always go before their parents. A window still holding children is never
// picked, and the loop ends when no childless window of the thread remains.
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

// The desktop counts as a window here.
BOOL IsWindow(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W != nullptr;
}

DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* lpdwProcessId) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return 0;
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    // The process id is always the current process; the desktop reports thread 0.
    return W == Table().Desktop ? 0 : W->Thread;
}

// ---------------------------------------------------------------------------------------------
// Window longs and text

LONG_PTR GetWindowLong(HWND hWnd, int nIndex) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return 0;
    switch (nIndex) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(W->Proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(W->Instance);
        case GWL_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(W->Parent && W->Parent != HWND_MESSAGE ? W->Parent
                                                                                     : W->Owner);
        case GWL_ID:
            return W->Id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(W->Style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(W->ExStyle);
        case GWL_USERDATA:
            return W->UserData;
        default:
            if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(LONG_PTR) <= W->Extra.size()) {
                LONG_PTR V;
                // memcpy allows indices that are not multiples of the LONG_PTR size.
                std::memcpy(&V, W->Extra.data() + nIndex, sizeof V);
                return V;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

LONG_PTR SetWindowLong(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    // Style changes go through WM_STYLECHANGING, whose handler may rewrite styleNew. The value
    // left there is what gets stored, and WM_STYLECHANGED follows. The lock is released around
    // both messages, and the frame is not recalculated here.
    if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) {
        STYLESTRUCT S{};
        {
            TGuard G(Lock());
            TWnd* W = CheckLocked(hWnd);
            if (!W) return 0;
            S.styleOld = nIndex == GWL_STYLE ? W->Style : W->ExStyle;
        }
        S.styleNew = static_cast<DWORD>(dwNewLong);
        SendMessage(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex),
                    reinterpret_cast<LPARAM>(&S));
        {
            TGuard G(Lock());
            TWnd* W = CheckLocked(hWnd);
            if (!W) return 0;
            (nIndex == GWL_STYLE ? W->Style : W->ExStyle) = S.styleNew;
        }
        SendMessage(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex),
                    reinterpret_cast<LPARAM>(&S));
        return static_cast<LONG_PTR>(S.styleOld);
    }
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    // Apart from the styles, the desktop's longs cannot be changed.
    if (!W || W == Table().Desktop) return 0;
    LONG_PTR Old = 0;
    switch (nIndex) {
        case GWL_WNDPROC: {
            auto* P = reinterpret_cast<WNDPROC>(dwNewLong);
            // Only live procedure objects are accepted, so a freed or arbitrary pointer is refused
            // instead of being called later.
            if (!LiveProcs().count(P)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            Old = reinterpret_cast<LONG_PTR>(W->Proc);
            W->Proc = P;
            return Old;
        }
        case GWL_HINSTANCE:
            Old = reinterpret_cast<LONG_PTR>(W->Instance);
            W->Instance = reinterpret_cast<HINSTANCE>(dwNewLong);
            return Old;
        case GWL_HWNDPARENT:
            // Children cannot take an owner and get 0. For other windows, the new owner is
            // normalised to the root of the given window, and an unknown handle clears the owner.
            if (W->Parent) return 0;
            Old = reinterpret_cast<LONG_PTR>(W->Owner);
            {
                TWnd* O = FindLocked(reinterpret_cast<HWND>(dwNewLong));
                W->Owner = O ? RootLocked(*O) : nullptr;
            }
            return Old;
        case GWL_ID:
            Old = W->Id;
            W->Id = dwNewLong;
            return Old;
        case GWL_USERDATA:
            Old = W->UserData;
            W->UserData = dwNewLong;
            return Old;
        default:
            if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(LONG_PTR) <= W->Extra.size()) {
                std::memcpy(&Old, W->Extra.data() + nIndex, sizeof Old);
                std::memcpy(W->Extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
                return Old;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

// The change happens only if the window procedure handles WM_SETTEXT; a null string is sent as an
// empty one.
BOOL SetWindowText(HWND hWnd, const char* lpString) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""))
               ? TRUE
               : FALSE;
}

// The buffer is emptied first, so a procedure that ignores WM_GETTEXT leaves an empty string;
// nMaxCount travels as wParam.
int GetWindowText(HWND hWnd, char* lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    lpString[0] = 0;
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                        reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Relatives, enumeration and search

HWND GetDesktopWindow() {
    TGuard G(Lock());
    return DesktopLocked()->Handle;
}

// Children report their parent and popups their owner; an overlapped window reports null even when
// owned.
HWND GetParent(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return nullptr;
    if (W->Style & WS_CHILD) return W->Parent;
    return (W->Style & WS_POPUP) ? W->Owner : nullptr;
}

// Moves a window under a new parent, or to the top level for null or the desktop. A window cannot
// move into itself or one of its descendants. The style is not changed and the rectangle keeps its
// numbers in the new parent's space. The old parent is returned, with the desktop handle standing
// for top-level.
HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    HWND Old;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWndChild);
        if (!W || W == Table().Desktop) return nullptr;
        TWnd* NewParent = hWndNewParent ? CheckLocked(hWndNewParent) : nullptr;
        if (hWndNewParent && !NewParent) return nullptr;
        if (NewParent == Table().Desktop) NewParent = nullptr;
        if (NewParent && InSubtreeLocked(hWndChild, NewParent->Handle)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const RECT OldScreen = ScreenRectLocked(*W);
        Old = W->Parent ? W->Parent : DesktopLocked()->Handle;
        auto& Sib = SiblingsLocked(*W);
        Sib.erase(std::remove(Sib.begin(), Sib.end(), hWndChild), Sib.end());
        // Called while Parent still names the old parent, so the old place is repainted before the
        // link changes.
        InvalidateUncoveredLocked(*W, OldScreen);
        W->Parent = NewParent ? NewParent->Handle : nullptr;
        // Gaining a parent drops any owner.
        if (NewParent) W->Owner = nullptr;
        // The window keeps its rectangle relative to the new parent's client area, as the
        // platform does.
        PlaceLocked(SiblingsLocked(*W), *W, HWND_TOP);
        if (IsVisibleLocked(*W)) InvalidateLocked(*W, nullptr, true, true);
    }
    return Old;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hwnd);
    if (!W || W == Table().Desktop) return nullptr;
    switch (gaFlags) {
        case GA_PARENT:
            // Top-level and message-only windows both report the desktop as their parent.
            return W->Parent && W->Parent != HWND_MESSAGE ? W->Parent : DesktopLocked()->Handle;
        case GA_ROOT:
            return RootLocked(*W);
        case GA_ROOTOWNER: {
            // Starts at the root and follows owners up; an owner that no longer resolves ends the
            // climb.
            TWnd* R = FindLocked(RootLocked(*W));
            while (R && R->Owner) {
                TWnd* O = FindLocked(R->Owner);
                if (!O) break;
                R = O;
            }
            return R ? R->Handle : nullptr;
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

// GW_OWNER and GW_CHILD also work on the desktop, while sibling queries are refused for the
// desktop and message-only windows. Lists run top to bottom, so GW_HWNDNEXT is the window just
// below.
HWND GetWindow(HWND hWnd, UINT uCmd) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return nullptr;
    if (uCmd == GW_OWNER) return W->Owner;
    if (uCmd == GW_CHILD) return W->Children.empty() ? nullptr : W->Children.front();
    if (W == Table().Desktop || W->Parent == HWND_MESSAGE) return nullptr;
    auto& Sib = SiblingsLocked(*W);
    auto It = std::find(Sib.begin(), Sib.end(), hWnd);
    switch (uCmd) {
        case GW_HWNDFIRST:
            return Sib.front();
        case GW_HWNDLAST:
            return Sib.back();
        case GW_HWNDNEXT:
            return It != Sib.end() && It + 1 != Sib.end() ? *(It + 1) : nullptr;
        case GW_HWNDPREV:
            // When the window is missing from its list, NEXT and PREV give null, while FIRST and
            // LAST still answer.
            return It != Sib.end() && It != Sib.begin() ? *(It - 1) : nullptr;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) {
    TGuard G(Lock());
    // A null handle asks for the topmost top-level window.
    TWnd* W = hWnd ? CheckLocked(hWnd) : DesktopLocked();
    if (!W || W->Children.empty()) return nullptr;
    return W->Children.front();
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    TGuard G(Lock());
    // Strict: a window is not its own child.
    return IsDescendantLocked(hWndParent, hWnd) ? TRUE : FALSE;
}

// SetActiveWindow records the activated window on every owner up the chain. The record is honoured
// only if that popup is still owned by hWnd, visible and not being destroyed; otherwise hWnd
// itself is returned.
HWND GetLastActivePopup(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return nullptr;
    TWnd* P = FindLocked(W->LastActivePopup);
    if (P && !P->Destroying && OwnedByLocked(*P, hWnd) && (P->Style & WS_VISIBLE)) return P->Handle;
    return hWnd;
}

namespace {

// Works on a copy taken under the lock and calls back without it, so callbacks may create or
// destroy windows. Windows destroyed meanwhile are skipped, and a FALSE from the callback stops
// the walk and returns FALSE.
BOOL EnumList(std::vector<HWND> List, WNDENUMPROC Proc, LPARAM lParam) {
    if (!Proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (HWND H : List)
        if (IsWindow(H) && !Proc(H, lParam)) return FALSE;
    return TRUE;
}

// Depth-first pre-order, each level in z-order from the top.
void CollectDescendantsLocked(const TWnd& W, std::vector<HWND>& Out) {
    for (HWND H : W.Children) {
        Out.push_back(H);
        if (TWnd* C = FindLocked(H)) CollectDescendantsLocked(*C, Out);
    }
}

bool Matches(const TWnd& W, const char* Class, const char* Title) {
    // A null filter matches anything; the class may be given as a name or an atom and is compared
    // case-insensitively.
    if (Class && ClassKey(Class) != UpperCase(W.Class->Name)) return false;
    if (Title && !SameText(W.Text, Title)) return false;
    return true;
}

// Message-only windows are listed in slot order; they have no z-order.
std::vector<HWND> MessageOnlyLocked() {
    std::vector<HWND> List;
    for (TWnd* W : AllWindowsLocked())
        if (W->Parent == HWND_MESSAGE) List.push_back(W->Handle);
    return List;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    std::vector<HWND> List;
    {
        TGuard G(Lock());
        // Only top-level windows; message-only windows are not among the desktop's children.
        List = DesktopLocked()->Children;
    }
    return EnumList(std::move(List), lpEnumFunc, lParam);
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    std::vector<HWND> List;
    {
        TGuard G(Lock());
        // A null parent enumerates every window under the desktop, top-level ones and their
        // descendants.
        TWnd* W = hWndParent ? CheckLocked(hWndParent) : DesktopLocked();
        if (!W) return FALSE;
        CollectDescendantsLocked(*W, List);
    }
    return EnumList(std::move(List), lpEnumFunc, lParam);
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
    std::vector<HWND> List;
    {
        TGuard G(Lock());
        // Only the thread's top-level windows, in z-order.
        for (HWND H : DesktopLocked()->Children)
            if (TWnd* W = FindLocked(H); W && W->Thread == dwThreadId) List.push_back(H);
    }
    return EnumList(std::move(List), lpfn, lParam);
}

HWND FindWindow(const char* lpClassName, const char* lpWindowName) {
    return FindWindowEx(nullptr, nullptr, lpClassName, lpWindowName);
}

// Searches only the direct children of the parent. A null parent means top-level windows and
// HWND_MESSAGE means message-only ones. An hWndChildAfter not in the list returns null without
// setting an error, while a search with no match sets ERROR_FILE_NOT_FOUND.
HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, const char* lpszClass,
                  const char* lpszWindow) {
    TGuard G(Lock());
    std::vector<HWND> List;
    if (hWndParent == HWND_MESSAGE) {
        List = MessageOnlyLocked();
    } else {
        TWnd* P = hWndParent ? CheckLocked(hWndParent) : DesktopLocked();
        if (!P) return nullptr;
        List = P->Children;
    }
    auto It = List.begin();
    if (hWndChildAfter) {
        It = std::find(List.begin(), List.end(), hWndChildAfter);
        if (It == List.end()) return nullptr;
        ++It;
    }
    for (; It != List.end(); ++It)
        if (TWnd* W = FindLocked(*It); W && !W->Destroying && Matches(*W, lpszClass, lpszWindow))
            return *It;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Geometry

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpRect) return FALSE;
    *lpRect = ScreenRectLocked(*W);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpRect) return FALSE;
    *lpRect = RECT{0, 0, Width(W->Client), Height(W->Client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpPoint) return FALSE;
    const RECT C = ScreenClientLocked(*W);
    lpPoint->x += C.left;
    lpPoint->y += C.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpPoint) return FALSE;
    const RECT C = ScreenClientLocked(*W);
    lpPoint->x -= C.left;
    lpPoint->y -= C.top;
    return TRUE;
}

// A null handle stands for the screen. The shift from one client origin to the other is added to
// every point and returned packed, each half truncated to 16 bits. From a client at (100,50) to
// one at (40,20), Dx is 60 and Dy is 30.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints) {
    TGuard G(Lock());
    POINT From{0, 0}, To{0, 0};
    if (hWndFrom) {
        TWnd* W = CheckLocked(hWndFrom);
        if (!W) return 0;
        const RECT C = ScreenClientLocked(*W);
        From = POINT{C.left, C.top};
    }
    if (hWndTo) {
        TWnd* W = CheckLocked(hWndTo);
        if (!W) return 0;
        const RECT C = ScreenClientLocked(*W);
        To = POINT{C.left, C.top};
    }
    const int Dx = From.x - To.x, Dy = From.y - To.y;
    for (UINT I = 0; lpPoints && I < cPoints; ++I) {
        lpPoints[I].x += Dx;
        lpPoints[I].y += Dy;
    }
    return MAKELPARAM(Dx, Dy);
}

// Inverse of the frame inset in ClientFromWindow, plus one menu height on top. Client
// {0,0,200,100} with a thick frame and caption becomes {-4,-23,204,104}, and with a menu the top
// becomes -42.
BOOL AdjustWindowRectEx(RECT* lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect) return FALSE;
    const TFrame F = FrameOf(dwStyle, dwExStyle);
    lpRect->left -= F.Border;
    lpRect->right += F.Border;
    lpRect->top -= F.Border + F.Caption + (bMenu ? Metric(SM_CYMENU) : 0);
    lpRect->bottom += F.Border;
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

namespace {

// Children are tried in z-order and the first one whose window rectangle holds the point wins;
// hidden and transparent ones are skipped. A disabled child returns null, so the point falls back
// to its parent one level up.
HWND ChildAtLocked(TWnd& W, POINT ScreenPt, bool SkipDisabled) {
    for (HWND H : W.Children) {
        TWnd* C = FindLocked(H);
        if (!C || !(C->Style & WS_VISIBLE) || (C->ExStyle & WS_EX_TRANSPARENT)) continue;
        if (!Contains(ScreenRectLocked(*C), ScreenPt)) continue;
        if (SkipDisabled && (C->Style & WS_DISABLED)) return nullptr;
        HWND Deeper = ChildAtLocked(*C, ScreenPt, SkipDisabled);
        return Deeper ? Deeper : H;
    }
    return nullptr;
}

}  // namespace

namespace UserDetail {

// The window the mouse is over: the topmost visible top-level window containing the point,
// then its deepest visible child there. A disabled child leaves the point to its parent.
HWND WindowAtLocked(POINT ScreenPt) {
    for (HWND H : DesktopLocked()->Children) {
        TWnd* W = FindLocked(H);
        if (!W || !(W->Style & WS_VISIBLE) || (W->ExStyle & WS_EX_TRANSPARENT)) continue;
        if (!Contains(ScreenRectLocked(*W), ScreenPt)) continue;
        // A disabled top-level window still receives the point itself.
        if (W->Style & WS_DISABLED) return H;
        HWND C = ChildAtLocked(*W, ScreenPt, true);
        return C ? C : H;
    }
    return nullptr;
}

}  // namespace UserDetail

HWND WindowFromPoint(POINT Point) {
    TGuard G(Lock());
    return WindowAtLocked(Point);
}

// Point is in the parent's client coordinates but is tested against the parent's whole window
// rectangle. The first child containing it is returned, whether hidden or disabled; a point
// outside the parent gives null, and otherwise the parent itself is returned.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWndParent);
    if (!W) return nullptr;
    const RECT C = ScreenClientLocked(*W);
    const POINT S{Point.x + C.left, Point.y + C.top};
    if (!Contains(ScreenRectLocked(*W), S)) return nullptr;
    for (HWND H : W->Children) {
        TWnd* K = FindLocked(H);
        if (K && Contains(ScreenRectLocked(*K), S)) return H;
    }
    return hWndParent;
}

// ---------------------------------------------------------------------------------------------
// Position, size, z-order and visibility

namespace {

// Runs on the window's own thread. WM_WINDOWPOSCHANGING may rewrite any WINDOWPOS field before the
// new rectangle is computed. WM_NCCALCSIZE runs only on a move, resize or frame change. The new
// state is applied under the lock, and capture, activation and WM_WINDOWPOSCHANGED follow with the
// lock released.
BOOL SetPosInThread(HWND hWnd, HWND After, int X, int Y, int Cx, int Cy, UINT Flags) {
    WINDOWPOS WP{hWnd, After, X, Y, Cx, Cy, Flags};
    if (!(Flags & SWP_NOSENDCHANGING))
        SendMessage(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&WP));
    RECT OldRect, OldClient, NewRect;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return FALSE;
        OldRect = W->Rect;
        OldClient = W->Client;
        NewRect = OldRect;
        // Old {10,10,110,60} moved to (30,5) becomes {30,5,130,55}; SWP_NOSIZE keeps the 100 by 50
        // size.
        if (!(WP.flags & SWP_NOMOVE))
            NewRect = Offset(NewRect, WP.x - OldRect.left, WP.y - OldRect.top);
        if (!(WP.flags & SWP_NOSIZE)) {
            NewRect.right = NewRect.left + std::max(0, WP.cx);
            NewRect.bottom = NewRect.top + std::max(0, WP.cy);
        }
    }
    const bool Resized = Width(NewRect) != Width(OldRect) || Height(NewRect) != Height(OldRect);
    const bool Moved = NewRect.left != OldRect.left || NewRect.top != OldRect.top;
    RECT NewClient = OldClient;
    if (Resized || Moved || (WP.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS P{};
        P.rgrc[0] = NewRect;
        P.rgrc[1] = OldRect;
        P.rgrc[2] = OldClient;
        P.lppos = &WP;
        // TRUE form: the new window, old window and old client rectangles go in, and the first
        // slot comes back as the new client area.
        SendMessage(hWnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&P));
        NewClient = P.rgrc[0];
    }
    bool Hidden = false, Shown = false, TopLevel = false;
    HWND CaptureLost = nullptr;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return FALSE;
        TopLevel = !W->Parent;
        // An invisible window uncovered nothing, so it passes an empty rectangle that
        // InvalidateUncoveredLocked ignores.
        const RECT OldScreen = IsVisibleLocked(*W) ? ScreenRectLocked(*W) : RECT{0, 0, 0, 0};
        // A top-level window that moves without changing size takes along the pixels of it
        // that show, and paints the rest again; a window that moves otherwise paints itself
        // again whole at its new place.
        std::vector<TSavedBits> Bits;
        // SaveWindowBitsLocked comes last in the condition, so it runs only when copying is
        // allowed; if it fails, the window is repainted whole instead.
        const bool CopyBits = TopLevel && Moved && !Resized && IsVisibleLocked(*W) &&
                              !(WP.flags & (SWP_NOCOPYBITS | SWP_NOREDRAW | SWP_HIDEWINDOW |
                                            SWP_FRAMECHANGED)) &&
                              SaveWindowBitsLocked(*W, Bits);
        W->Rect = NewRect;
        W->Client = NewClient;
        // NormalRect follows the window only in the normal state, so restoring after a minimise or
        // maximise returns to it.
        if (!(W->Style & (WS_MINIMIZE | WS_MAXIMIZE))) W->NormalRect = NewRect;
        if (!(WP.flags & SWP_NOZORDER) && W->Parent != HWND_MESSAGE)
            ZOrderLocked(*W, WP.hwndInsertAfter, !(WP.flags & SWP_NOOWNERZORDER));
        if ((WP.flags & SWP_SHOWWINDOW) && !(W->Style & WS_VISIBLE)) {
            W->Style |= WS_VISIBLE;
            Shown = true;
        }
        if ((WP.flags & SWP_HIDEWINDOW) && (W->Style & WS_VISIBLE)) {
            W->Style &= ~WS_VISIBLE;
            Hidden = true;
        }
        // These flags are reported to WM_WINDOWPOSCHANGED handlers only.
        if (NewClient.left == OldClient.left && NewClient.top == OldClient.top)
            WP.flags |= SWP_NOCLIENTMOVE;
        if (Width(NewClient) == Width(OldClient) && Height(NewClient) == Height(OldClient))
            WP.flags |= SWP_NOCLIENTSIZE;
        if (!(WP.flags & SWP_NOREDRAW)) {
            // The whole window repaints when it appears, moves without copied pixels, changes
            // client size or changes frame.
            if (IsVisibleLocked(*W) &&
                (Shown || (Moved && !CopyBits) || Width(NewClient) != Width(OldClient) ||
                 Height(NewClient) != Height(OldClient) || (WP.flags & SWP_FRAMECHANGED)))
                InvalidateLocked(*W, nullptr, true, true);
            if (Hidden || ((Moved || Resized) && IsVisibleLocked(*W)))
                InvalidateUncoveredLocked(*W, OldScreen);
            // The saved pixels are put back after the invalidations, at the window's new place.
            if (CopyBits) RestoreWindowBitsLocked(*W, OldScreen, Bits);
        }
        // Hiding a window releases capture held by it or by any of its descendants.
        if (Hidden && InSubtreeLocked(hWnd, Desktop().Capture)) {
            CaptureLost = Desktop().Capture;
            Desktop().Capture = nullptr;
        }
    }
    if (CaptureLost) SendMessage(CaptureLost, WM_CAPTURECHANGED, 0, 0);
    // A hidden top-level window that was active hands activation to the successor chosen by
    // NextToActivateLocked.
    if (Hidden && TopLevel) {
        HWND Next = nullptr;
        bool WasActive;
        {
            TGuard G(Lock());
            WasActive = Desktop().Active == hWnd;
            if (WasActive) Next = NextToActivateLocked(hWnd);
        }
        if (WasActive) SetActiveWindow(Next);
    }
    // IsWindowVisible checks the whole parent chain, so an activation request for a window that is
    // not on screen is dropped.
    if (TopLevel && !(WP.flags & SWP_NOACTIVATE) && !Hidden && IsWindowVisible(hWnd))
        SetActiveWindow(hWnd);
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        // A window destroyed by a handler gets no WM_WINDOWPOSCHANGED, yet the call still
        // succeeds.
        if (!W) return TRUE;
        // The final rectangle is reported, which may differ from the request after the handlers
        // ran.
        WP.x = W->Rect.left;
        WP.y = W->Rect.top;
        WP.cx = Width(W->Rect);
        WP.cy = Height(W->Rect);
    }
    SendMessage(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&WP));
    return TRUE;
}

}  // namespace

// By default a maximised window covers the screen, or the parent's client area for a child, with
// its border pushed just outside. A thick-framed top-level window gets 1032 by 776 at (-4,-4).
// WM_GETMINMAXINFO may change any of it.
MINMAXINFO UserDetail::MinMaxOf(HWND hWnd) {
    MINMAXINFO MI{};
    bool Child = false;
    RECT ParentClient{};
    DWORD Style = 0, ExStyle = 0;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return MI;
        Child = W->Parent && W->Parent != HWND_MESSAGE;
        Style = W->Style;
        ExStyle = W->ExStyle;
        if (Child) {
            TWnd* P = FindLocked(W->Parent);
            if (P) ParentClient = RECT{0, 0, Width(P->Client), Height(P->Client)};
        }
    }
    const int Border = FrameOf(Style, ExStyle).Border;
    const int ScreenW = Child ? Width(ParentClient) : Metric(SM_CXSCREEN);
    const int ScreenH = Child ? Height(ParentClient) : Metric(SM_CYSCREEN);
    MI.ptMaxSize = POINT{ScreenW + 2 * Border, ScreenH + 2 * Border};
    MI.ptMaxPosition = POINT{-Border, -Border};
    MI.ptMinTrackSize = POINT{Metric(SM_CXMINTRACK), Metric(SM_CYMINTRACK)};
    MI.ptMaxTrackSize = POINT{Metric(SM_CXMAXTRACK), Metric(SM_CYMAXTRACK)};
    SendMessage(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MI));
    return MI;
}

namespace {

// Only sends WM_SHOWWINDOW with SW_PARENTOPENING or SW_PARENTCLOSING to top-level windows directly
// owned by Owner; any actual state change is up to the receiving procedure. Showing targets those
// marked HiddenByOwner and hiding targets those now visible.
void ShowOwnedPopups(HWND Owner, bool Show) {
    std::vector<HWND> Owned;
    {
        TGuard G(Lock());
        for (HWND H : DesktopLocked()->Children)
            if (TWnd* W = FindLocked(H);
                W && W->Owner == Owner && (Show ? W->HiddenByOwner : (W->Style & WS_VISIBLE) != 0))
                Owned.push_back(H);
    }
    for (HWND H : Owned)
        SendMessage(H, WM_SHOWWINDOW, Show ? TRUE : FALSE,
                    Show ? SW_PARENTOPENING : SW_PARENTCLOSING);
}

// Where minimised top-level windows park: side by side along the bottom of the screen.
RECT MinimizedRectLocked(TWnd& W) {
    // A stored MinPosition other than (-1,-1) is reused. Otherwise the slot is the number of other
    // minimised siblings, laid out left to right and wrapping. On the default screen Cx is 160 and
    // the modulus is max(160, 865) = 865, so slot 5 sits at x 800, slot 6 wraps to 95, and every
    // slot has y 744.
    const int Cx = Metric(SM_CXMINIMIZED), Cy = Metric(SM_CYMINIMIZED);
    if (W.MinPosition.x != -1 || W.MinPosition.y != -1)
        return RECT{W.MinPosition.x, W.MinPosition.y, W.MinPosition.x + Cx, W.MinPosition.y + Cy};
    RECT Area = ParentClientScreenLocked(W);
    // A child's area is moved into its parent's client coordinates.
    if (W.Parent) Area = RECT{0, 0, Width(Area), Height(Area)};
    int Slot = 0;
    for (HWND H : SiblingsLocked(W)) {
        TWnd* S = FindLocked(H);
        if (S && S != &W && (S->Style & WS_MINIMIZE)) ++Slot;
    }
    const int X = Area.left + (Slot * Cx) % std::max(Cx, Width(Area) - Cx + 1);
    return RECT{X, Area.bottom - Cy, X + Cx, Area.bottom};
}

// Snapshots the state, then acts through SetPosInThread. The result is the previous visibility,
// except that SW_HIDE returns FALSE when the window was already hidden and an unknown command
// fails with ERROR_INVALID_PARAMETER.
BOOL ShowInThread(HWND hWnd, int nCmdShow) {
    bool WasVisible, Min, Max, TopLevel, RestoreMax;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W || W == Table().Desktop) return FALSE;
        WasVisible = W->Style & WS_VISIBLE;
        Min = W->Style & WS_MINIMIZE;
        Max = W->Style & WS_MAXIMIZE;
        TopLevel = !W->Parent;
        RestoreMax = W->RestoreToMaximized;
    }
    auto ShowMsg = [&] {
        // WM_SHOWWINDOW is sent only when the window is becoming visible.
        if (!WasVisible) SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    };
    auto JustShow = [&] {
        if (!WasVisible)
            SetPosInThread(
                hWnd, nullptr, 0, 0, 0, 0,
                SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    auto Activate = [&] {
        if (TopLevel && IsWindow(hWnd)) SetActiveWindow(hWnd);
    };
    // The minimised and maximised bits are set before the move, so SetPosInThread leaves
    // NormalRect alone. SWP_FRAMECHANGED forces a new client calculation and a repaint.
    auto ApplyState = [&](DWORD Set, const RECT& R) {
        {
            TGuard G(Lock());
            TWnd* W = FindLocked(hWnd);
            if (!W) return;
            W->Style = (W->Style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | Set;
        }
        SetPosInThread(hWnd, nullptr, R.left, R.top, Width(R), Height(R),
                       SWP_SHOWWINDOW | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    };
    // Remembers the normal rectangle only when leaving the normal state, stores the maximised
    // position, and fills the rectangle from MinMaxOf. Coming from minimised, owned popups are
    // shown again.
    auto Maximize = [&] {
        {
            TGuard G(Lock());
            TWnd* W = FindLocked(hWnd);
            if (W && !Min && !Max) W->NormalRect = W->Rect;
        }
        const MINMAXINFO MI = MinMaxOf(hWnd);
        {
            TGuard G(Lock());
            if (TWnd* W = FindLocked(hWnd)) W->MaxPosition = MI.ptMaxPosition;
        }
        ApplyState(WS_MAXIMIZE,
                   RECT{MI.ptMaxPosition.x, MI.ptMaxPosition.y, MI.ptMaxPosition.x + MI.ptMaxSize.x,
                        MI.ptMaxPosition.y + MI.ptMaxSize.y});
        if (Min && TopLevel) ShowOwnedPopups(hWnd, true);
    };
    switch (nCmdShow) {
        case SW_HIDE:
            if (!WasVisible) return FALSE;
            SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
            SetPosInThread(
                hWnd, nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE: {
            ShowMsg();
            if (!Min) {
                RECT R;
                {
                    TGuard G(Lock());
                    TWnd* W = FindLocked(hWnd);
                    if (!W) return FALSE;
                    // Minimising a maximised window keeps the older normal rectangle, and
                    // RestoreToMaximized remembers to maximise again on SW_RESTORE.
                    if (!Max) W->NormalRect = W->Rect;
                    W->RestoreToMaximized = Max;
                    R = MinimizedRectLocked(*W);
                    // The chosen spot is remembered, so the next minimise of this window reuses
                    // it.
                    W->MinPosition = POINT{R.left, R.top};
                }
                ApplyState(WS_MINIMIZE, R);
                if (TopLevel) ShowOwnedPopups(hWnd, false);
            } else {
                JustShow();
            }
            // Only SW_SHOWMINIMIZED activates; the other minimise commands pass activation on if
            // this window held it.
            if (nCmdShow == SW_SHOWMINIMIZED) {
                Activate();
            } else if (TopLevel) {
                HWND Next = nullptr;
                bool WasActive;
                {
                    TGuard G(Lock());
                    WasActive = Desktop().Active == hWnd;
                    if (WasActive) Next = NextToActivateLocked(hWnd);
                }
                if (WasActive) SetActiveWindow(Next);
            }
            break;
        }
        case SW_SHOWMAXIMIZED:
            ShowMsg();
            if (!Max)
                Maximize();
            else
                JustShow();
            Activate();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
        case SW_SHOWNOACTIVATE:
            ShowMsg();
            // Only SW_RESTORE brings a formerly maximised window back to maximised; the other
            // restore commands return to NormalRect.
            if (Min && RestoreMax && nCmdShow == SW_RESTORE) {
                Maximize();
            } else if (Min || Max) {
                RECT R;
                {
                    TGuard G(Lock());
                    TWnd* W = FindLocked(hWnd);
                    if (!W) return FALSE;
                    R = W->NormalRect;
                    W->RestoreToMaximized = false;
                }
                ApplyState(0, R);
                if (Min && TopLevel) ShowOwnedPopups(hWnd, true);
            } else {
                JustShow();
            }
            if (nCmdShow != SW_SHOWNOACTIVATE) Activate();
            break;
        case SW_SHOW:
            ShowMsg();
            JustShow();
            Activate();
            break;
        case SW_SHOWNA:
            ShowMsg();
            JustShow();
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    return WasVisible ? TRUE : FALSE;
}

}  // namespace

// Validated on the caller's thread, then executed on the window's thread through
// RunInWindowThread; the desktop cannot be positioned.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W || W == Table().Desktop) return FALSE;
    }
    return static_cast<BOOL>(RunInWindowThread(hWnd, [=] {
        return static_cast<LRESULT>(SetPosInThread(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags));
    }));
}

BOOL BringWindowToTop(HWND hWnd) {
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Executed on the window's thread like SetWindowPos.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return static_cast<BOOL>(RunInWindowThread(
        hWnd, [=] { return static_cast<LRESULT>(ShowInThread(hWnd, nCmdShow)); }));
}

BOOL IsWindowVisible(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && IsVisibleLocked(*W) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && (W->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && (W->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W || !lpwndpl) return FALSE;
    lpwndpl->length = WINDOWPLACEMENT_SIZE;
    lpwndpl->flags = W->RestoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    // The show command is derived from the current style, checking minimised before maximised.
    lpwndpl->showCmd = (W->Style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (W->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = W->MinPosition;
    lpwndpl->ptMaxPosition = W->MaxPosition;
    lpwndpl->rcNormalPosition = W->NormalRect;
    return TRUE;
}

// The normal rectangle is applied immediately only if the window is in the normal state; otherwise
// it waits for the next restore. The show command then goes through ShowWindow. The minimised
// position changes only when WPF_SETMINPOSITION is set.
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl || lpwndpl->length != WINDOWPLACEMENT_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool Normal;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W) return FALSE;
        W->NormalRect = lpwndpl->rcNormalPosition;
        if (lpwndpl->flags & WPF_SETMINPOSITION) W->MinPosition = lpwndpl->ptMinPosition;
        W->MaxPosition = lpwndpl->ptMaxPosition;
        W->RestoreToMaximized = lpwndpl->flags & WPF_RESTORETOMAXIMIZED;
        Normal = !(W->Style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    const RECT& R = lpwndpl->rcNormalPosition;
    if (Normal)
        SetWindowPos(hWnd, nullptr, R.left, R.top, Width(R), Height(R),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Activation, focus, capture, enabling

HWND GetActiveWindow() {
    TGuard G(Lock());
    return Desktop().Active;
}

// Foreground and active window are the same here.
HWND GetForegroundWindow() {
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

// Activates the root of the given window; message-only windows cannot be active. Activating the
// current window sends nothing. The old window is deactivated and loses focus, WM_ACTIVATEAPP
// follows when needed, and the new window is raised and then receives WM_NCACTIVATE and
// WM_ACTIVATE.
HWND SetActiveWindow(HWND hWnd) {
    HWND Old, FocusLost = nullptr;
    std::vector<HWND> AppWindows;
    {
        TGuard G(Lock());
        if (hWnd) {
            TWnd* W = CheckLocked(hWnd);
            if (!W || W == Table().Desktop) return nullptr;
            hWnd = RootLocked(*W);
            if (W->Parent == HWND_MESSAGE) return nullptr;
        }
        auto& D = Desktop();
        Old = D.Active;
        if (Old == hWnd) return Old;
        // A stale old handle is dropped so no message goes to it.
        if (Old && !FindLocked(Old)) Old = nullptr;
        D.Active = hWnd;
        if (hWnd) {
            TWnd* W = FindLocked(hWnd);
            // Every owner up the chain records this window for GetLastActivePopup.
            for (HWND O = W->Owner; O;) {
                TWnd* OW = FindLocked(O);
                if (!OW) break;
                OW->LastActivePopup = hWnd;
                O = OW->Owner;
            }
        }
        if (Old && InSubtreeLocked(Old, D.Focus)) {
            FocusLost = D.Focus;
            D.Focus = nullptr;
        }
        // True exactly when one side is null: WM_ACTIVATEAPP goes to every top-level window only
        // when activation appears from none or disappears entirely.
        if (!Old != !hWnd)
            for (HWND H : DesktopLocked()->Children) AppWindows.push_back(H);
    }
    // Read before any message runs, since a handler could change the state.
    const bool Minimized = hWnd && IsIconic(hWnd);
    if (Old) {
        SendMessage(Old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(Old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(Old)),
                    reinterpret_cast<LPARAM>(hWnd));
    }
    if (FocusLost) SendMessage(FocusLost, WM_KILLFOCUS, 0, 0);
    for (HWND H : AppWindows) SendMessage(H, WM_ACTIVATEAPP, hWnd ? TRUE : FALSE, 0);
    if (hWnd && IsWindow(hWnd)) {
        // SWP_NOACTIVATE keeps the raise from calling back into SetActiveWindow.
        SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(hWnd, WM_NCACTIVATE, TRUE, 0);
        // The window activated by a click says so: the input code marks it.
        const WORD How = ActivationByClick() ? WA_CLICKACTIVE : WA_ACTIVE;
        SendMessage(hWnd, WM_ACTIVATE, MAKEWPARAM(How, Minimized), reinterpret_cast<LPARAM>(Old));
    }
    return Old;
}

HWND GetFocus() {
    TGuard G(Lock());
    return Desktop().Focus;
}

// Focusing a window first activates its root unless that root is already active or the window is
// message-only. A null handle just clears the focus.
HWND SetFocus(HWND hWnd) {
    if (hWnd) {
        HWND Root;
        {
            TGuard G(Lock());
            TWnd* W = CheckLocked(hWnd);
            if (!W || W == Table().Desktop) return nullptr;
            Root = RootLocked(*W);
            if (Desktop().Active == Root || W->Parent == HWND_MESSAGE) Root = nullptr;
        }
        if (Root) SetActiveWindow(Root);
    }
    HWND Old;
    {
        TGuard G(Lock());
        // The window may have died during activation.
        if (hWnd && !FindLocked(hWnd)) return nullptr;
        Old = Desktop().Focus;
        if (Old == hWnd) return Old;
        Desktop().Focus = hWnd;
    }
    if (Old) SendMessage(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // WM_SETFOCUS is sent only if the WM_KILLFOCUS handler left the focus where it was set.
    if (hWnd && GetFocus() == hWnd)
        SendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
    return Old;
}

HWND GetCapture() {
    TGuard G(Lock());
    return Desktop().Capture;
}

// A null handle clears capture. The previous holder is notified only when the holder actually
// changes.
HWND SetCapture(HWND hWnd) {
    HWND Old;
    {
        TGuard G(Lock());
        if (hWnd && !CheckLocked(hWnd)) return nullptr;
        Old = Desktop().Capture;
        Desktop().Capture = hWnd;
    }
    if (Old && Old != hWnd) SendMessage(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return Old;
}

BOOL ReleaseCapture() {
    HWND Old;
    {
        TGuard G(Lock());
        Old = Desktop().Capture;
        Desktop().Capture = nullptr;
    }
    if (Old) SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
    // Always succeeds, even when nothing held capture.
    return TRUE;
}

// Returns the previous disabled state, so nonzero means the window was disabled. Disabling sends
// WM_CANCELMODE before the style changes, then WM_ENABLE, and finally clears focus if it was
// inside the window and is still there.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    bool WasDisabled;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W) return FALSE;
        WasDisabled = W->Style & WS_DISABLED;
    }
    // A request matching the current state, such as disabling an already disabled window, sends
    // nothing.
    if (WasDisabled == !bEnable) return WasDisabled;
    if (!bEnable) SendMessage(hWnd, WM_CANCELMODE, 0, 0);
    HWND Focus = nullptr;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return WasDisabled;
        if (bEnable)
            W->Style &= ~WS_DISABLED;
        else
            W->Style |= WS_DISABLED;
        if (!bEnable && InSubtreeLocked(hWnd, Desktop().Focus)) Focus = Desktop().Focus;
    }
    SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    if (Focus && GetFocus() == Focus) SetFocus(nullptr);
    return WasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    TGuard G(Lock());
    TWnd* W = FindLocked(hWnd);
    return W && IsEnabledLocked(*W) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Metrics and the control surface

int GetSystemMetrics(int nIndex) {
    return Metric(nIndex);
}

// Out-of-range indices are ignored; an override also beats a derived metric such as
// SM_CXMAXIMIZED.
void ZynSetSystemMetric(int nIndex, int Value) {
    if (nIndex < 0 || nIndex >= SM_CMETRICS) return;
    Metrics[nIndex] = Value;
    MetricSet[nIndex] = true;
}

// Only the flags are cleared; the stored values stay but are no longer read.
void ZynResetSystemMetrics() {
    for (auto& S : MetricSet) S = false;
}

// Includes message-only windows and excludes the desktop.
int ZynWindowCount() {
    TGuard G(Lock());
    return Table().Count;
}

namespace {

// At least eight hex digits.
String Hex(uintptr_t V) {
    return IntToHex(static_cast<uint64_t>(V), 8);
}

// One line per window: indent of two spaces per depth, handle, class, text, screen rectangle and
// both styles, followed by its children in z-order.
void DumpLocked(const TWnd& W, int Depth, String& Out) {
    const RECT R = ScreenRectLocked(W);
    Out += StringOfChar(' ', Depth * 2) + Hex(reinterpret_cast<uintptr_t>(W.Handle)) + " \"" +
           W.Class->Name + "\" \"" + W.Text + "\" (" + IntToStr(R.left) + "," + IntToStr(R.top) +
           ")-(" + IntToStr(R.right) + "," + IntToStr(R.bottom) + ") style " +
           IntToHex(static_cast<uint64_t>(W.Style), 8) + " exstyle " +
           IntToHex(static_cast<uint64_t>(W.ExStyle), 8) + "\n";
    for (HWND H : W.Children)
        if (TWnd* C = FindLocked(H)) DumpLocked(*C, Depth + 1, Out);
}

}  // namespace

// A null root dumps every top-level tree; a root that does not resolve yields an empty string.
String ZynDumpWindowTree(HWND Root) {
    TGuard G(Lock());
    String Out;
    if (Root) {
        if (TWnd* W = FindLocked(Root)) DumpLocked(*W, 0, Out);
        return Out;
    }
    for (HWND H : DesktopLocked()->Children)
        if (TWnd* W = FindLocked(H)) DumpLocked(*W, 0, Out);
    return Out;
}

// ---------------------------------------------------------------------------------------------
// MDI

namespace {

// Children in z-order, top first, without those being destroyed.
std::vector<HWND> MDIChildren(HWND Client) {
    std::vector<HWND> List;
    TGuard G(Lock());
    if (TWnd* W = FindLocked(Client))
        for (HWND H : W->Children)
            if (TWnd* C = FindLocked(H); C && !C->Destroying) List.push_back(H);
    return List;
}

LRESULT MDIClientProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_MDIGETACTIVE: {
            auto Kids = MDIChildren(hWnd);
            // The topmost child counts as the active MDI child.
            return Kids.empty() ? 0 : reinterpret_cast<LRESULT>(Kids.front());
        }
        // Raising the child makes it the answer to WM_MDIGETACTIVE before WM_CHILDACTIVATE
        // arrives, so DefMDIChildProc sends no WM_MDIACTIVATE back.
        case WM_MDIACTIVATE: {
            const HWND Child = reinterpret_cast<HWND>(wParam);
            if (!IsChild(hWnd, Child)) return 0;
            SetWindowPos(Child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            SendMessage(Child, WM_CHILDACTIVATE, 0, 0);
            return 0;
        }
        case WM_MDIDESTROY:
            // Only the client's own children are destroyed.
            if (IsChild(hWnd, reinterpret_cast<HWND>(wParam)))
                DestroyWindow(reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_MDIMAXIMIZE:
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_MAXIMIZE);
            return 0;
        case WM_MDIRESTORE:
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
            return 0;
        // Walks from the bottom child up, so the topmost ends furthest down and right; z-order is
        // unchanged. With a 600 by 450 client, each child becomes 400 by 300, and the third from
        // the bottom lands at (52,52).
        case WM_MDICASCADE: {
            auto Kids = MDIChildren(hWnd);
            int Step = 0;
            RECT C;
            GetClientRect(hWnd, &C);
            for (auto It = Kids.rbegin(); It != Kids.rend(); ++It, Step += 26)
                SetWindowPos(*It, nullptr, Step, Step, Width(C) * 2 / 3, Height(C) * 2 / 3,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        }
        default:
            return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
}

}  // namespace

HWND GetMDIActiveChild(HWND hWndClient) {
    return reinterpret_cast<HWND>(SendMessage(hWndClient, WM_MDIGETACTIVE, 0, 0));
}

// Without a live client, everything goes straight to DefWindowProc. WM_SIZE stretches the client
// over the frame's client area and still reaches DefWindowProc. WM_SETFOCUS hands focus to the
// active child, or to the client when there is none, and returns 0.
LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (hWndMDIClient && IsWindow(hWndMDIClient)) {
        switch (uMsg) {
            case WM_SIZE:
                MoveWindow(hWndMDIClient, 0, 0, LOWORD(static_cast<uintptr_t>(lParam)),
                           HIWORD(static_cast<uintptr_t>(lParam)), TRUE);
                break;
            case WM_SETFOCUS:
                if (HWND Child = GetMDIActiveChild(hWndMDIClient))
                    SetFocus(Child);
                else
                    SetFocus(hWndMDIClient);
                return 0;
            default:
                break;
        }
    }
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// Mouse or child activation makes this child the MDI-active one through its client, unless it
// already is; that check ends the round trip through WM_MDIACTIVATE and WM_CHILDACTIVATE.
LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_MOUSEACTIVATE || uMsg == WM_CHILDACTIVATE) {
        const HWND Client = GetParent(hWnd);
        if (Client && GetMDIActiveChild(Client) != hWnd)
            SendMessage(Client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}
