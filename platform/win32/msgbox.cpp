// MessageBox as a modal window of the model: an icon drawn here (32 x 32), the text wrapped
// to at most 400 pixels, and a row of push buttons; laid out once when the window is made.
#include <algorithm>
#include <vector>

#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/modal.h"
#include "platform/win32/syscolors.h"

namespace DialogDetail {
void RegisterPushButton();
}

namespace {

// Layout sizes in pixels; Margin separates the window edges, the icon, the text and the button
// row.
constexpr int Margin = 12, IconSize = 32, ButtonW = 75, ButtonH = 23, ButtonGap = 6;
constexpr int TextMax = 400;

struct TButtonSpec {
    int Id;
    const char* Text;
};

// Buttons come back in display order, and MessageBox indexes this order to pick the default; any
// type outside these five cases gets a single OK.
std::vector<TButtonSpec> ButtonsOf(UINT Type) {
    switch (Type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default:
            return {{IDOK, "OK"}};
    }
}

// Shared between MessageBox and BoxProc through the window's create parameter; Result stays 0
// while the box is open, and any nonzero value ends ZynRunDialogLoop.
struct TBox {
    UINT Type = 0;
    String Text;
    RECT TextRect{};
    int Result = 0;
    int DefaultId = IDOK;
    int EscapeId = 0;  // what Esc and the close box answer; 0: they do nothing
};

// Each call creates its own brush and deletes it after filling.
void Fill(HDC DC, const RECT& R, COLORREF C) {
    HBRUSH B = CreateSolidBrush(C);
    FillRect(DC, &R, B);
    DeleteObject(B);
}

}  // namespace

