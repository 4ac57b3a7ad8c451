// TTimer (OnTimer every Interval milliseconds while Enabled, from the message loop) and the
// extra controls: TPanel, TBevel, TImage, TShape and TRadioGroup.
#pragma once

#include <memory>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/classes/stringlist.h"
#include "platform/vcl/customctrl.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/user.h"

ZYN_EXCEPTION(EOutOfResources, Exception);

inline constexpr const char* SNoTimers = "Not enough timers available";

class TTimer : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Cardinal GetInterval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    TNotifyEvent GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    void WndProc(TMessage& Message);

    HWND FWindowHandle = nullptr;
    bool FEnabled = true;
    Cardinal FInterval = 1000;
    TNotifyEvent FOnTimer;
};

ZYN_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace);
ZYN_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer);
ZYN_ENUM(TBevelStyle, bsLowered, bsRaised);
ZYN_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);

// Draws a 3-D frame of Width lines inside R (which shrinks by it): TopLeft on the top and left
// sides, BottomRight on the others.
void Frame3D(TCanvas* Canvas, TRect& R, TColor TopLeft, TColor BottomRight, int Width);

// A face with an outer and an inner bevel, a border between them and a caption; a container
// for other controls.
class TPanel : public TCustomControl {
    ZYN_PUBLISHED
public:
    explicit TPanel(TComponent* AOwner);

    TBevelCut GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    Integer GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(Integer Value);
    Integer GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(Integer Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void SetText(const String& Value) override;

protected:
    void Paint() override;

private:
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    Integer FBevelWidth = 1;
    Integer FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
};

// A box, frame or line in 3-D, drawn on the parent.
class TBevel : public TPaintedControl {
    ZYN_PUBLISHED
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

protected:
    void PaintCanvas() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// A picture (bitmap or icon) at the top left, centred or stretched over the control.
class TImage : public TPaintedControl {
    ZYN_PUBLISHED
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    TPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);
    // A bitmap leaves out its transparent colour (the bottom-left pixel's).
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The control takes the picture's size.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

protected:
    void PaintCanvas() override;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> FPicture;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
    bool FAutoSize = false;
};

// A rectangle, square, rounded one, ellipse or circle drawn with Pen and Brush.
class TShape : public TPaintedControl {
    ZYN_PUBLISHED
public:
    explicit TShape(TComponent* AOwner);
    ~TShape() override;
    TShapeType GetShape() const { return FShape; }
    void SetShape(TShapeType Value);
    TPen* GetPen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* GetBrush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }

protected:
    void PaintCanvas() override;

private:
    TShapeType FShape = stRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// A group frame with a radio button for each line of Items, in Columns; ItemIndex is the
// checked one (-1: none).
class TRadioGroup : public TCustomControl {
    ZYN_PUBLISHED
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;
    TStrings* GetItems() const { return FItems.get(); }
    void SetItems(TStrings* Value) { FItems->Assign(Value); }
    Integer GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value);
    Integer GetColumns() const { return FColumns; }
    void SetColumns(Integer Value);
    void SetText(const String& Value) override;
    // The radio button of item Index.
    TRadioButton* GetButton(Integer Index) const { return FButtons.at(static_cast<size_t>(Index)); }
    void Loaded() override;

protected:
    void Paint() override;
    void Resize() override;

private:
    void UpdateButtons();
    void ArrangeButtons();
    std::unique_ptr<TStringList> FItems;
    std::vector<TRadioButton*> FButtons;
    Integer FItemIndex = -1;
    Integer FColumns = 1;
};
