// A window for tests that records every message it gets and can answer some itself.
#pragma once

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/win32/user.h"

inline std::ostream& operator<<(std::ostream& Out, const RECT& R) {
    return Out << "(" << R.left << "," << R.top << ")-(" << R.right << "," << R.bottom << ")";
}

class TTestWindow {
public:
    // Answer returns true when it answered the message (leaving the result in Result).
    using TAnswer = std::function<bool(UINT Msg, WPARAM W, LPARAM L, LRESULT& Result)>;

    explicit TTestWindow(DWORD Style, HWND Parent = nullptr, RECT R = RECT{100, 100, 300, 250},
                         DWORD ExStyle = 0, const char* Title = "test") {
        Register();
        Handle = CreateWindowEx(ExStyle, "ZynTestWindow", Title, Style, R.left, R.top,
                                R.right - R.left, R.bottom - R.top, Parent, nullptr, nullptr, this);
    }
    ~TTestWindow() {
        if (IsWindow(Handle)) DestroyWindow(Handle);
    }
    TTestWindow(const TTestWindow&) = delete;
    TTestWindow& operator=(const TTestWindow&) = delete;

    int Count(UINT Msg) const { return static_cast<int>(std::count(Log.begin(), Log.end(), Msg)); }
    bool Saw(UINT Msg) const { return Count(Msg) > 0; }
    // The messages of Wanted that arrived, in arrival order.
    std::vector<UINT> Only(std::initializer_list<UINT> Wanted) const {
        std::vector<UINT> Out;
        for (UINT M : Log)
            if (std::find(Wanted.begin(), Wanted.end(), M) != Wanted.end()) Out.push_back(M);
        return Out;
    }

    // Every message of every test window, in arrival order.
    static std::vector<std::pair<HWND, UINT>>& Sequence() {
        static std::vector<std::pair<HWND, UINT>> All;
        return All;
    }

    HWND Handle = nullptr;
    std::vector<UINT> Log;
    std::vector<MSG> Details;  // every message with its parameters
    TAnswer Answer;

private:
    static LRESULT Proc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
        if (Msg == WM_NCCREATE)
            SetWindowLong(
                H, GWL_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(L)->lpCreateParams));
        auto* Self = reinterpret_cast<TTestWindow*>(GetWindowLong(H, GWL_USERDATA));
        if (Self) {
            Self->Log.push_back(Msg);
            Sequence().push_back({H, Msg});
            Self->Details.push_back(MSG{H, Msg, W, L, 0, POINT{0, 0}});
            LRESULT Result = 0;
            if (Self->Answer && Self->Answer(Msg, W, L, Result)) return Result;
        }
        return DefWindowProc(H, Msg, W, L);
    }
    static void Register() {
        WNDCLASS C{};
        C.style = CS_DBLCLKS;
        C.lpfnWndProc = WndProcOf(Proc);
        C.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(6));
        C.lpszClassName = "ZynTestWindow";
        RegisterClass(&C);  // fails harmlessly when it exists
    }
};