// The suite's own icons: a red disc with a white cross, a yellow triangle with "!", a blue
// disc with "i" or "?".
void ZynDrawMessageIcon(HDC DC, UINT Icon, int X, int Y) {
    // Any nonzero Icon other than hand, question or exclamation falls through to the blue disc
    // with "i".
    if (!Icon) return;
    COLORREF Face = RGB(0, 64, 192);
    const char* Glyph = "i";
    if (Icon == MB_ICONHAND) Face = RGB(192, 0, 0), Glyph = "X";
    if (Icon == MB_ICONQUESTION) Glyph = "?";
    if (Icon == MB_ICONEXCLAMATION) Face = RGB(240, 200, 0), Glyph = "!";
    HBRUSH B = CreateSolidBrush(Face);
    HPEN P = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ OldB = SelectObject(DC, B), OldP = SelectObject(DC, P);
    if (Icon == MB_ICONEXCLAMATION) {
        const POINT Tri[3] = {{X + 16, Y + 1}, {X + 31, Y + 30}, {X + 1, Y + 30}};
        Polygon(DC, Tri, 3);
    } else {
        Ellipse(DC, X, Y, X + IconSize, Y + IconSize);
    }
    SelectObject(DC, OldB);
    SelectObject(DC, OldP);
    DeleteObject(B);
    DeleteObject(P);
    HFONT F = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ OldF = SelectObject(DC, F);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, Icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    // The glyph box starts 3 pixels below the icon top, which shifts the centred letter slightly
    // down.
    RECT R{X, Y + 3, X + IconSize, Y + IconSize};
    DrawText(DC, Glyph, 1, &R, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(DC, OldF);
    DeleteObject(F);
}

namespace {

// A new font on every call, deleted by the caller; Layout and Paint both use it, so the measured
// rectangle matches the drawn text.
HFONT BoxFont() {
    return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

void Paint(HWND H, HDC DC, const TBox& Box) {
    RECT C;
    GetClientRect(H, &C);
    Fill(DC, C, GetSysColor(COLOR_BTNFACE));
    ZynDrawMessageIcon(DC, Box.Type & MB_ICONMASK, Margin, Margin);
    HFONT F = BoxFont();
    HGDIOBJ Old = SelectObject(DC, F);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
    RECT T = Box.TextRect;
    DrawText(DC, Box.Text.c_str(), static_cast<int>(Box.Text.size()), &T,
             DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(DC, Old);
    DeleteObject(F);
}

LRESULT BoxProc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
    // Box is null for messages before WM_NCCREATE stores the pointer, hence the checks in each
    // case.
    auto* Box = reinterpret_cast<TBox*>(GetWindowLong(H, GWL_USERDATA));
    switch (Msg) {
        case WM_NCCREATE:
            SetWindowLong(
                H, GWL_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(L)->lpCreateParams));
            return DefWindowProc(H, Msg, W, L);
        case WM_ERASEBKGND:
            // Nothing is erased here because WM_PAINT fills the whole client area itself.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT PS;
            if (HDC DC = BeginPaint(H, &PS); DC && Box) Paint(H, DC, *Box);
            EndPaint(H, &PS);
            return 0;
        }
        case WM_COMMAND:
            // Button clicks arrive with the child handle in L; commands with L zero come from the
            // dialog keys IsDialogMessage turns into commands.
            if (Box && (HIWORD(W) == BN_CLICKED || !L)) {
                const int Id = LOWORD(W);
                // Esc without a Cancel button arrives as IDCANCEL: it answers only when allowed.
                if (!L && Id == IDCANCEL) {
                    if (Box->EscapeId) Box->Result = Box->EscapeId;
                } else {
                    Box->Result = Id;
                }
            }
            return 0;
        case WM_CLOSE:
            // The close box answers EscapeId, or is ignored when EscapeId is 0.
            if (Box && Box->EscapeId) Box->Result = Box->EscapeId;
            return 0;
        case DM_GETDEFID:
            // IsDialogMessage asks for this id when Enter is pressed, so Enter answers the default
            // button.
            return Box ? static_cast<LRESULT>(MAKELPARAM(Box->DefaultId, DC_HASDEFID)) : 0;
        default:
            return DefWindowProc(H, Msg, W, L);
    }
}

void RegisterBox() {
    // The static initialiser registers the window class only once per process.
    static const bool Done = [] {
        WNDCLASS C{};
        C.lpfnWndProc = WndProcOf(BoxProc);
        C.lpszClassName = ZYN_MESSAGEBOX_CLASS;
        return RegisterClass(&C) != 0;
    }();
    (void)Done;
    DialogDetail::RegisterPushButton();
}

// Measures the text and returns the client size; places the text.
SIZE Layout(TBox& Box, size_t Buttons) {
    HDC DC = GetDC(nullptr);
    HFONT F = BoxFont();
    HGDIOBJ Old = SelectObject(DC, F);
    // With DT_CALCRECT the text wraps at TextMax, and only the rectangle is filled in: its bottom
    // becomes the text height and its right the widest line.
    RECT T{0, 0, TextMax, 0};
    DrawText(DC, Box.Text.c_str(), static_cast<int>(Box.Text.size()), &T,
             DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_CALCRECT);
    SelectObject(DC, Old);
    DeleteObject(F);
    ReleaseDC(nullptr, DC);
    const bool Icon = Box.Type & MB_ICONMASK;
    const int Left = Margin + (Icon ? IconSize + Margin : 0);
    const int TextH = T.bottom - T.top;
    // Short text is centred on the icon: a 13-pixel text with an icon gets Top = 12 + (32 - 13) /
    // 2 = 21.
    const int Top = Margin + (Icon && TextH < IconSize ? (IconSize - TextH) / 2 : 0);
    Box.TextRect = RECT{Left, Top, Left + (T.right - T.left), Top + TextH};
    const int Row =
        static_cast<int>(Buttons) * ButtonW + (static_cast<int>(Buttons) - 1) * ButtonGap;
    // Three buttons give Row = 3 * 75 + 2 * 6 = 237, so the client is at least 237 + 24 = 261
    // wide, or the text's right edge plus Margin if that is wider.
    const int Width = std::max<int>(Box.TextRect.right + Margin, Row + 2 * Margin);
    const int Body = std::max<int>(Box.TextRect.bottom, Icon ? Margin + IconSize : 0);
    return SIZE{Width, Body + Margin + ButtonH + Margin};
}

HWND Create(HWND Owner, const char* Caption, TBox& Box, const std::vector<TButtonSpec>& Buttons) {
    RegisterBox();
    const SIZE Client = Layout(Box, Buttons.size());
    const DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD Ex = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    RECT R{0, 0, Client.cx, Client.cy};
    // The client size becomes the outer window size for this style.
    AdjustWindowRectEx(&R, Style, FALSE, Ex);
    // Centred on the owner, or on the screen.
    RECT Area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (Owner && IsWindowVisible(Owner)) GetWindowRect(Owner, &Area);
    const int W = R.right - R.left, Hh = R.bottom - R.top;
    // Clamped at 0, so an owner near the screen's top-left edge cannot push the box off screen.
    const int X = std::max<int>(0, (Area.left + Area.right - W) / 2);
    const int Y = std::max<int>(0, (Area.top + Area.bottom - Hh) / 2);
    // &Box is the create parameter that WM_NCCREATE stores for BoxProc.
    HWND H = CreateWindowEx(Ex, ZYN_MESSAGEBOX_CLASS, Caption ? Caption : "Error", Style, X, Y, W,
                            Hh, Owner, nullptr, nullptr, &Box);
    if (!H) return nullptr;
    // The same row width as in Layout, so the buttons are centred in the client.
    const int Row = static_cast<int>(Buttons.size()) * (ButtonW + ButtonGap) - ButtonGap;
    int Bx = (Client.cx - Row) / 2;
    const int By = Client.cy - Margin - ButtonH;
    for (const TButtonSpec& B : Buttons) {
        const DWORD BS = B.Id == Box.DefaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        CreateWindowEx(0, ZYN_PUSHBUTTON_CLASS, B.Text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS, Bx,
                       By, ButtonW, ButtonH, H,
                       reinterpret_cast<HMENU>(static_cast<intptr_t>(B.Id)), nullptr, nullptr);
        Bx += ButtonW + ButtonGap;
    }
    return H;
}

// Disables the owner's top-level window while the box is up and gives it back afterwards.
struct TOwnerDisabled {
    HWND Root;
    bool Was;
    explicit TOwnerDisabled(HWND Owner)
        : Root(Owner ? GetAncestor(Owner, GA_ROOT) : nullptr), Was(Root && IsWindowEnabled(Root)) {
        if (Was) EnableWindow(Root, FALSE);
    }
    void Restore() {
        if (Was && IsWindow(Root)) EnableWindow(Root, TRUE);
        // Clearing Was makes the destructor do nothing after an explicit Restore.
        Was = false;
    }
    ~TOwnerDisabled() { Restore(); }
};

}  // namespace

