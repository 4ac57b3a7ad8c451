/*
 * Confines and moves the mouse pointer with Win32 cursor calls, returning their results, and lifts
 * the confinement when the owner's window receives WM_CANCELMODE. The hook is added to HookList in
 * the constructor and removed in the destructor, after the confinement is lifted.
 */
#include "system/zyntmousecontroller.h"

#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "platform/vcl/customctrl.h"
#include "system/zynthookclass.h"

ZYN_PROPERTIES(TZYNMouseController, TZYNSystemComponent) {}

TZYNMouseController::TZYNMouseController(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
    ZYNCheckOwner<TWinControl>(this, AOwner);
    FHook = HookList->Add(this, AOwner, true);
    FHook->SetBeforeMessage([this](TMessage& Msg, bool& Handled) { Hooked(Msg, Handled); });
}

TZYNMouseController::~TZYNMouseController() {
    StopFencing();
    HookList->Remove(this);
}

void TZYNMouseController::Loaded() {
    TZYNSystemComponent::Loaded();
    if (FHook) FHook->UpdateHooks();
}

void TZYNMouseController::Hooked(TMessage& Msg, bool&) {
    if (Msg.Msg != WM_CANCELMODE) return;
    try {
        StopFencing();
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

Integer TZYNMouseController::FenceAt(const TRect& Rect) {
    if (IsRectEmpty(&Rect)) return 0;
    POINT At{0, 0};
    GetCursorPos(&At);
    if (!PtInRect(&Rect, At)) SetCursorPos(Rect.left, Rect.top);
    return ClipCursor(&Rect);
}

Integer TZYNMouseController::FenceAtControl(TControl* Control) {
    const POINT Origin = Control->GetClientOrigin();
    const RECT Client = ClientRectOf(Control);
    // Client origin plus client size: origin (100, 50) and a 200 by 80 client area give the
    // rectangle (100, 50, 300, 130).
    return FenceAt(TRect{Origin.x, Origin.y, Origin.x + Client.right, Origin.y + Client.bottom});
}

Integer TZYNMouseController::StopFencing() {
    return ClipCursor(nullptr);
}

Integer TZYNMouseController::PositionAt(Integer X, Integer Y) {
    return SetCursorPos(X, Y);
}

Integer TZYNMouseController::PositionAtControl(TControl* Control) {
    const POINT Origin = Control->GetClientOrigin();
    return PositionAt(Origin.x, Origin.y);
}
