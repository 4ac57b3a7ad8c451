/*
 * Wraps TWndMethod callables as window procedures and builds hidden utility windows on them.
 * AllocateHWnd registers one shared window class, creates a zero-size popup of it, and swaps in a
 * procedure from MakeObjectInstance. DeallocateHWnd reads that procedure back, destroys the
 * window, then frees the procedure.
 */
#include "platform/classes/wndmethods.h"

#include <mutex>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace {

const char* const UtilWindowClass = "ZynUtilWindow";

void RegisterUtilClass() {
    // call_once makes concurrent first calls register the class once. The class's DefWindowProc
    // serves windows made without a Method.
    static std::once_flag Once;
    std::call_once(Once, [] {
        WNDCLASS C{};
        C.lpfnWndProc = WndProcOf(DefWindowProc);
        C.lpszClassName = UtilWindowClass;
        RegisterClass(&C);
    });
}

}  // namespace

WNDPROC MakeObjectInstance(TWndMethod Method) {
    return MakeWndProc([Method = std::move(Method)](HWND, UINT Msg, WPARAM W, LPARAM L) {
        // Result starts at 0, which is returned when Method leaves it unset.
        TMessage M{Msg, W, L, 0};
        Method(M);
        return M.Result;
    });
}

void FreeObjectInstance(WNDPROC ObjectInstance) {
    FreeWndProc(ObjectInstance);
}

HWND AllocateHWnd(TWndMethod Method) {
    RegisterUtilClass();
    HWND Wnd = CreateWindowEx(WS_EX_TOOLWINDOW, UtilWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, nullptr, nullptr);
    if (!Wnd)
        throw EOSError(Format(SOSError, {static_cast<Integer>(GetLastError()),
                                         "Cannot create the utility window"}),
                       GetLastError());
    if (Method)
        SetWindowLong(Wnd, GWL_WNDPROC,
                      reinterpret_cast<LONG_PTR>(MakeObjectInstance(std::move(Method))));
    return Wnd;
}

void DeallocateHWnd(HWND Wnd) {
    // The procedure is read before DestroyWindow, while the handle is still valid. The comparison
    // keeps the shared DefWindowProc from being freed.
    auto Instance = reinterpret_cast<WNDPROC>(GetWindowLong(Wnd, GWL_WNDPROC));
    DestroyWindow(Wnd);
    if (Instance && Instance != WndProcOf(DefWindowProc)) FreeObjectInstance(Instance);
}
