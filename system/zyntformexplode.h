// Animates a form's showing and hiding with outline rectangles drawn on the screen, growing
// from a chosen rectangle to the form's bounds and shrinking back to another one.
#pragma once

#include <functional>

#include "platform/vcl/forms.h"
#include "system/zynsystemclass.h"

ZYN_ENUM(TZYNShowType, onAlways, onShow, onHide);
ZYN_ENUM(TZYNWipeType, wsFormTopBorder, wsFormBottomBorder, wsFormLeftBorder, wsFormRightBorder,
         wsScreenTopBorder, wsScreenBottomBorder, wsScreenLeftBorder, wsScreenRightBorder,
         wsFormTopLeft, wsFormBottomLeft, wsFormTopRight, wsFormBottomRight, wsScreenTopLeft,
         wsScreenBottomLeft, wsScreenTopRight, wsScreenBottomRight, wsFormMiddle, wsScreenMiddle,
         wsCustompoint);

using TZYNOnGetPoints = std::function<void(TObject* Sender, Integer& CustomLeft,
                                           Integer& CustomTop, Integer& CustomRight,
                                           Integer& CustomBottom)>;
ZYN_EVENT_TYPE(TZYNOnGetPoints);

class TZYNFormExplode : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    // The owner must be a form: the component takes over its OnShow, OnPaint and OnHide and
    // calls the handlers they had.
    explicit TZYNFormExplode(TComponent* AOwner);
    ~TZYNFormExplode() override;

    Word GetNoOfSteps() const { return FNoOfSteps; }
    void SetNoOfSteps(Word Value) { FNoOfSteps = Value; }
    TZYNShowType GetShowType() const { return FShowType; }
    void SetShowType(TZYNShowType Value) { FShowType = Value; }
    // The pause per step, in units of 50 microseconds.
    Integer GetDelay() const { return FDelay; }
    void SetDelay(Integer Value) { FDelay = Value; }
    TZYNWipeType GetOnShowType() const { return FOnShowType; }
    void SetOnShowType(TZYNWipeType Value) { FOnShowType = Value; }
    TZYNWipeType GetOnCloseType() const { return FOnCloseType; }
    void SetOnCloseType(TZYNWipeType Value) { FOnCloseType = Value; }
    Word GetCustomLeft() const { return FCustomLeft; }
    void SetCustomLeft(Word Value) { FCustomLeft = Value; }
    Word GetCustomTop() const { return FCustomTop; }
    void SetCustomTop(Word Value) { FCustomTop = Value; }
    Word GetCustomRight() const { return FCustomRight; }
    void SetCustomRight(Word Value) { FCustomRight = Value; }
    Word GetCustomBottom() const { return FCustomBottom; }
    void SetCustomBottom(Word Value) { FCustomBottom = Value; }
    TZYNOnGetPoints GetOnGetPoints() const { return FOnGetPoints; }
    void SetOnGetPoints(TZYNOnGetPoints Value) { FOnGetPoints = std::move(Value); }

    // The rectangle of a wipe type for the form now, as OnGetPoints leaves it.
    void GetSrect(Integer& Left, Integer& Top, Integer& Right, Integer& Bottom,
                  TZYNWipeType WipeType);
    void ShowForm(HDC DC, TCustomForm* Form, Integer Steps);
    void HideForm(HDC DC, TCustomForm* Form, Integer Steps);

private:
    // The component's own handler of one of the form's events, told from the form's others.
    struct TOwnHandler {
        TZYNFormExplode* Self;
        void (TZYNFormExplode::*Run)();
        void operator()(TObject*) const { (Self->*Run)(); }
    };
    TCustomForm* Form() const { return static_cast<TCustomForm*>(GetOwner()); }
    // The form's handler, unless it is the component's own (then the one saved before).
    TNotifyEvent Saved(const TNotifyEvent& Current, const TNotifyEvent& Before) const;
    void TakeOver();
    void OwnShow();
    void OwnPaint();
    void OwnHide();
    void Animate(HDC DC, RECT From, RECT To, Integer Steps);
    void Pause() const;
    // Runs an animation on the screen DC with the outline drawing objects selected.
    void OnScreen(const std::function<void(HDC)>& Draw);

    Word FNoOfSteps = 40;
    TZYNShowType FShowType = onAlways;
    Integer FDelay = 2;
    TZYNWipeType FOnShowType = wsFormMiddle;
    TZYNWipeType FOnCloseType = wsFormMiddle;
    Word FCustomLeft = 0, FCustomTop = 0, FCustomRight = 0, FCustomBottom = 0;
    TZYNOnGetPoints FOnGetPoints;
    TNotifyEvent FSavedShow, FSavedPaint, FSavedHide;
    bool FArmed = true;
};
