// Common controls of the class library: TStatusBar (a simple text or panels, with a size grip)
// and TPageControl with its TTabSheet pages.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/collection.h"
#include "platform/vcl/customctrl.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

ZYN_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised);

class TStatusBar;

class TStatusPanel : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TStatusPanel(TCollection* Collection);
    const String& GetText() const { return FText; }
    void SetText(const String& Value);
    // The last panel takes the rest of the bar whatever its width.
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TStatusPanelBevel GetBevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel Value);
    void Assign(TPersistent* Source) override;
    String GetDisplayName() const override { return FText; }

private:
    String FText;
    Integer FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    TStatusPanelBevel FBevel = pbLowered;
};

class TStatusPanels : public TOwnedCollection {
public:
    explicit TStatusPanels(TStatusBar* AOwner);
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusPanel* GetItem(Integer Index) const {
        return static_cast<TStatusPanel*>(TCollection::GetItem(Index));
    }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TStatusBar* FBar;
};

class TStatusBar : public TCustomControl {
    ZYN_PUBLISHED
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;
    TStatusPanels* GetPanels() const { return FPanels.get(); }
    void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
    // SimplePanel shows SimpleText over the whole bar instead of the panels.
    bool GetSimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool Value);
    const String& GetSimpleText() const { return FSimpleText; }
    void SetSimpleText(const String& Value);
    bool GetSizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    // Where panel Index is drawn, in client coordinates.
    TRect PanelRect(Integer Index) const;

protected:
    void Paint() override;
    TAlign DefaultAlign() const override { return alBottom; }

private:
    void PaintGrip();
    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    String FSimpleText;
    bool FSizeGrip = true;
};

class TPageControl;

// A page of a TPageControl: a container shown while it is the active page.
class TTabSheet : public TCustomControl {
    ZYN_PUBLISHED
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const;
    void SetPageControl(TPageControl* Value);
    // The position among the pages of its page control.
    Integer GetPageIndex() const;
    void SetPageIndex(Integer Value);
    bool GetTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    void SetParent(TWinControl* AParent) override;
    void SetText(const String& Value) override;

private:
    bool FTabVisible = true;
};

// (Sender, AllowChange): the same signature as a close query, so the same published type.
using TTabChangingEvent = TCloseQueryEvent;

// Tabs along the top, one per visible page; the active page fills the rest.
class TPageControl : public TCustomControl {
    ZYN_PUBLISHED
public:
    explicit TPageControl(TComponent* AOwner);
    Integer GetPageCount() const;
    TTabSheet* GetPage(Integer Index) const;
    TTabSheet* GetActivePage() const { return FActivePage; }
    // Shows Value and hides the page shown before; OnChanging is not asked.
    void SetActivePage(TTabSheet* Value);
    Integer GetActivePageIndex() const;
    void SetActivePageIndex(Integer Value);
    // Moves to the next (or previous) visible tab as a click would, asking OnChanging.
    void SelectNextPage(bool GoForward);
    // The tab of a page, in client coordinates (empty when its tab is hidden).
    TRect TabRect(Integer Index) const;
    // The area the pages fill.
    TRect DisplayRect() const;
    TTabChangingEvent GetOnChanging() const { return FOnChanging; }
    void SetOnChanging(TTabChangingEvent Value) { FOnChanging = std::move(Value); }
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TTabSheet;
    void PageAdded(TTabSheet* Page);
    void PageRemoved(TTabSheet* Page);
    void MovePage(TTabSheet* Page, Integer Index);
    // Changes the page as the user does: OnChanging may refuse, OnChange follows.
    void ChangeTo(TTabSheet* Page);
    void PlacePages();
    TTabSheet* FActivePage = nullptr;
    TTabChangingEvent FOnChanging;
    TNotifyEvent FOnChange;
};
