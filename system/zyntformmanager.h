// The form manager: dropped on a form, it adds push buttons to the caption bar, a painted
// background, size limits, always-on-top, the form's window-style bits, docking into a panel
// of another form, the store of size, position, visibility and state, dropped files and
// events for the system commands and every message, through two hooks on the form's windows.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/collection.h"
#include "platform/classes/stringlist.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "system/zynmanagedwindow.h"
#include "system/zynsystemclass.h"
#include "system/zyntformbackground.h"

class TZYNHookClass;
class TZYNStoreData;
class TZYNFormManager;

ZYN_ENUM(TZYNFormProperties, dsgnPreview, wsDlgFrame, wsThickframe, wsBorder, wsCaption,
         wsMinimizeBox, wsMaximizeBox, wsSysMenu, wsexAppWindow, wsexClientEdge,
         wsexDlgModalFrame, wsexStaticEdge, wsexToolwindow, wsexContextHelp, wsexTransparent,
         wsexAcceptFiles);
using TZYNFormPropertySet = TSet<TZYNFormProperties>;

// Event types whose signature another unit has registered are named in the property table.
using TZYNFormMessage = std::function<void(TObject* Sender, TMessage& WndMessage)>;
using TZYNFormGetConstraints =
    std::function<void(TObject* Sender, Integer& MinWidth, Integer& MaxWidth,
                       Integer& MinHeight, Integer& MaxHeight)>;
using TZYNFormOnSysMemLow = std::function<void(TObject* Sender, Integer CompactRatio)>;
using TZYNOnFormDropFile = TZYNOnDropFiles;
using TZYNFormGetFile = TZYNGetDroppedFile;

// The size limits of the managed form.
class TZYNFormConstraints : public TZYNSizeLimits {
    ZYN_PUBLISHED
};

// What of the form the data store keeps; switching a flag on saves at once.
class TZYNFormStore : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNFormStore(TZYNFormManager* AManager) : FManager(AManager) {}
    TZYNStoreData* GetStore() const { return FStore; }
    void SetStore(TZYNStoreData* Value);
    const String& GetStoreKey() const { return FStoreKey; }
    void SetStoreKey(const String& Value) { FStoreKey = Value; }
    bool GetSize() const { return FSize; }
    void SetSize(bool Value) { Switch(FSize, Value); }
    bool GetLocation() const { return FLocation; }
    void SetLocation(bool Value) { Switch(FLocation, Value); }
    bool GetState() const { return FState; }
    void SetState(bool Value) { Switch(FState, Value); }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { Switch(FVisible, Value); }
    void Assign(TPersistent* Source) override;

private:
    friend class TZYNFormManager;
    void Switch(bool& Field, bool Value);
    TZYNFormManager* FManager;
    TZYNStoreData* FStore = nullptr;
    String FStoreKey;
    bool FSize = false, FLocation = false, FState = false, FVisible = false;
};

// A push button in the form's caption bar, left of the system buttons.
class TZYNCButton : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNCButton(TCollection* Collection);
    ~TZYNCButton() override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TPopupMenu* GetDropDownmenu() const { return FDropDownmenu; }
    void SetDropDownmenu(TPopupMenu* Value);
    // The width of the caption area added to the standard button width.
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value);
    TNotifyEvent GetOnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }

    // The button's rectangle in window coordinates of the form.
    TRect GetArea() const { return FArea; }
    bool GetDown() const { return FDown; }
    void Click();
    void Paint();
    void CalcArea();
    void Assign(TPersistent* Source) override;

private:
    friend class TZYNFormManager;
    TZYNFormManager* Manager() const;
    void Changed();
    TColor FColor = clBtnFace;
    TPopupMenu* FDropDownmenu = nullptr;
    Integer FWidth = 0;
    bool FEnabled = true;
    bool FVisible = true;
    String FCaption;
    std::unique_ptr<TFont> FFont;
    TNotifyEvent FOnClick;
    TRect FArea{0, 0, 0, 0};
    bool FDown = false;
    bool FTracking = false;
};

class TZYNCButtons : public TZYNCollection {
public:
    explicit TZYNCButtons(TZYNFormManager* AOwner);
    TZYNCButton* Add() { return static_cast<TZYNCButton*>(TCollection::Add()); }
    TZYNCButton* GetZYNCButton(Integer Index) const {
        return static_cast<TZYNCButton*>(GetItem(Index));
    }
};

