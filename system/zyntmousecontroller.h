// Moves the mouse pointer and fences it into a rectangle of the screen (a control's client
// area, say); the fence goes when the system cancels modes on the owner's window.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"
#include "system/zynsystemclass.h"

class TZYNHookClass;

class TZYNMouseController : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    // The owner must be a windowed control: its window is hooked for WM_CANCELMODE.
    explicit TZYNMouseController(TComponent* AOwner);
    ~TZYNMouseController() override;

    // Fences the pointer into Rect (screen coordinates), moving it to the top left first when
    // it is outside; an empty rectangle changes nothing (result 0).
    Integer FenceAt(const TRect& Rect);
    // Fences the pointer into the control's client area.
    Integer FenceAtControl(TControl* Control);
    Integer StopFencing();
    Integer PositionAt(Integer X, Integer Y);
    // Puts the pointer on the top left of the control's client area.
    Integer PositionAtControl(TControl* Control);

protected:
    void Loaded() override;

private:
    void Hooked(TMessage& Msg, bool& Handled);
    TZYNHookClass* FHook = nullptr;
};
