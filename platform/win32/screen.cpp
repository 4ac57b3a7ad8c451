// The virtual screen: its framebuffer, the desktop background, DCs on the screen and on
// windows (limited to the part of the window that shows), and saving pictures of it.
#include <algorithm>
#include <functional>
#include <mutex>

#include "platform/win32/gdi_internal.h"
#include "platform/win32/screen.h"
#include "platform/win32/user_internal.h"

using namespace GdiDetail;
using namespace UserDetail;

namespace GdiDetail {
bool WritePNG(const String& FileName, int Width, int Height,
              const std::function<const uint32_t*(int)>& Row);
}

namespace {

std::mutex& ScreenLock() {
    static auto* M = new std::mutex;
    return *M;
}

std::shared_ptr<TSurface>& ScreenSlot() {
    static auto* S = new std::shared_ptr<TSurface>;
    return *S;
}

RECT ScreenRect() {
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The part of the screen a window's DC may draw on: its rectangle (or client rectangle) within
// every ancestor's client area, less what the windows in front of it and of its ancestors
// cover, less its visible children when it clips them.
std::vector<RECT> VisibleRectsLocked(TWnd& W, bool Client) {
    if (!IsVisibleLocked(W)) return {};
    std::vector<RECT> Out{
        Intersection(Client ? ScreenClientLocked(W) : ScreenRectLocked(W), ScreenRect())};
    if (Empty(Out[0])) return {};
    for (TWnd* A = &W; A;) {
        TWnd* Parent = A->Parent ? FindLocked(A->Parent) : nullptr;
        if (Parent) Out = IntersectAll(Out, ScreenClientLocked(*Parent));
        const auto& Siblings = Parent ? Parent->Children : DesktopLocked()->Children;
        for (HWND H : Siblings) {
            if (H == A->Handle) break;  // the rest lie behind
            TWnd* S = FindLocked(H);
            if (S && (S->Style & WS_VISIBLE)) Out = Subtract(Out, ScreenRectLocked(*S));
        }
        A = Parent;
    }
    if (W.Style & WS_CLIPCHILDREN)
        for (HWND H : W.Children)
            if (TWnd* C = FindLocked(H); C && (C->Style & WS_VISIBLE))
                Out = Subtract(Out, ScreenRectLocked(*C));
    return Out;
}

void FillScreen(TSurface& S, const std::vector<RECT>& Rects, uint32_t Pixel) {
    for (const RECT& R : Rects) {
        const RECT I = Intersection(R, RECT{0, 0, S.Width, S.Height});
        for (int y = I.top; y < I.bottom; ++y)
            std::fill(S.Row(y) + I.left, S.Row(y) + I.right, Pixel);
    }
}

bool SaveSurfaceRect(const TSurface& S, RECT R, const String& FileName) {
    R = Intersection(R, RECT{0, 0, S.Width, S.Height});
    if (Empty(R)) return false;
    return WritePNG(FileName, R.right - R.left, R.bottom - R.top,
                    [&](int y) { return S.Row(R.top + y) + R.left; });
}

}  // namespace

namespace GdiDetail {

std::shared_ptr<TSurface> ScreenSurface() {
    const RECT Want = ScreenRect();
    std::lock_guard<std::mutex> G(ScreenLock());
    auto& S = ScreenSlot();
    if (!S || S->Width != Want.right || S->Height != Want.bottom) {
        // A new screen size (or the first use): a new framebuffer in the desktop colour. DCs
        // made before keep drawing on the old one until they are released.
        S = std::make_shared<TSurface>();
        S->Allocate(Want.right, Want.bottom, ToPixel(GetSysColor(COLOR_BACKGROUND)));
    }
    return S;
}

HDC CreateScreenDC(HWND Window, POINT Origin, std::vector<RECT> Visible) {
    auto DC = std::make_shared<TDC>();
    DC->Window = Window;
    DC->Surface = ScreenSurface();
    DC->Origin = Origin;
    DC->WholeSurface = false;
    DC->Visible = std::move(Visible);
    DC->S.Pen = Find<TPen>(GetStockObject(BLACK_PEN), OBJ_PEN);
    DC->S.Brush = Find<TBrush>(GetStockObject(WHITE_BRUSH), OBJ_BRUSH);
    DC->S.Font = Find<TFont>(GetStockObject(DEFAULT_GUI_FONT), OBJ_FONT);
    return AddDC(DC);
}

}  // namespace GdiDetail

namespace UserDetail {

// A DC for a window: its client area (Client) or the whole window, limited to what shows;
// Limit (client coordinates) narrows it further (the update rectangle of BeginPaint).
// nullptr Window: the whole screen. Lock held.
HDC CreateWindowDCLocked(HWND Window, bool Client, const RECT* Limit) {
    if (!Window) return CreateScreenDC(nullptr, POINT{0, 0}, {ScreenRect()});
    TWnd* W = FindLocked(Window);
    if (!W) return nullptr;
    const RECT Base = Client ? ScreenClientLocked(*W) : ScreenRectLocked(*W);
    auto Visible = VisibleRectsLocked(*W, Client);
    if (Limit) {
        const RECT L{Limit->left + Base.left, Limit->top + Base.top, Limit->right + Base.left,
                     Limit->bottom + Base.top};
        Visible = IntersectAll(Visible, L);
    }
    return CreateScreenDC(Window, POINT{Base.left, Base.top}, std::move(Visible));
}

void ReleaseWindowDC(HDC DC) {
    RemoveDC(DC);
}

// Paints the desktop colour on the part of Area (screen coordinates) that no visible top-level
// window covers. Lock held.
void PaintDesktopLocked(const RECT& Area) {
    std::vector<RECT> Bare{Intersection(Area, ScreenRect())};
    for (HWND H : DesktopLocked()->Children)
        if (TWnd* S = FindLocked(H); S && (S->Style & WS_VISIBLE))
            Bare = Subtract(Bare, ScreenRectLocked(*S));
    auto Surface = ScreenSurface();
    FillScreen(*Surface, Bare, ToPixel(GetSysColor(COLOR_BACKGROUND)));
}

}  // namespace UserDetail

BOOL ZynSaveScreenPNG(const String& FileName) {
    auto S = ScreenSurface();
    return SaveSurfaceRect(*S, RECT{0, 0, S->Width, S->Height}, FileName) ? TRUE : FALSE;
}

BOOL ZynSaveWindowPNG(HWND hWnd, const String& FileName) {
    RECT R;
    if (!GetWindowRect(hWnd, &R)) return FALSE;
    return SaveSurfaceRect(*ScreenSurface(), R, FileName) ? TRUE : FALSE;
}

BOOL ZynSaveBitmapPNG(HBITMAP hBitmap, const String& FileName) {
    auto S = SurfaceOf(hBitmap);
    if (!S) return FALSE;
    return SaveSurfaceRect(*S, RECT{0, 0, S->Width, S->Height}, FileName) ? TRUE : FALSE;
}

void ZynRepaintScreen() {
    {
        TGuard G(Lock());
        PaintDesktopLocked(ScreenRect());
    }
    RedrawWindow(nullptr, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

COLORREF ZynScreenPixel(int X, int Y) {
    auto S = ScreenSurface();
    if (X < 0 || Y < 0 || X >= S->Width || Y >= S->Height) return CLR_INVALID;
    return ToColor(S->Row(Y)[X]);
}
