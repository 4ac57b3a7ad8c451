// Painting bookkeeping of the OS model: update regions, WM_PAINT, BeginPaint/EndPaint and the
// device contexts of windows (drawn on the virtual screen, see screen.cpp).
#include <algorithm>
#include <map>

#include "platform/win32/user_internal.h"

using namespace UserDetail;

namespace {

// Device contexts handed out: the window each belongs to (nullptr for the screen).
std::map<HDC, HWND>& DCs() {
    // Allocated once and never deleted. Every DC handed out must be entered here so that ReleaseDC
    // and WindowFromDC find it.
    static auto* M = new std::map<HDC, HWND>;
    return *M;
}

// Client false gives a DC for the whole window. BeginPaint passes the paint rectangle as Limit.
HDC AllocDCLocked(HWND Window, bool Client = true, const RECT* Limit = nullptr) {
    HDC DC = CreateWindowDCLocked(Window, Client, Limit);
    if (DC) DCs()[DC] = Window;
    return DC;
}

bool ChildrenByDefault(const TWnd& W) {
    // Invalidation and validation reach children unless the window has WS_CLIPCHILDREN.
    return !(W.Style & WS_CLIPCHILDREN);
}

RECT Intersect(const RECT& A, const RECT& B) {
    RECT R{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right),
           std::min(A.bottom, B.bottom)};
    // An empty overlap becomes all zeros. Example: {0,0,10,10} and {20,0,30,10} give left 20 and
    // right 10, so the result is {0,0,0,0}.
    if (R.right <= R.left || R.bottom <= R.top) R = RECT{0, 0, 0, 0};
    return R;
}

// Takes Rect out of the update region. The region is a bounding rectangle, so only what the
// rectangle covers along a whole side can come off; the rest stays to be painted.
void ValidateLocked(TWnd& W, const RECT* Rect) {
    if (!W.HasUpdate) return;
    if (!Rect) {
        ClearUpdateLocked(W);
        return;
    }
    RECT& U = W.Update;
    const RECT& V = *Rect;
    // Example: U {0,0,100,100} and V {0,0,100,40} cover the whole width and the top, so U becomes
    // {0,40,100,100}. A V across the middle, {0,30,100,60}, removes nothing.
    const bool CoversX = V.left <= U.left && V.right >= U.right;
    const bool CoversY = V.top <= U.top && V.bottom >= U.bottom;
    if (CoversX && CoversY) {
        ClearUpdateLocked(W);
    } else if (CoversX) {
        if (V.top <= U.top && V.bottom > U.top)
            U.top = V.bottom;
        else if (V.bottom >= U.bottom && V.top < U.bottom)
            U.bottom = V.top;
    } else if (CoversY) {
        if (V.left <= U.left && V.right > U.left)
            U.left = V.right;
        else if (V.right >= U.right && V.left < U.right)
            U.right = V.left;
    }
    // Trimming can leave an empty rectangle, which counts as no update. HasUpdate is tested
    // because ClearUpdateLocked may already have run above.
    if (W.HasUpdate && (U.right <= U.left || U.bottom <= U.top)) ClearUpdateLocked(W);
}

void ValidateTreeLocked(TWnd& W, const RECT* Rect, bool Children) {
    ValidateLocked(W, Rect);
    if (!Children) return;
    // Children are validated whole, not by Rect.
    for (HWND H : W.Children)
        if (TWnd* C = FindLocked(H)) ValidateTreeLocked(*C, nullptr, true);
}

void UpdateNow(HWND hWnd, bool Children) {
    bool Need;
    std::vector<HWND> Kids;
    {
        TGuard G(Lock());
        TWnd* W = FindLocked(hWnd);
        if (!W) return;
        Need = W->HasUpdate && IsVisibleLocked(*W);
        Kids = W->Children;
    }
    if (Need) {
        const MSG M{hWnd, WM_PAINT, 0, 0, 0, POINT{0, 0}};
        DispatchMessage(&M);
    }
    if (Children)
        for (HWND K : Kids) UpdateNow(K, true);
}

}  // namespace

