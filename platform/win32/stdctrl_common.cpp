// What the standard window classes share: their registration, the default font, colours from
// the parent, notifications and owner drawing.
#include "platform/win32/stdctrls_internal.h"

namespace StdCtrlDetail {

// The table is built on the first call and returned by reference, so every caller shares one copy.
// Each entry pairs a class name with its window procedure, class styles and a background colour
// index (-1 for Static). ComboLBox alone takes CS_SAVEBITS instead of CS_PARENTDC, and Static
// alone lacks CS_DBLCLKS.
const std::vector<TStandardClass>& StandardClasses() {
    static const std::vector<TStandardClass> Classes{
        {"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, COLOR_BTNFACE},
        {"Static", StaticProc, CS_PARENTDC, -1},
        {"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW},
        {"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, COLOR_BTNFACE},
        {"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW},
        {"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW},
        {"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, COLOR_WINDOW},
    };
    return Classes;
}

HFONT DefaultControlFont() {
    // Made once and kept for the life of the process: every control without a font shares it.
    static HFONT Font =
        CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    return Font;
}

DWORD StyleOf(HWND Window) {
    return static_cast<DWORD>(GetWindowLong(Window, GWL_STYLE));
}

String TextOf(HWND Window) {
    const int N = GetWindowTextLength(Window);
    // The extra char leaves GetWindowText room for its terminator, and the resize then trims to
    // the count it copied. Example: "abc" gives length 3, a buffer of 4 and a result of size 3.
    String S(static_cast<size_t>(N) + 1, '\0');
    S.resize(static_cast<size_t>(GetWindowText(Window, S.data(), N + 1)));
    return S;
}

int IdOf(HWND Window) {
    return static_cast<int>(GetWindowLong(Window, GWL_ID));
}

// The default colours go on the DC before the parent is asked, so a parent that only returns a
// brush still gets sensible text colours. Only a child window with a parent is asked, and any
// nonzero reply is taken as the brush. A negative Background means COLOR_BTNFACE.
HBRUSH ControlColors(HWND Window, HDC DC, UINT Message, int Background) {
    SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(DC, GetSysColor(Background < 0 ? COLOR_BTNFACE : Background));
    if (HWND Parent = GetParent(Window); Parent && (StyleOf(Window) & WS_CHILD))
        if (LRESULT B = SendMessage(Parent, Message, reinterpret_cast<WPARAM>(DC),
                                    reinterpret_cast<LPARAM>(Window)))
            return reinterpret_cast<HBRUSH>(B);
    // Without a brush from the parent, buttons and statics draw in the button text colour instead.
    if (Message == WM_CTLCOLORBTN || Message == WM_CTLCOLORSTATIC)
        SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
    return GetSysColorBrush(Background < 0 ? COLOR_BTNFACE : Background);
}

int LineHeight(HFONT Font) {
    // A memory DC is made just to measure. The previous object goes back in before DeleteDC, as
    // GDI requires, and the font itself is not freed.
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Font);
    TEXTMETRIC TM{};
    GetTextMetrics(DC, &TM);
    SelectObject(DC, Old);
    DeleteDC(DC);
    return TM.tmHeight;
}

int TextWidth(HFONT Font, const String& Text) {
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Font);
    SIZE S{0, 0};
    GetTextExtentPoint32(DC, Text.data(), static_cast<int>(Text.size()), &S);
    SelectObject(DC, Old);
    DeleteDC(DC);
    return S.cx;
}

void Repaint(HWND Window) {
    InvalidateRect(Window, nullptr, TRUE);
    UpdateWindow(Window);
}

void OwnerDraw(HWND Window, UINT Type, UINT Item, UINT Action, UINT State, HDC DC, const RECT& Rect,
               uintptr_t Data) {
    // The struct lives on this stack frame, so it is valid only while SendMessage runs. Without a
    // parent, nothing is drawn.
    DRAWITEMSTRUCT D{Type, static_cast<UINT>(IdOf(Window)), Item, Action, State, Window, DC, Rect,
                     Data};
    if (HWND Parent = GetParent(Window))
        SendMessage(Parent, WM_DRAWITEM, D.CtlID, reinterpret_cast<LPARAM>(&D));
}

}  // namespace StdCtrlDetail

LRESULT ZynNotifyParent(HWND hWnd, int Code) {
    HWND Parent = GetParent(hWnd);
    // Returns 0 without sending for a window without a parent or without the WS_CHILD style.
    if (!Parent || !(StdCtrlDetail::StyleOf(hWnd) & WS_CHILD)) return 0;
    return SendMessage(Parent, WM_COMMAND, MakeCommandWParam(StdCtrlDetail::IdOf(hWnd), Code),
                       reinterpret_cast<LPARAM>(hWnd));
}
