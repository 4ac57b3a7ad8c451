// The virtual screen: its framebuffer, the desktop background, DCs on the screen and on
// windows (limited to the part of the window that shows), and saving pictures of it.
#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/win32/gdi_internal.h"
#include "platform/win32/present.h"
#include "platform/win32/screen.h"
#include "platform/win32/user_internal.h"
#include "platform/win32/wallpaper_internal.h"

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

// What was drawn on the screen since a presenter last looked: the visible part of every screen
// DC when it is handed out and again when it is given back (drawing happens in between), and
// every fill of the desktop. A presenter copies only these rectangles to the display.
struct TDamage {
    std::mutex Lock;
    std::vector<RECT> Rects;
    std::function<void()> Hook;
};

TDamage& Damage() {
    static auto* D = new TDamage;
    return *D;
}

// Beyond this many rectangles, damage is kept as one bounding rectangle: copying a little more
// costs less than walking a long list.
constexpr size_t MaxDamageRects = 16;

bool Inside(const RECT& In, const RECT& Out) {
    return Out.left <= In.left && Out.top <= In.top && Out.right >= In.right &&
           Out.bottom >= In.bottom;
}

// The hook runs under the lock, so that once ZynSetScreenDamageHook replaced it, no call of the
// old one is still under way (its owner may be gone).
void AddDamage(const std::vector<RECT>& Rects) {
    TDamage& D = Damage();
    std::lock_guard<std::mutex> G(D.Lock);
    const bool WasClean = D.Rects.empty();
    for (const RECT& R : Rects) {
        if (Empty(R) || std::any_of(D.Rects.begin(), D.Rects.end(),
                                    [&](const RECT& Old) { return Inside(R, Old); }))
            continue;
        std::erase_if(D.Rects, [&](const RECT& Old) { return Inside(Old, R); });
        D.Rects.push_back(R);
    }
    if (D.Rects.size() > MaxDamageRects) {
        RECT All = D.Rects[0];
        for (const RECT& R : D.Rects) UnionRect(&All, &All, &R);
        D.Rects.assign(1, All);
    }
    if (WasClean && !D.Rects.empty() && D.Hook) D.Hook();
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
        AddDamage({Want});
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
    AddDamage(DC->Visible);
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
    if (auto D = FindDC(DC); D && !D->Memory) AddDamage(D->Visible);
    RemoveDC(DC);
}

// The part of a top-level window's rectangle that the windows in front of it leave, on the
// screen, children included. Lock held.
std::vector<RECT> UncoveredLocked(const TWnd& W) {
    std::vector<RECT> Out{Intersection(ScreenRectLocked(W), ScreenRect())};
    for (HWND H : DesktopLocked()->Children) {
        if (H == W.Handle) break;
        TWnd* S = FindLocked(H);
        if (S && (S->Style & WS_VISIBLE)) Out = Subtract(Out, ScreenRectLocked(*S));
    }
    return Out;
}

bool SaveWindowBitsLocked(const TWnd& W, std::vector<TSavedBits>& Bits) {
    for (const RECT& R : UncoveredLocked(W))
        if (!Empty(R)) Bits.push_back(TSavedBits{R});
    return !Bits.empty();
}

namespace {

// One row piece moved on the screen: To is the destination row and its first column, From the
// source's, Width the pixels.
struct TRowMove {
    int ToY, ToX, FromY, FromX, Width;
};

// Moves the pieces in place, in an order that reads every source before it is written over:
// all pieces move by the same offset, so going against the offset (the rows from the far end,
// the pieces of a row from the far side) never writes where a later piece still reads.
void MoveOnScreen(TSurface& S, std::vector<TRowMove>& Moves, int Dx, int Dy) {
    std::sort(Moves.begin(), Moves.end(), [&](const TRowMove& A, const TRowMove& B) {
        if (A.ToY != B.ToY) return Dy > 0 ? A.ToY > B.ToY : A.ToY < B.ToY;
        return Dx > 0 ? A.ToX > B.ToX : A.ToX < B.ToX;
    });
    for (const TRowMove& M : Moves)
        std::memmove(S.Row(M.ToY) + M.ToX, S.Row(M.FromY) + M.FromX,
                     static_cast<size_t>(M.Width) * sizeof(uint32_t));
}

}  // namespace

void RestoreWindowBitsLocked(TWnd& W, const RECT& OldScreen, const std::vector<TSavedBits>& Bits) {
    const RECT New = ScreenRectLocked(W);
    const int Dx = New.left - OldScreen.left, Dy = New.top - OldScreen.top;
    auto S = ScreenSurface();
    const std::vector<RECT> Shows = UncoveredLocked(W);
    std::vector<RECT> Rest{New}, Copied;
    std::vector<TRowMove> Moves;
    for (const TSavedBits& B : Bits) {
        const RECT To{B.Rect.left + Dx, B.Rect.top + Dy, B.Rect.right + Dx, B.Rect.bottom + Dy};
        Rest = Subtract(Rest, To);
        for (const RECT& P : IntersectAll(Shows, To)) {
            for (int y = P.top; y < P.bottom; ++y)
                Moves.push_back({y, P.left, y - Dy, P.left - Dx, P.right - P.left});
            Copied.push_back(P);
        }
    }
    MoveOnScreen(*S, Moves, Dx, Dy);
    AddDamage(Copied);
    // What had no pixels to bring along (it was covered or off the screen) paints again.
    const RECT Client = ScreenClientLocked(W);
    for (const RECT& R : Rest) {
        const RECT InClient = Intersection(R, Client);
        if (!Empty(InClient)) {
            const RECT Local{InClient.left - Client.left, InClient.top - Client.top,
                             InClient.right - Client.left, InClient.bottom - Client.top};
            InvalidateLocked(W, &Local, true, true);
        }
        if (!EqualRect(&InClient, &R)) {
            W.NcDirty = true;
            if (auto Q = QueueOfLocked(W.Thread)) WakeLocked(*Q);
        }
    }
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
    PaintWallpaperLocked(*Surface, Bare);
    AddDamage(Bare);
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

std::vector<RECT> ZynTakeScreenDamage() {
    TDamage& D = Damage();
    std::lock_guard<std::mutex> G(D.Lock);
    return std::exchange(D.Rects, {});
}

void ZynSetScreenDamageHook(std::function<void()> Hook) {
    TDamage& D = Damage();
    std::lock_guard<std::mutex> G(D.Lock);
    D.Hook = std::move(Hook);
}

BOOL ZynCopyScreenPixels(const RECT& Rect, void* Dest, int Pitch) {
    auto S = ScreenSurface();
    if (!Dest || Empty(Rect) || Rect.left < 0 || Rect.top < 0 || Rect.right > S->Width ||
        Rect.bottom > S->Height)
        return FALSE;
    auto* Out = static_cast<Byte*>(Dest);
    const size_t Bytes = static_cast<size_t>(Rect.right - Rect.left) * sizeof(uint32_t);
    for (int y = Rect.top; y < Rect.bottom; ++y, Out += Pitch)
        std::memcpy(Out, S->Row(y) + Rect.left, Bytes);
    return TRUE;
}