namespace UserDetail {

void ReleaseWindowDCsLocked(HWND Handle) {
    // Erase returns the next iterator, which keeps the loop valid while entries are removed.
    for (auto It = DCs().begin(); It != DCs().end();) {
        if (It->second != Handle) {
            ++It;
            continue;
        }
        ReleaseWindowDC(It->first);
        It = DCs().erase(It);
    }
}

}  // namespace UserDetail

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void*, UINT flags) {
    // A null hWnd acts on each top-level window and invalidates them whole, ignoring lprcUpdate.
    // RDW_ALLCHILDREN overrides RDW_NOCHILDREN, which overrides the WS_CLIPCHILDREN default.
    // Immediate updates descend into children only with RDW_ALLCHILDREN.
    std::vector<HWND> Roots;
    {
        TGuard G(Lock());
        if (hWnd) {
            TWnd* W = CheckLocked(hWnd);
            if (!W) return FALSE;
            Roots.push_back(hWnd);
        } else {
            Roots = DesktopLocked()->Children;
        }
        for (HWND H : Roots) {
            TWnd* W = FindLocked(H);
            if (!W) continue;
            const bool Children = (flags & RDW_ALLCHILDREN)  ? true
                                  : (flags & RDW_NOCHILDREN) ? false
                                                             : ChildrenByDefault(*W);
            if (flags & RDW_INVALIDATE)
                InvalidateLocked(*W, hWnd ? lprcUpdate : nullptr, (flags & RDW_ERASE) != 0,
                                 Children);
            if (flags & RDW_VALIDATE) ValidateTreeLocked(*W, lprcUpdate, Children);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        for (HWND H : Roots) UpdateNow(H, (flags & RDW_ALLCHILDREN) != 0);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

// Validation never reaches children here.
BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hWnd, RECT* lpRect, BOOL bErase) {
    // The erase flag is consumed under the lock, so WM_ERASEBKGND goes out at most once per
    // pending erase, and only after the lock is let go. Unlike BeginPaint, the rectangle is
    // returned without clipping to the client.
    bool Erase = false, Has;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W) return FALSE;
        Has = W->HasUpdate;
        if (lpRect) *lpRect = Has ? W->Update : RECT{0, 0, 0, 0};
        if (bErase && W->UpdateErase) {
            Erase = true;
            W->UpdateErase = false;
        }
    }
    if (Erase) {
        HDC DC = GetDC(hWnd);
        SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        ReleaseDC(hWnd, DC);
    }
    return Has ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    UpdateNow(hWnd, false);
    return TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return nullptr;
    HDC DC;
    bool Erase, Frame;
    {
        TGuard G(Lock());
        TWnd* W = CheckLocked(hWnd);
        if (!W) return nullptr;
        *lpPaint = PAINTSTRUCT{};
        // Example: update {0,0,500,500} in a 300x200 client gives rcPaint {0,0,300,200}.
        lpPaint->rcPaint = W->HasUpdate
                               ? Intersect(W->Update, RECT{0, 0, W->Client.right - W->Client.left,
                                                           W->Client.bottom - W->Client.top})
                               : RECT{0, 0, 0, 0};
        // The erase and frame flags are taken and the update cleared before any message is sent.
        Erase = W->UpdateErase;
        Frame = W->NcDirty;
        W->NcDirty = false;
        ClearUpdateLocked(*W);
        // A window that does not clip its children paints over them: the ones under what it
        // paints now draw again after it, even when they were painted before it (UpdateWindow
        // on a child while its parent still waited for WM_PAINT).
        if (ChildrenByDefault(*W)) InvalidateChildrenLocked(*W, lpPaint->rcPaint, true);
        W->Painting = true;
        DC = AllocDCLocked(hWnd, true, &lpPaint->rcPaint);
    }
    // The frame is painted before the background. fErase is TRUE when WM_ERASEBKGND returned zero,
    // which leaves the erasing to the caller.
    if (Frame) SendMessage(hWnd, WM_NCPAINT, 1, 0);
    lpPaint->hdc = DC;
    lpPaint->fErase = FALSE;
    if (Erase)
        lpPaint->fErase =
            SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0) ? FALSE : TRUE;
    return DC;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return FALSE;
    // The DC is only released here.
    ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

HDC GetDC(HWND hWnd) {
    TGuard G(Lock());
    if (hWnd && !CheckLocked(hWnd)) return nullptr;
    return AllocDCLocked(hWnd);
}

HDC GetWindowDC(HWND hWnd) {
    TGuard G(Lock());
    if (hWnd && !CheckLocked(hWnd)) return nullptr;
    return AllocDCLocked(hWnd, false);
}

int ReleaseDC(HWND, HDC hDC) {
    TGuard G(Lock());
    // The window argument is ignored, and a DC that is not recorded returns 0 without doing
    // anything.
    if (!DCs().erase(hDC)) return 0;
    ReleaseWindowDC(hDC);
    return 1;
}

HWND WindowFromDC(HDC hDC) {
    TGuard G(Lock());
    auto It = DCs().find(hDC);
    // Unknown DCs and screen DCs both give nullptr.
    return It == DCs().end() ? nullptr : It->second;
}
