// Rectangular hot spots on a form, in its client coordinates or on one of its graphic
// controls: the mouse entering, moving over, leaving and clicking them become events.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/collection.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"
#include "system/zynsystemclass.h"

class TZYNHookClass;
class TZYNHotSpot;
class TZYNHotSpotManager;

using TZYNHotSpotMove = std::function<void(TObject* Sender, TZYNHotSpot* HotSpot)>;
ZYN_EVENT_TYPE(TZYNHotSpotMove);

class TZYNHotSpot : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNHotSpot(TCollection* Collection);

    // The control the spot is relative to: one whose parent is the manager's WinControl.
    TGraphicControl* GetGraphicControl() const { return FGraphicControl; }
    void SetGraphicControl(TGraphicControl* Value);
    bool GetActive() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    Integer GetSpotLeft() const { return FSpotLeft; }
    void SetSpotLeft(Integer Value) { FSpotLeft = Value; }
    Integer GetSpotTop() const { return FSpotTop; }
    void SetSpotTop(Integer Value) { FSpotTop = Value; }
    // With a graphic control, right and bottom are kept within its client area.
    Integer GetSpotRight() const { return FSpotRight; }
    void SetSpotRight(Integer Value);
    Integer GetSpotBottom() const { return FSpotBottom; }
    void SetSpotBottom(Integer Value);
    const String& GetHotSpotName() const { return FHotSpotName; }
    void SetHotSpotName(const String& Value) { FHotSpotName = Value; }

    TZYNHotSpotMove GetOnClick() const { return FOnClick; }
    void SetOnClick(TZYNHotSpotMove Value) { FOnClick = std::move(Value); }
    TZYNHotSpotMove GetOnRightClick() const { return FOnRightClick; }
    void SetOnRightClick(TZYNHotSpotMove Value) { FOnRightClick = std::move(Value); }
    TZYNHotSpotMove GetOnEnter() const { return FOnEnter; }
    void SetOnEnter(TZYNHotSpotMove Value) { FOnEnter = std::move(Value); }
    TZYNHotSpotMove GetOnExit() const { return FOnExit; }
    void SetOnExit(TZYNHotSpotMove Value) { FOnExit = std::move(Value); }
    TZYNHotSpotMove GetOnMouseOver() const { return FOnMouseOver; }
    void SetOnMouseOver(TZYNHotSpotMove Value) { FOnMouseOver = std::move(Value); }

    // The spot in client coordinates of the hooked window; inside means strictly between the
    // border lines.
    TRect SpotRect() const;
    bool Contains(POINT P) const;
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

private:
    friend class TZYNHotSpotManager;
    TZYNHotSpotManager* Manager() const;
    TGraphicControl* FGraphicControl = nullptr;
    bool FActive = true;
    Integer FSpotLeft = 0, FSpotTop = 0, FSpotRight = 100, FSpotBottom = 100;
    String FHotSpotName;
    TZYNHotSpotMove FOnClick, FOnRightClick, FOnEnter, FOnExit, FOnMouseOver;
};

class TZYNHotSpots : public TZYNCollection {
public:
    explicit TZYNHotSpots(TZYNHotSpotManager* AOwner);
    TZYNHotSpot* Add() { return static_cast<TZYNHotSpot*>(TCollection::Add()); }
    TZYNHotSpot* GetZYNHotSpot(Integer Index) const {
        return static_cast<TZYNHotSpot*>(GetItem(Index));
    }

protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
};

class TZYNHotSpotManager : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    // The owner must be a windowed control: its window's mouse messages are watched.
    explicit TZYNHotSpotManager(TComponent* AOwner);
    ~TZYNHotSpotManager() override;

    TZYNHotSpots* GetHotSpots() const { return FHotSpots.get(); }
    void SetHotSpots(TZYNHotSpots* Value) { FHotSpots->Assign(Value); }
    // Whose graphic controls may carry spots; the owner when set to nil.
    TWinControl* GetWinControl() const { return FWinControl; }
    void SetWinControl(TWinControl* Value);
    // The spot the mouse is over and the one before (-1: none).
    Integer GetCurrentSpot() const { return FCurrent; }
    Integer GetPreviousSpot() const { return FPrevious; }

    TZYNHotSpotMove GetOnEnter() const { return FOnEnter; }
    void SetOnEnter(TZYNHotSpotMove Value) { FOnEnter = std::move(Value); }
    TZYNHotSpotMove GetOnExit() const { return FOnExit; }
    void SetOnExit(TZYNHotSpotMove Value) { FOnExit = std::move(Value); }
    TZYNHotSpotMove GetOnMouseOver() const { return FOnMouseOver; }
    void SetOnMouseOver(TZYNHotSpotMove Value) { FOnMouseOver = std::move(Value); }
    TZYNHotSpotMove GetOnClick() const { return FOnClick; }
    void SetOnClick(TZYNHotSpotMove Value) { FOnClick = std::move(Value); }
    TZYNHotSpotMove GetOnRightClick() const { return FOnRightClick; }
    void SetOnRightClick(TZYNHotSpotMove Value) { FOnRightClick = std::move(Value); }
    TNotifyEvent GetOverNoHotSpots() const { return FOverNoHotSpots; }
    void SetOverNoHotSpots(TNotifyEvent Value) { FOverNoHotSpots = std::move(Value); }
    TNotifyEvent GetBeforeSpotCalc() const { return FBeforeSpotCalc; }
    void SetBeforeSpotCalc(TNotifyEvent Value) { FBeforeSpotCalc = std::move(Value); }
    TNotifyEvent GetAfterSpotCalc() const { return FAfterSpotCalc; }
    void SetAfterSpotCalc(TNotifyEvent Value) { FAfterSpotCalc = std::move(Value); }

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void Loaded() override;

private:
    friend class TZYNHotSpot;
    friend class TZYNHotSpots;
    void Hook();
    void Hooked(TMessage& Msg, bool& Handled);
    void MouseMoved(POINT P);
    void SpotRemoved(Integer Index);
    void Clicked(bool Right);
    void FireEnter(TZYNHotSpot* Spot);
    void FireExit(TZYNHotSpot* Spot);
    std::unique_ptr<TZYNHotSpots> FHotSpots;
    TWinControl* FWinControl = nullptr;
    TZYNHookClass* FHook = nullptr;
    Integer FCurrent = -1;
    Integer FPrevious = -1;
    TZYNHotSpotMove FOnEnter, FOnExit, FOnMouseOver, FOnClick, FOnRightClick;
    TNotifyEvent FOverNoHotSpots, FBeforeSpotCalc, FAfterSpotCalc;
};