class TZYNFormManager : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    // The owner must be a windowed control (normally the form); one manager per form.
    explicit TZYNFormManager(TComponent* AOwner);
    ~TZYNFormManager() override;

    TZYNCButtons* GetButtons() const { return FButtons.get(); }
    TZYNFormBackground* GetBackground() const { return FBackground.get(); }
    TZYNFormStore* GetFormStore() const { return FFormStore.get(); }
    bool GetTopMost() const { return FTopMost; }
    void SetTopMost(bool Value);
    TZYNFormConstraints* GetConstraints() const { return FConstraints.get(); }
    // The panel (on another form) the form is docked into; nil undocks it.
    TPanel* GetParent() const { return FParent; }
    void SetParent(TPanel* Value);
    TAlign GetParentAlign() const { return FParentAlign; }
    void SetParentAlign(TAlign Value);
    TZYNFormPropertySet GetProperties() const { return FProperties; }
    void SetProperties(TZYNFormPropertySet Value) { SetFormProperties(Value); }

    TZYNFormMessage GetOnMessage() const { return FOnMessage; }
    void SetOnMessage(TZYNFormMessage Value) { FOnMessage = std::move(Value); }
    TNotifyEvent GetOnMove() const { return FOnMove; }
    void SetOnMove(TNotifyEvent Value) { FOnMove = std::move(Value); }
    TZYNFormGetConstraints GetOnGetConstraints() const { return FOnGetConstraints; }
    void SetOnGetConstraints(TZYNFormGetConstraints Value) { FOnGetConstraints = std::move(Value); }
    TZYNFormOnSysMemLow GetOnSysMemLow() const { return FOnSysMemLow; }
    void SetOnSysMemLow(TZYNFormOnSysMemLow Value) { FOnSysMemLow = std::move(Value); }
    TZYNOnFormDropFile GetOnDropFiles() const { return FOnDropFiles; }
    void SetOnDropFiles(TZYNOnFormDropFile Value) { FOnDropFiles = std::move(Value); }
    TZYNFormGetFile GetOnEachDroppedFile() const { return FOnEachDroppedFile; }
    void SetOnEachDroppedFile(TZYNFormGetFile Value) { FOnEachDroppedFile = std::move(Value); }
    // The system commands of the window menu, each with its own event, in the order of
    // SysCommandCount's list: OnSysSize ... OnSysContextHelp, then OnSysOther for the rest.
#define ZYN_SYS_EVENT(Name, Index)                                            \
    TNotifyEvent Get##Name() const { return FOnSys[Index]; }                  \
    void Set##Name(TNotifyEvent Value) { FOnSys[Index] = std::move(Value); }
    ZYN_SYS_EVENT(OnSysSize, 0)
    ZYN_SYS_EVENT(OnSysMove, 1)
    ZYN_SYS_EVENT(OnSysMinimize, 2)
    ZYN_SYS_EVENT(OnSysMaximize, 3)
    ZYN_SYS_EVENT(OnSysNextWindow, 4)
    ZYN_SYS_EVENT(OnSysPrevWindow, 5)
    ZYN_SYS_EVENT(OnSysClose, 6)
    ZYN_SYS_EVENT(OnSysRestore, 7)
    ZYN_SYS_EVENT(OnSysTasklist, 8)
    ZYN_SYS_EVENT(OnSysScreenSave, 9)
    ZYN_SYS_EVENT(OnSysHotkey, 10)
    ZYN_SYS_EVENT(OnSysDefault, 11)
    ZYN_SYS_EVENT(OnSysMonitorPower, 12)
    ZYN_SYS_EVENT(OnSysContextHelp, 13)
    ZYN_SYS_EVENT(OnSysOther, 14)
#undef ZYN_SYS_EVENT

    void LoadStore();
    void SaveStore();
    // Applies Properties again.
    void Update();
    TZYNFormPropertySet GetFormProperties() const;
    void SetFormProperties(TZYNFormPropertySet Value);
    void ResetProperties();
    HWND GetOwnerHandle() const;
    HWND GetMDIHandle() const;

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The system commands in the order of their events (OnSysSize ... OnSysOther).
    static constexpr int SysCommandCount = 15;

protected:
    void Loaded() override;

private:
    friend class TZYNCButton;
    friend class TZYNFormStore;
    TCustomForm* Form() const { return dynamic_cast<TCustomForm*>(GetOwner()); }
    TWinControl* OwnerControl() const { return static_cast<TWinControl*>(GetOwner()); }
    bool Designing() const;
    void AddHooks();
    void OwnerHooked(TMessage& Msg, bool& Handled);
    void MDIHooked(TMessage& Msg, bool& Handled);
    bool CommonMessage(TMessage& Msg, bool& Handled);
    void SysCommand(WPARAM Command);
    bool ButtonsDown(TMessage& Msg);
    bool ButtonsTrack(TMessage& Msg);
    void ButtonsUp(TMessage& Msg);
    void CalcAndPaint(bool Paint);
    void FrameChanged();
    void OnBackChange();
    void ApplyStyles(DWORD Style, DWORD Ex);

    std::unique_ptr<TZYNCButtons> FButtons;
    std::unique_ptr<TZYNFormBackground> FBackground;
    std::unique_ptr<TZYNFormStore> FFormStore;
    std::unique_ptr<TZYNFormConstraints> FConstraints;
    bool FTopMost = false;
    TPanel* FParent = nullptr;
    TAlign FParentAlign = alNone;
    TZYNFormPropertySet FProperties;
    TZYNHookClass* FFormHook = nullptr;
    TZYNHookClass* FClientHook = nullptr;
    TZYNFormMessage FOnMessage;
    TNotifyEvent FOnMove;
    TZYNFormGetConstraints FOnGetConstraints;
    TZYNFormOnSysMemLow FOnSysMemLow;
    TZYNOnFormDropFile FOnDropFiles;
    TZYNFormGetFile FOnEachDroppedFile;
    TNotifyEvent FOnSys[SysCommandCount];
};
