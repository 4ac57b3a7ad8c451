/*
 * A flat button that paints only its frame and an optional checked dither, then hands the face to
 * OnPaint. Mouse tracking moves the painted look through ShowState, and grouped buttons keep one
 * down button per parent through GroupPressed, which also copies AllowAllUp across the group.
 * FDown is the lasting state, FState the look painted now, and RestingState maps FDown to up or
 * exclusive.
 */
#include "dialogs/zyntdrawbutton.h"

#include <memory>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/win32/gdi.h"

ZYN_PROPERTIES(TZYNDrawButton, TControl) {
    using C = TZYNDrawButton;
    P.Add("AllowAllUp", &C::GetAllowAllUp, &C::SetAllowAllUp).Default(false);
    P.Add("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Add("Value", &C::GetValue, &C::SetValue).Default(0);
    P.Add("GroupIndex", &C::GetGroupIndex, &C::SetGroupIndex).Default(0);
    P.Add("Down", &C::GetDown, &C::SetDown).Default(false);
    P.Add("Hint", &TControl::GetHint, &TControl::SetHint);
    P.Add("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint)
        .Stored(&TControl::IsShowHintStored);
    P.Add("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Add("OnPaint", &C::GetOnPaint, &C::SetOnPaint);
}

namespace {

// The checked face of a button held down: button face and highlight in a 2 × 2 dither.
TBitmap* CheckedPattern() {
    // Built once on first use and shared by every button; pixels alternate between highlight and
    // face by whether X + Y is odd.
    static std::unique_ptr<TBitmap> Pattern;
    if (!Pattern) {
        Pattern = std::make_unique<TBitmap>();
        Pattern->SetSize(8, 8);
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X)
                Pattern->GetCanvas()->SetPixel(X, Y, (X + Y) % 2 ? clBtnHighlight : clBtnFace);
    }
    return Pattern.get();
}

}  // namespace

TZYNDrawButton::TZYNDrawButton(TComponent* AOwner) : TPaintedControl(AOwner) {
    FWidth = 22;
    FHeight = 23;
}

void TZYNDrawButton::SetAllowAllUp(bool Value) {
    FAllowAllUp = Value;
    // A button already down re-runs the group pass so the others take the new setting or group.
    if (FDown) GroupPressed();
}

void TZYNDrawButton::SetGroupIndex(Integer Value) {
    FGroupIndex = Value;
    if (FDown) GroupPressed();
}

void TZYNDrawButton::SetDown(bool Value) {
    // Only a grouped button stays down; a down one goes up only with AllowAllUp.
    if (FGroupIndex == 0) Value = false;
    if (Value == FDown) return;
    if (FDown && !FAllowAllUp) return;
    FDown = Value;
    // A disabled button keeps bsDisabled here; PaintCanvas takes the resting state again once it
    // is enabled.
    if (FEnabled) ShowState(RestingState());
    if (Value) GroupPressed();
}

void TZYNDrawButton::SetColor(TColor Value) {
    FColor = Value;
    Invalidate();
}

void TZYNDrawButton::SetMouseInControl(bool Value) {
    if (Value == FMouseInControl) return;
    FMouseInControl = Value;
    Invalidate();
}

void TZYNDrawButton::ShowState(TButtonState Value) {
    if (Value == FState) return;
    FState = Value;
    Repaint();
}

void TZYNDrawButton::GroupPressed() {
    if (FGroupIndex == 0 || !FParent) return;
    for (Integer I = 0; I < FParent->GetControlCount(); ++I) {
        auto* Other = dynamic_cast<TZYNDrawButton*>(FParent->GetControl(I));
        // Only buttons of the same parent and group are touched; FDown is written directly,
        // bypassing SetDown's AllowAllUp guard.
        if (!Other || Other == this || Other->FGroupIndex != FGroupIndex) continue;
        Other->FAllowAllUp = FAllowAllUp;
        if (FDown && Other->FDown) {
            Other->FDown = false;
            if (Other->FEnabled) Other->ShowState(bsUp);
        }
    }
}

// Without the mouse held, the button under the cursor is the only one of its parent that
// shows the mouse-over frame.
void TZYNDrawButton::HoverOnly() {
    if (FParent)
        for (Integer I = 0; I < FParent->GetControlCount(); ++I)
            if (auto* Other = dynamic_cast<TZYNDrawButton*>(FParent->GetControl(I)))
                if (Other != this) Other->SetMouseInControl(false);
    SetMouseInControl(true);
}

void TZYNDrawButton::PaintCanvas() {
    // The state follows Enabled at every paint, so a change of Enabled needs only a repaint.
    if (!FEnabled)
        FState = bsDisabled;
    else if (FState == bsDisabled)
        FState = RestingState();
    HDC DC = FCanvas.GetHandle();
    RECT R{0, 0, FWidth, FHeight};
    FCanvas.GetBrush()->SetColor(FColor);
    FCanvas.FillRect(R);
    const bool Pressed = FState == bsDown || FState == bsExclusive;
    // Pressed shows a sunken edge; otherwise the raised edge appears only under the mouse, so a
    // resting button is flat.
    if (Pressed || FMouseInControl) {
        RECT Edge = R;
        DrawEdge(DC, &Edge, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    // The dither fills inside the 1-pixel edge and is dropped while hovered; the brush bitmap is
    // cleared again so later fills are solid.
    if (FState == bsExclusive && !FMouseInControl) {
        FCanvas.GetBrush()->SetBitmap(CheckedPattern());
        FCanvas.FillRect(Rect(1, 1, FWidth - 1, FHeight - 1));
        FCanvas.GetBrush()->SetBitmap(nullptr);
    }
    if (FOnPaintButton) FOnPaintButton(this, Rect(0, 0, FWidth, FHeight));
}

void TZYNDrawButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPaintedControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !FEnabled) return;
    // A button already down keeps its exclusive look while pressed.
    if (!FDown) ShowState(bsDown);
    FTracking = true;
}

void TZYNDrawButton::MouseMove(TShiftState Shift, int X, int Y) {
    TPaintedControl::MouseMove(Shift, X, Y);
    if (!FTracking) {
        HoverOnly();
        return;
    }
    const bool Inside = X >= 0 && Y >= 0 && X < FWidth && Y < FHeight;
    // Dragging out of the button restores its resting look and dragging back in shows it pressed
    // again, until the mouse is released.
    ShowState(Inside && !FDown ? bsDown : RestingState());
}

void TZYNDrawButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FTracking && Button == mbLeft) {
        FTracking = false;
        const bool Inside = X >= 0 && Y >= 0 && X < FWidth && Y < FHeight;
        // Only a release inside toggles a grouped button; releasing outside just restores the
        // look.
        if (Inside && FGroupIndex != 0) SetDown(!FDown);
        ShowState(RestingState());
    }
    // The click itself follows from the class library when the button was released inside.
    TPaintedControl::MouseUp(Button, Shift, X, Y);
}

void TZYNDrawButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_ENABLEDCHANGED:
        case CM_TEXTCHANGED:
        case CM_PARENTFONTCHANGED:
        case WM_SYSCOLORCHANGE:
            // Each of these messages queues a repaint, then passes on to normal handling.
            Invalidate();
            break;
    }
    TPaintedControl::Dispatch(Message);
}
