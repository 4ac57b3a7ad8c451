// Window longs, text and relatives of the OS model, and walking the window lists.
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

// ---------------------------------------------------------------------------------------------
// Window longs and text

LONG_PTR GetWindowLong(HWND hWnd, int nIndex) {
    if (SessionDetail::IsForeign(hWnd)) {
        // What another process publishes of its windows: styles and owner.
        TZynSessionWindow Info;
        // A handle the session no longer lists fails with ERROR_INVALID_WINDOW_HANDLE, and any
        // index not handled below fails with ERROR_ACCESS_DENIED. Both return 0, so only
        // GetLastError tells a failure from a stored zero.
        if (!SessionDetail::ForeignWindow(hWnd, Info)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        switch (nIndex) {
            case GWL_STYLE:
                return static_cast<LONG_PTR>(Info.Style);
            case GWL_EXSTYLE:
                return static_cast<LONG_PTR>(Info.ExStyle);
            case GWL_HWNDPARENT:
                return reinterpret_cast<LONG_PTR>(Info.Owner);
            default:
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
        }
    }
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return 0;
    switch (nIndex) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(W->Proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(W->Instance);
        // A true child reports its parent. Any other window, message-only ones included, reports
        // its owner.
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
            // Non-negative indexes address the extra bytes, and the whole LONG_PTR must fit. With
            // 16 extra bytes and an 8-byte LONG_PTR, valid indexes run from 0 to 8, and unaligned
            // ones are read through memcpy.
            if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(LONG_PTR) <= W->Extra.size()) {
                LONG_PTR V;
                std::memcpy(&V, W->Extra.data() + nIndex, sizeof V);
                return V;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

LONG_PTR SetWindowLong(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    // WM_STYLECHANGING may rewrite styleNew, and whatever it leaves is stored. The window is
    // looked up again after each message because the lock is released around it. The returned
    // value is the style from before the change.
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
    // Every other index is read and replaced in one locked step, and the desktop refuses all of
    // them.
    if (!W || W == Table().Desktop) return 0;
    LONG_PTR Old = 0;
    switch (nIndex) {
        case GWL_WNDPROC: {
            auto* P = reinterpret_cast<WNDPROC>(dwNewLong);
            // A new procedure that fails IsLiveProcLocked is refused with ERROR_INVALID_PARAMETER,
            // and the old one stays.
            if (!IsLiveProcLocked(P)) {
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
            // Only a top-level window takes an owner here; a child returns 0 unchanged. The stored
            // owner is what GA_ROOT would report for the given window, and an unknown handle
            // clears the owner.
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
                // The old value is read before the new one is written, under the same bounds rule
                // as GetWindowLong.
                std::memcpy(&Old, W->Extra.data() + nIndex, sizeof Old);
                std::memcpy(W->Extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
                return Old;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

BOOL SetWindowText(HWND hWnd, const char* lpString) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A null text is sent as an empty string. The result is the window's WM_SETTEXT answer, turned
    // into TRUE or FALSE.
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""))
               ? TRUE
               : FALSE;
}

int GetWindowText(HWND hWnd, char* lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // The buffer is emptied first, so every later failure leaves an empty string.
    lpString[0] = 0;
    if (SessionDetail::IsForeign(hWnd)) {
        // The caption as its process published it, as the real system reads another process's
        // caption without asking its (possibly busy) thread.
        TZynSessionWindow Info;
        if (!SessionDetail::ForeignWindow(hWnd, Info)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return CopyOut(Info.Title, lpString, nMaxCount);
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // For a local window the text comes from its WM_GETTEXT handler, with nMaxCount as the buffer
    // size.
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                        reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) {
    if (SessionDetail::IsForeign(hWnd)) {
        TZynSessionWindow Info;
        // A foreign handle the session does not list falls through to the local IsWindow check.
        if (SessionDetail::ForeignWindow(hWnd, Info)) return static_cast<int>(Info.Title.size());
    }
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

// A window with WS_CHILD gives its parent, and one with WS_POPUP gives its owner. A window with
// neither gives null, even if it has an owner. A foreign handle gives its published owner.
HWND GetParent(HWND hWnd) {
    if (SessionDetail::IsForeign(hWnd)) {
        TZynSessionWindow Info;
        return SessionDetail::ForeignWindow(hWnd, Info) ? Info.Owner : nullptr;
    }
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return nullptr;
    if (W->Style & WS_CHILD) return W->Parent;
    return (W->Style & WS_POPUP) ? W->Owner : nullptr;
}

// The call refuses the desktop, an unknown new parent, and a new parent inside the child's own
// subtree (with ERROR_INVALID_PARAMETER). The desktop handle as new parent acts like null and
// makes the window top-level. The result is the old parent, or the desktop handle if the window
// was top-level.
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
        // The window leaves its old sibling list before Parent changes, because SiblingsLocked
        // picks the list from the current parent.
        Sib.erase(std::remove(Sib.begin(), Sib.end(), hWndChild), Sib.end());
        InvalidateUncoveredLocked(*W, OldScreen);
        W->Parent = NewParent ? NewParent->Handle : nullptr;
        // A window that becomes a child loses its owner. One made top-level keeps any owner it
        // had.
        if (NewParent) W->Owner = nullptr;
        // The window keeps its rectangle relative to the new parent's client area, as the
        // platform does.
        PlaceLocked(SiblingsLocked(*W), *W, HWND_TOP);
        // A visible window is repainted whole at its new place.
        if (IsVisibleLocked(*W)) InvalidateLocked(*W, nullptr, true, true);
    }
    return Old;
}

// GA_PARENT gives the desktop for top-level and message-only windows. GA_ROOTOWNER starts at the
// root and follows owners until a window has no owner or its owner cannot be found. The desktop
// itself has no ancestor.
HWND GetAncestor(HWND hwnd, UINT gaFlags) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hwnd);
    if (!W || W == Table().Desktop) return nullptr;
    switch (gaFlags) {
        case GA_PARENT:
            return W->Parent && W->Parent != HWND_MESSAGE ? W->Parent : DesktopLocked()->Handle;
        case GA_ROOT:
            return RootLocked(*W);
        case GA_ROOTOWNER: {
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

HWND GetWindow(HWND hWnd, UINT uCmd) {
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return nullptr;
    // GW_OWNER and GW_CHILD work for any window. The sibling commands return null for the desktop
    // and for message-only windows.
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
            // Next means one step further from the front of the list, that is, lower in z-order.
            // The last window has no next, and the first has no previous.
            return It != Sib.end() && It + 1 != Sib.end() ? *(It + 1) : nullptr;
        case GW_HWNDPREV:
            return It != Sib.end() && It != Sib.begin() ? *(It - 1) : nullptr;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) {
    TGuard G(Lock());
    // A null handle means the desktop, so the result is its first top-level window.
    TWnd* W = hWnd ? CheckLocked(hWnd) : DesktopLocked();
    if (!W || W->Children.empty()) return nullptr;
    return W->Children.front();
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    TGuard G(Lock());
    return IsDescendantLocked(hWndParent, hWnd) ? TRUE : FALSE;
}

HWND GetLastActivePopup(HWND hWnd) {
    if (SessionDetail::IsForeign(hWnd))
        return reinterpret_cast<HWND>(
            SessionDetail::RemoteCall(hWnd, SessionDetail::opGetLastActivePopup, {}));
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return nullptr;
    TWnd* P = FindLocked(W->LastActivePopup);
    // The recorded popup is returned only if it still exists, is not being destroyed, is owned by
    // hWnd and is visible; otherwise hWnd itself is returned.
    if (P && !P->Destroying && OwnedByLocked(*P, hWnd) && (P->Style & WS_VISIBLE)) return P->Handle;
    return hWnd;
}

namespace {

// The list is taken by value as a snapshot, and the callback runs with no lock held. A window
// destroyed meanwhile is skipped, and a FALSE from the callback stops the walk and returns FALSE.
BOOL EnumList(std::vector<HWND> List, WNDENUMPROC Proc, LPARAM lParam) {
    if (!Proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (HWND H : List)
        if (IsWindow(H) && !Proc(H, lParam)) return FALSE;
    return TRUE;
}

// Each child is listed before its own descendants, depth first. A child handle that cannot be
// found is still listed, but its subtree is not.
void CollectDescendantsLocked(const TWnd& W, std::vector<HWND>& Out) {
    for (HWND H : W.Children) {
        Out.push_back(H);
        if (TWnd* C = FindLocked(H)) CollectDescendantsLocked(*C, Out);
    }
}

// A null filter matches anything. The class is compared as ClassKey of the name against the
// upper-cased class name, and the title is compared through SameText.
bool Matches(const TWnd& W, const char* Class, const char* Title) {
    if (Class && ClassKey(Class) != UpperCase(W.Class->Name)) return false;
    if (Title && !SameText(W.Text, Title)) return false;
    return true;
}

// Message-only windows are not on the desktop's list, so they are found by scanning every window.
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
        List = DesktopLocked()->Children;
    }
    // A FALSE from a local window stops the walk before any peer window is offered.
    if (!EnumList(std::move(List), lpEnumFunc, lParam)) return FALSE;
    // Then the windows of the other processes of the session, as they published them.
    for (const TZynSessionWindow& W : SessionDetail::AllPeerWindows())
        if (!lpEnumFunc(W.Handle, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    std::vector<HWND> List;
    {
        TGuard G(Lock());
        // A null parent walks every window under the desktop at every level, not only its direct
        // children.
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
        // Only top-level windows of the thread are listed; their children are not.
        for (HWND H : DesktopLocked()->Children)
            if (TWnd* W = FindLocked(H); W && W->Thread == dwThreadId) List.push_back(H);
    }
    return EnumList(std::move(List), lpfn, lParam);
}

HWND FindWindow(const char* lpClassName, const char* lpWindowName) {
    // Local top-level windows are searched first. Peers are tried next, and an atom class name is
    // turned into its ClassKey text before comparing.
    if (HWND Own = FindWindowEx(nullptr, nullptr, lpClassName, lpWindowName)) return Own;
    for (const TZynSessionWindow& W : SessionDetail::AllPeerWindows()) {
        if (lpClassName && !SameText(W.ClassName, IS_INTRESOURCE(lpClassName)
                                                      ? ClassKey(lpClassName)
                                                      : String(lpClassName)))
            continue;
        if (lpWindowName && !SameText(W.Title, lpWindowName)) continue;
        return W.Handle;
    }
    return nullptr;
}

HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, const char* lpszClass,
                  const char* lpszWindow) {
    TGuard G(Lock());
    std::vector<HWND> List;
    // HWND_MESSAGE searches the message-only windows. Any other parent searches only its direct
    // children, and null means the desktop.
    if (hWndParent == HWND_MESSAGE) {
        List = MessageOnlyLocked();
    } else {
        TWnd* P = hWndParent ? CheckLocked(hWndParent) : DesktopLocked();
        if (!P) return nullptr;
        List = P->Children;
    }
    auto It = List.begin();
    // hWndChildAfter must be in the list, or the call returns null at once; the search then starts
    // just after it.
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
