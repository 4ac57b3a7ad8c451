// State and helpers shared by the standard window classes (stdctrl_*.cpp, scrollbars.cpp).
// Not part of the API.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/stdctrls.h"

namespace StdCtrlDetail {

// The per-window state of one control class, made when first asked for and dropped at
// WM_NCDESTROY. The windows of a class may live in several threads, so the table is locked;
// a state itself is only touched by its window's thread.
template <class TState>
class TStates {
public:
    TState& Of(HWND Window) {
        std::lock_guard<std::mutex> G(FLock);
        auto& Slot = FMap[Window];
        if (!Slot) Slot = std::make_unique<TState>();
        return *Slot;
    }
    void Drop(HWND Window) {
        std::unique_ptr<TState> Gone;
        std::lock_guard<std::mutex> G(FLock);
        auto It = FMap.find(Window);
        if (It == FMap.end()) return;
        Gone = std::move(It->second);
        FMap.erase(It);
    }

private:
    std::mutex FLock;
    std::map<HWND, std::unique_ptr<TState>> FMap;
};

// Answers WM_PAINT: Paint(DC) draws the window's update region between BeginPaint and
// EndPaint.
template <class F>
LRESULT PaintMessage(HWND Window, F Paint) {
    PAINTSTRUCT PS;
    if (HDC DC = BeginPaint(Window, &PS)) {
        Paint(DC);
        EndPaint(Window, &PS);
    }
    return 0;
}

// A system class: registered by the window system when it starts.
struct TStandardClass {
    const char* Name;
    TWndProcFunction Proc;
    UINT Style;
    int Background;  // a system colour, or -1 for none
};
const std::vector<TStandardClass>& StandardClasses();

LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
// The list of a combo box: a LISTBOX that reports to its combo box instead of a parent.
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);
// Tells a list box to report to a combo box (WM_COMMAND with the list box's notifications and
// ZYN_LBN_PICKED when the user let go of the mouse on an item of a drop-down list).
void AttachListToCombo(HWND List, HWND Combo);
inline constexpr int ZYN_LBN_PICKED = 0x7F01;
inline constexpr int ZYN_LBN_OUTSIDE = 0x7F02;  // a click outside a drop-down list

// The font of controls that were given none (WM_SETFONT with 0).
HFONT DefaultControlFont();
DWORD StyleOf(HWND Window);
String TextOf(HWND Window);
int IdOf(HWND Window);
// Asks the parent for the colours (WM_CTLCOLOR...); without an answer sets the system text
// colour and returns the brush of the system colour Background.
HBRUSH ControlColors(HWND Window, HDC DC, UINT Message, int Background);
// Text height of a font: the line height controls lay their text out with.
int LineHeight(HFONT Font);
int TextWidth(HFONT Font, const String& Text);
void Repaint(HWND Window);
// Sends WM_DRAWITEM to the parent.
void OwnerDraw(HWND Window, UINT Type, UINT Item, UINT Action, UINT State, HDC DC, const RECT& Rect,
               uintptr_t Data);

}  // namespace StdCtrlDetail
