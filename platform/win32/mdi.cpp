// The MDI client window of the OS model and the default frame and child procedures.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/rtl/strings.h"
#include "platform/win32/menus_internal.h"
#include "platform/win32/stdctrls_internal.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/user_internal.h"
#include "platform/win32/windows_internal.h"

using namespace UserDetail;
using namespace WinDetail;

// ---------------------------------------------------------------------------------------------
// MDI

namespace WinDetail {

// Lists the client's child windows in the order of its child list, skipping any already being
// destroyed. The list is a copy made under the window lock, so callers can send messages to the
// handles after the lock is released.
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
            // The first live child in that list counts as the active one; with no children the
            // answer is 0.
            return Kids.empty() ? 0 : reinterpret_cast<LRESULT>(Kids.front());
        }
        case WM_MDIACTIVATE: {
            const HWND Child = reinterpret_cast<HWND>(wParam);
            // A handle that is not a child of this client is ignored.
            if (!IsChild(hWnd, Child)) return 0;
            SetWindowPos(Child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            // Brings the child to the top without activating it, then sends WM_CHILDACTIVATE,
            // which DefMDIChildProc answers by checking again which child is active.
            SendMessage(Child, WM_CHILDACTIVATE, 0, 0);
            return 0;
        }
        case WM_MDIDESTROY:
            if (IsChild(hWnd, reinterpret_cast<HWND>(wParam)))
                DestroyWindow(reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_MDIMAXIMIZE:
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_MAXIMIZE);
            return 0;
        case WM_MDIRESTORE:
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
            return 0;
        case WM_MDICASCADE: {
            auto Kids = MDIChildren(hWnd);
            int Step = 0;
            RECT C;
            GetClientRect(hWnd, &C);
            // Walks from the last child to the first, stepping 26 pixels per window at two thirds
            // of the client size. With three children and a 600 x 450 client, the last is placed
            // at 0,0, the middle at 26,26 and the first at 52,52, each 400 x 300.
            for (auto It = Kids.rbegin(); It != Kids.rend(); ++It, Step += 26)
                SetWindowPos(*It, nullptr, Step, Step, Width(C) * 2 / 3, Height(C) * 2 / 3,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        }
        default:
            return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
}

}  // namespace WinDetail

HWND GetMDIActiveChild(HWND hWndClient) {
    return reinterpret_cast<HWND>(SendMessage(hWndClient, WM_MDIGETACTIVE, 0, 0));
}

LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (hWndMDIClient && IsWindow(hWndMDIClient)) {
        switch (uMsg) {
            case WM_SIZE:
                // The client fills the frame's whole client area: lParam carries the new width in
                // its low word and the height in its high word. The message still goes on to
                // DefWindowProc below.
                MoveWindow(hWndMDIClient, 0, 0, LOWORD(static_cast<uintptr_t>(lParam)),
                           HIWORD(static_cast<uintptr_t>(lParam)), TRUE);
                break;
            case WM_SETFOCUS:
                // Focus passes to the active child, or to the client itself when it has none, and
                // DefWindowProc is not called.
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

LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_MOUSEACTIVATE || uMsg == WM_CHILDACTIVATE) {
        const HWND Client = GetParent(hWnd);
        // The client's WM_MDIACTIVATE sends WM_CHILDACTIVATE back here, so this path is
        // re-entered. The comparison with the active child decides whether the client is asked
        // again.
        if (Client && GetMDIActiveChild(Client) != hWnd)
            SendMessage(Client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}
