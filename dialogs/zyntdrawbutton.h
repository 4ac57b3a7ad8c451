// TZYNDrawButton: a speed-button-like graphic control that paints nothing but its frame and
// leaves the face to OnPaint. The colour picker builds every one of its elements from it.
//
//   auto* B = new TZYNDrawButton(Form);
//   B->SetParent(Form);
//   B->SetGroupIndex(10);  // one button of group 10 down at a time
//   B->SetOnPaint([B](TObject*, TRect R) { B->GetCanvas()->TextOut(4, 4, "Go"); });
#pragma once

#include <functional>

#include "platform/classes/events.h"
#include "platform/classes/typinfo.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/customctrl.h"

using TZYNOnPaintButton = std::function<void(TObject* Sender, TRect Rect)>;
ZYN_EVENT_TYPE(TZYNOnPaintButton);

class TZYNDrawButton : public TPaintedControl {
    ZYN_PUBLISHED
public:
    explicit TZYNDrawButton(TComponent* AOwner);

    // Whether the down button of a group goes up when clicked again; shared by the group.
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    // Buttons of one parent with the same GroupIndex (not 0) are down one at a time.
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    // Free for the owner's use (the picker keeps a swatch's index here).
    Integer GetValue() const { return FValue; }
    void SetValue(Integer Value) { FValue = Value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    // Fired with the client rectangle at the end of every paint, on GetCanvas.
    TZYNOnPaintButton GetOnPaint() const { return FOnPaintButton; }
    void SetOnPaint(TZYNOnPaintButton Value) { FOnPaintButton = std::move(Value); }

    // The look it paints now, and whether the mouse is over it.
    TButtonState GetState() const { return FState; }
    bool GetMouseInControl() const { return FMouseInControl; }
    // Sets the mouse-over flag (the parent clears it when the mouse moves elsewhere).
    void SetMouseInControl(bool Value);

protected:
    void PaintCanvas() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    void ShowState(TButtonState Value);
    TButtonState RestingState() const { return FDown ? bsExclusive : bsUp; }
    // A button of the group went down: the others go up and take its AllowAllUp.
    void GroupPressed();
    void HoverOnly();

    bool FAllowAllUp = false;
    Integer FGroupIndex = 0;
    bool FDown = false;
    Integer FValue = 0;
    TColor FColor = clBtnFace;
    TButtonState FState = bsUp;
    bool FMouseInControl = false;
    bool FTracking = false;
    TZYNOnPaintButton FOnPaintButton;
};
