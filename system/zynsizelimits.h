// Size limits of a window, shared by the form and control managers: the limits above 0 go
// into the window's WM_GETMINMAXINFO answer.
#pragma once

#include "platform/vcl/graphics.h"
#include "platform/win32/user.h"

// Minimum and maximum width and height in pixels; 0 is no limit. A change fires OnChange.
class TZYNSizeLimits : public TGraphicsObject {
    ZYN_PUBLISHED
public:
    Integer GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(Integer Value) { Set(FMinWidth, Value); }
    Integer GetMinHeight() const { return FMinHeight; }
    void SetMinHeight(Integer Value) { Set(FMinHeight, Value); }
    Integer GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value) { Set(FMaxWidth, Value); }
    Integer GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(Integer Value) { Set(FMaxHeight, Value); }
    void Assign(TPersistent* Source) override;

private:
    void Set(Integer& Field, Integer Value);
    Integer FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// Puts each limit above 0 into the tracking sizes of Info.
void ZYNApplySizeLimits(MINMAXINFO* Info, Integer MinWidth, Integer MaxWidth, Integer MinHeight,
                        Integer MaxHeight);
