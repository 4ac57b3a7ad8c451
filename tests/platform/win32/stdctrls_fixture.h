// A parent window on the screen for the standard controls' tests: it records the
// notifications its controls send and finds pixels and points of a control.
#pragma once

#include <vector>

#include "platform/win32/screen.h"
#include "platform/win32/stdctrls.h"
#include "tests/platform/win32/testwindow.h"
#include "tests/windowfixture.h"

class TControlTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Parent = std::make_unique<TTestWindow>(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, nullptr,
                                               RECT{50, 50, 450, 400});
        SetActiveWindow(Parent->Handle);
        ZynPumpMessages();
    }
    void TearDown() override {
        Parent.reset();
        TWindowTest::TearDown();
    }
    HWND Make(const char* Class, DWORD Style, RECT R, const char* Text = "", int Id = 100,
              DWORD ExStyle = 0) {
        HWND W =
            CreateWindowEx(ExStyle, Class, Text, WS_CHILD | WS_VISIBLE | Style, R.left, R.top,
                           R.right - R.left, R.bottom - R.top, Parent->Handle,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(Id)), nullptr, nullptr);
        ZynPumpMessages();
        return W;
    }
    // The notification codes the parent got through WM_COMMAND from one control.
    std::vector<int> Notes(HWND Control) const {
        std::vector<int> Codes;
        for (const MSG& M : Parent->Details)
            if (M.message == WM_COMMAND && M.lParam == reinterpret_cast<LPARAM>(Control))
                Codes.push_back(HIWORD(M.wParam));
        return Codes;
    }
    int CountNotes(HWND Control, int Code) const {
        int N = 0;
        for (int C : Notes(Control)) N += C == Code;
        return N;
    }
    static POINT At(HWND W, int X, int Y) { return ZynClientToScreen(W, X, Y); }
    static COLORREF Pixel(HWND W, int X, int Y) {
        const POINT P = At(W, X, Y);
        return ZynScreenPixel(P.x, P.y);
    }
    // The pixels of a client rectangle that are in the colour.
    static int CountColor(HWND W, RECT R, COLORREF Color) {
        int N = 0;
        for (int Y = R.top; Y < R.bottom; ++Y)
            for (int X = R.left; X < R.right; ++X) N += Pixel(W, X, Y) == Color;
        return N;
    }
    // The pixels of a client rectangle dark enough to be text ink (glyphs are anti-aliased).
    static int CountInk(HWND W, RECT R) {
        int N = 0;
        for (int Y = R.top; Y < R.bottom; ++Y)
            for (int X = R.left; X < R.right; ++X) {
                const COLORREF C = Pixel(W, X, Y);
                N += (C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60;
            }
        return N;
    }
    static void Click(HWND W, int X, int Y, UINT Modifiers = 0) {
        ZynMouseClick(At(W, X, Y), zmbLeft, Modifiers);
        ZynPumpMessages();
    }
    static void Key(Byte Vk, UINT Modifiers = 0) {
        ZynKeyPress(Vk, Modifiers);
        ZynPumpMessages();
    }
    static void Type(const String& Text) {
        ZynTypeText(Text);
        ZynPumpMessages();
    }
    std::unique_ptr<TTestWindow> Parent;
};
