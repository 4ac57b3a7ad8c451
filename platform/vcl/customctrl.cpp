/*
 * Binds a canvas to a device context only while a control paints. The windowed control uses the DC
 * it is handed. The graphic control takes its parent's DC, clips it to its own bounds and moves
 * the origin to its top left.
 */
#include "platform/vcl/customctrl.h"

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TCustomControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    Invalidate();
}

void TCustomControl::PaintWindow(HDC DC) {
    FCanvas.SetHandle(DC);
    try {
        Paint();
    } catch (...) {
        // Unbinds the canvas before rethrowing, so Canvas never keeps a DC once painting ends.
        FCanvas.SetHandle(nullptr);
        throw;
    }
    FCanvas.SetHandle(nullptr);
}

TPaintedControl::TPaintedControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

void TPaintedControl::Paint() {
    if (!FParent || !FParent->HandleAllocated()) return;
    HWND Window = FParent->GetHandle();
    HDC DC = GetDC(Window);
    // Saving and later restoring the DC keeps this clip and origin from carrying over into the
    // parent's later drawing.
    const int Saved = SaveDC(DC);
    IntersectClipRect(DC, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    // A control at 10,20 then draws its point 0,0 at 10,20 on the parent.
    SetViewportOrgEx(DC, FLeft, FTop, nullptr);
    FCanvas.SetHandle(DC);
    try {
        PaintCanvas();
        TGraphicControl::Paint();
    } catch (...) {
        FCanvas.SetHandle(nullptr);
        RestoreDC(DC, Saved);
        ReleaseDC(Window, DC);
        throw;
    }
    FCanvas.SetHandle(nullptr);
    RestoreDC(DC, Saved);
    ReleaseDC(Window, DC);
}

RECT ClientRectOf(const TControl* Control) {
    return RECT{0, 0, Control->GetClientWidth(), Control->GetClientHeight()};
}
