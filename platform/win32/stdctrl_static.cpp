// The STATIC class: text (aligned, wrapped, with or without & prefixes), an icon or a bitmap,
// filled rectangles, frames and etched lines.
#include "platform/win32/stdctrls_internal.h"

using namespace StdCtrlDetail;

namespace {

// Per-window state read by the paint code; each handle is stored as given and stays null until a
// message sets it.
struct TStatic {
    HFONT Font = nullptr;
    HICON Icon = nullptr;
    HBITMAP Bitmap = nullptr;
};
TStates<TStatic>& States() {
    // Created on the first call; the pointer is never deleted, so the table lasts until the
    // process exits.
    static auto* S = new TStates<TStatic>;
    return *S;
}

void PaintText(HWND W, HDC DC, const TStatic& S, RECT R, DWORD Style) {
    // The low five bits pick the kind: SS_LEFT, SS_CENTER and SS_RIGHT wrap words, and any other
    // kind that reaches here draws a single line.
    const DWORD Kind = Style & SS_TYPEMASK;
    UINT Flags = DT_EXPANDTABS;
    if (Kind == SS_CENTER)
        Flags |= DT_CENTER | DT_WORDBREAK;
    else if (Kind == SS_RIGHT)
        Flags |= DT_RIGHT | DT_WORDBREAK;
    else if (Kind == SS_LEFT)
        Flags |= DT_LEFT | DT_WORDBREAK;
    else
        Flags |= DT_LEFT | DT_SINGLELINE;  // SS_SIMPLE, SS_LEFTNOWORDWRAP
    if (Style & SS_NOPREFIX) Flags |= DT_NOPREFIX;
    if (Style & SS_ENDELLIPSIS) Flags |= DT_END_ELLIPSIS;
    // Vertical centring needs a single line, so it cancels the word wrap chosen above: SS_CENTER |
    // SS_CENTERIMAGE ends as DT_CENTER | DT_SINGLELINE | DT_VCENTER.
    if (Style & SS_CENTERIMAGE) Flags = (Flags & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    const String Text = TextOf(W);
    // A font set by WM_SETFONT wins over the default; the previous object is selected back at the
    // end so the DC is returned as it came.
    HGDIOBJ Old = SelectObject(DC, S.Font ? S.Font : DefaultControlFont());
    SetBkMode(DC, TRANSPARENT);
    // Only a disabled control changes the text colour; otherwise the colour already in the DC is
    // used.
    if (!IsWindowEnabled(W)) SetTextColor(DC, GetSysColor(COLOR_GRAYTEXT));
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
    SelectObject(DC, Old);
}

void PaintImage(HDC DC, const TStatic& S, const RECT& R, DWORD Style) {
    const bool Centre = Style & SS_CENTERIMAGE;
    if ((Style & SS_TYPEMASK) == SS_ICON && S.Icon) {
        const int Size = GetSystemMetrics(SM_CXICON);
        // The client rectangle starts at 0,0, so right and bottom are its width and height: a
        // 100-pixel-wide control with a 32-pixel icon gives X = (100 - 32) / 2 = 34.
        const int X = Centre ? (R.right - Size) / 2 : 0, Y = Centre ? (R.bottom - Size) / 2 : 0;
        DrawIcon(DC, X, Y, S.Icon);
    } else if ((Style & SS_TYPEMASK) == SS_BITMAP && S.Bitmap) {
        BITMAP B{};
        GetObject(S.Bitmap, sizeof B, &B);
        // The bitmap is selected into a memory DC and copied at its own size, with no stretching;
        // the old object goes back before DeleteDC.
        HDC Mem = CreateCompatibleDC(DC);
        HGDIOBJ Old = SelectObject(Mem, S.Bitmap);
        const int X = Centre ? (R.right - B.bmWidth) / 2 : 0;
        const int Y = Centre ? (R.bottom - B.bmHeight) / 2 : 0;
        BitBlt(DC, X, Y, B.bmWidth, B.bmHeight, Mem, 0, 0, SRCCOPY);
        SelectObject(Mem, Old);
        DeleteDC(Mem);
    }
}

// Rectangles and frames in the colours of the window frame, the shadow or the highlight.
bool PaintShape(HDC DC, RECT R, DWORD Kind) {
    switch (Kind) {
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT:
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: {
            const int Color = (Kind == SS_BLACKRECT || Kind == SS_BLACKFRAME) ? COLOR_3DDKSHADOW
                              : (Kind == SS_GRAYRECT || Kind == SS_GRAYFRAME) ? COLOR_BTNSHADOW
                                                                              : COLOR_BTNHIGHLIGHT;
            // The kinds are numbered 4 to 9, so 4 to 6 are filled and 7 to 9 are outlined:
            // SS_GRAYFRAME (8) is outlined with COLOR_BTNSHADOW.
            if (Kind <= SS_WHITERECT)
                FillRect(DC, &R, GetSysColorBrush(Color));
            else
                FrameRect(DC, &R, GetSysColorBrush(Color));
            return true;
        }
        case SS_ETCHEDHORZ:
            DrawEdge(DC, &R, EDGE_ETCHED, BF_TOP);
            return true;
        case SS_ETCHEDVERT:
            DrawEdge(DC, &R, EDGE_ETCHED, BF_LEFT);
            return true;
        case SS_ETCHEDFRAME:
            DrawEdge(DC, &R, EDGE_ETCHED, BF_RECT);
            return true;
        // False tells Paint that the kind is text or an image, so it goes on to fill the
        // background.
        default:
            return false;
    }
}

void Paint(HWND W, HDC DC) {
    const TStatic& S = States().Of(W);
    const DWORD Style = StyleOf(W);
    const DWORD Kind = Style & SS_TYPEMASK;
    RECT R;
    GetClientRect(W, &R);
    // Owner-drawn controls return before ControlColors, so the parent gets only the draw request,
    // covering the whole client rectangle.
    if (Kind == SS_OWNERDRAW) return OwnerDraw(W, ODT_STATIC, 0, ODA_DRAWENTIRE, 0, DC, R, 0);
    HBRUSH Back = ControlColors(W, DC, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    // Shapes skip the background fill and the SS_SUNKEN edge.
    if (PaintShape(DC, R, Kind)) return;
    FillRect(DC, &R, Back);
    if (Kind == SS_ICON || Kind == SS_BITMAP)
        PaintImage(DC, S, R, Style);
    else
        PaintText(W, DC, S, R, Style);
    // Drawn last so the edge lies over the text or image.
    if (Style & SS_SUNKEN) DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT);
}

LRESULT SetImage(HWND W, WPARAM Type, LPARAM Image) {
    TStatic& S = States().Of(W);
    LRESULT Old;
    // Any Type other than IMAGE_ICON replaces the bitmap. The previous handle is returned to the
    // caller.
    if (Type == IMAGE_ICON) {
        Old = reinterpret_cast<LRESULT>(S.Icon);
        S.Icon = reinterpret_cast<HICON>(Image);
    } else {
        Old = reinterpret_cast<LRESULT>(S.Bitmap);
        S.Bitmap = reinterpret_cast<HBITMAP>(Image);
    }
    Repaint(W);
    return Old;
}

}  // namespace

namespace StdCtrlDetail {

LRESULT StaticProc(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        // The state is dropped, then the message still goes on to DefWindowProc below.
        case WM_NCDESTROY:
            States().Drop(W);
            break;
        case WM_PAINT:
            return PaintMessage(W, [W](HDC DC) { Paint(W, DC); });
        case WM_ERASEBKGND:
            // Nonzero reports the background as erased; Paint fills it itself for text and images.
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Without SS_NOTIFY, clicks are swallowed and the parent hears nothing.
            if (StyleOf(W) & SS_NOTIFY)
                ZynNotifyParent(W, Msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case STM_SETICON:
            // STM_SETICON carries the icon in wParam, not lParam.
            return SetImage(W, IMAGE_ICON, static_cast<LPARAM>(wParam));
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(States().Of(W).Icon);
        case STM_SETIMAGE:
            return SetImage(W, wParam, lParam);
        case STM_GETIMAGE:
            // Any wParam other than IMAGE_ICON returns the bitmap.
            return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(States().Of(W).Icon)
                                        : reinterpret_cast<LRESULT>(States().Of(W).Bitmap);
        case WM_SETFONT:
            States().Of(W).Font = reinterpret_cast<HFONT>(wParam);
            if (lParam) Repaint(W);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(States().Of(W).Font);
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default handling stores the new text or enabled state first, so the repaint
            // draws it.
            const LRESULT R = DefWindowProc(W, Msg, wParam, lParam);
            Repaint(W);
            return R;
        }
        default:
            break;
    }
    return DefWindowProc(W, Msg, wParam, lParam);
}

}  // namespace StdCtrlDetail