int MessageBox(HWND hWnd, const char* lpText, const char* lpCaption, UINT uType) {
    const std::vector<TButtonSpec> Buttons = ButtonsOf(uType);
    TBox Box;
    Box.Type = uType;
    Box.Text = lpText ? lpText : "";
    // The MB_DEFMASK bits shifted right by 8 give a button index, clamped to the last button:
    // MB_DEFBUTTON3 with MB_YESNO gives index 2, clamped to 1, so IDNO is the default.
    const size_t Def = std::min<size_t>((uType & MB_DEFMASK) >> 8, Buttons.size() - 1);
    Box.DefaultId = Buttons[Def].Id;
    for (const TButtonSpec& B : Buttons)
        if (B.Id == IDCANCEL) Box.EscapeId = IDCANCEL;
    // A box with a single button lets Esc and the close box answer OK.
    if (Buttons.size() == 1) Box.EscapeId = IDOK;
    // Any window holding the mouse capture is told to cancel its mode first, so a drag or tracking
    // loop ends before the box opens.
    if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
    const HWND ActiveBefore = GetActiveWindow();
    TOwnerDisabled Disabled(hWnd);
    const HWND H = Create(hWnd, lpCaption, Box, Buttons);
    // On failure the box answers 0, and the destructor of Disabled enables the owner again.
    if (!H) return 0;
    ShowWindow(H, SW_SHOW);
    SetFocus(GetDlgItem(H, Box.DefaultId));
    UpdateWindow(H);
    ZynRunDialogLoop(H, Box.Result);
    const int Result = Box.Result;
    // The owner is enabled again before the box goes, so that it can take the activation.
    Disabled.Restore();
    if (IsWindow(H)) DestroyWindow(H);
    // Activation goes back to the window that was active before the box, if that window still
    // exists.
    if (ActiveBefore && IsWindow(ActiveBefore)) SetActiveWindow(ActiveBefore);
    return Result;
}
