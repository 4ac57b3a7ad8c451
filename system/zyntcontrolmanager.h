// Manages windowed controls of a form one by one: their window-style bits, size limits, the
// store of their size, position and visibility, files dropped on them, focus and move events
// and every message, through one hook per control.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/collection.h"
#include "platform/classes/stringlist.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"
#include "system/zynmanagedwindow.h"
#include "system/zynsystemclass.h"

class TZYNHookClass;
class TZYNStoreData;
class TZYNControlManager;
class TZYNManagedControl;

// These values are the items of TZYNControlPropertySet, the type GetControlProperties returns and
// SetControlProperties takes.
ZYN_ENUM(TZYNControlProperties, DesignPreview, pDialog, pSizeable, pBorder, pCaption, pMinimize,
         pMaximize, pSystemMenu, pClientEdge, pDialogEdge, pStaticEdge, pToolWindow,
         pContextHelp, pAcceptFiles, pWindowEdge);
using TZYNControlPropertySet = TSet<TZYNControlProperties>;

// Event types whose signature another unit's type has already are named in the property
// table instead (a signature has one registered name).
using TZYNControlMessage = std::function<void(TObject* Sender, TMessage& WndMessage)>;
using TZYNCtrlGetConstraints =
    std::function<void(TObject* Sender, Integer& MinWidth, Integer& MaxWidth,
                       Integer& MinHeight, Integer& MaxHeight)>;
using TZYNControlOnSysMemLow = std::function<void(TObject* Sender, Integer CompactRatio)>;
using TZYNControlDisplayChange = std::function<void(TObject* Sender, Integer BitPerPixel,
                                                    Word ScreenWidth, Word ScreenHeight)>;
using TZYNOnControlDropFile = TZYNOnDropFiles;
using TZYNControlGetFile = TZYNGetDroppedFile;
ZYN_EVENT_TYPE(TZYNControlMessage);
ZYN_EVENT_TYPE(TZYNOnControlDropFile);

// The size limits of a managed control.
class TZYNControlConstraints : public TZYNSizeLimits {
    ZYN_PUBLISHED
};

// What of a control the manager's data store keeps; switching a flag on saves at once.
class TZYNSysControlStore : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNSysControlStore(TZYNManagedControl* AItem) : FItem(AItem) {}
    const String& GetStoreKey() const { return FStoreKey; }
    // Unlike the flags, the key is assigned straight to the field and triggers no save.
    void SetStoreKey(const String& Value) { FStoreKey = Value; }
    bool GetSize() const { return FSize; }
    void SetSize(bool Value) { Switch(FSize, Value); }
    bool GetLocation() const { return FLocation; }
    void SetLocation(bool Value) { Switch(FLocation, Value); }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { Switch(FVisible, Value); }
    void Assign(TPersistent* Source) override;

private:
    void Switch(bool& Field, bool Value);
    TZYNManagedControl* FItem;
    String FStoreKey;
    // All three flags are off by default, so nothing is kept for a new control until a flag is
    // switched on.
    bool FSize = false, FLocation = false, FVisible = false;
};

// One collection entry per managed control. It owns its store settings and size limits, and keeps
// both the requested style set and the set restored by SetOldControlProperties, plus the handlers
// the item can call.
class TZYNManagedControl : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNManagedControl(TCollection* Collection);
    ~TZYNManagedControl() override;

    // The control is nullptr by default, until SetControl gives one.
    TWinControl* GetControl() const { return FControl; }
    void SetControl(TWinControl* Value);
    TZYNSysControlStore* GetControlStore() const { return FControlStore.get(); }
    TZYNControlConstraints* GetConstraints() const { return FConstraints.get(); }
    TZYNControlPropertySet GetProperties() const { return FProperties; }
    // The published property and the method share one path, so setting Properties is the same as
    // calling SetControlProperties.
    void SetProperties(TZYNControlPropertySet Value) { SetControlProperties(Value); }

    // Handlers are held as std::function and the getters return copies, so changing a returned
    // handler leaves the item's own one unchanged.
    TZYNControlMessage GetOnMessage() const { return FOnMessage; }
    void SetOnMessage(TZYNControlMessage Value) { FOnMessage = std::move(Value); }
    TZYNCtrlGetConstraints GetOnGetConstraints() const { return FOnGetConstraints; }
    void SetOnGetConstraints(TZYNCtrlGetConstraints Value) { FOnGetConstraints = std::move(Value); }
    TZYNControlOnSysMemLow GetOnSysMemLow() const { return FOnSysMemLow; }
    void SetOnSysMemLow(TZYNControlOnSysMemLow Value) { FOnSysMemLow = std::move(Value); }
    TZYNControlDisplayChange GetOnDisplayChange() const { return FOnDisplayChange; }
    void SetOnDisplayChange(TZYNControlDisplayChange Value) { FOnDisplayChange = std::move(Value); }
    TZYNOnControlDropFile GetOnDropFiles() const { return FOnDropFiles; }
    void SetOnDropFiles(TZYNOnControlDropFile Value) { FOnDropFiles = std::move(Value); }
    TZYNControlGetFile GetOnEachDroppedFile() const { return FOnEachDroppedFile; }
    void SetOnEachDroppedFile(TZYNControlGetFile Value) { FOnEachDroppedFile = std::move(Value); }
    TNotifyEvent GetOnMove() const { return FOnMove; }
    void SetOnMove(TNotifyEvent Value) { FOnMove = std::move(Value); }
    TNotifyEvent GetOnSizing() const { return FOnSizing; }
    void SetOnSizing(TNotifyEvent Value) { FOnSizing = std::move(Value); }
    TNotifyEvent GetOnEnter() const { return FOnEnter; }
    void SetOnEnter(TNotifyEvent Value) { FOnEnter = std::move(Value); }
    TNotifyEvent GetOnExit() const { return FOnExit; }
    void SetOnExit(TNotifyEvent Value) { FOnExit = std::move(Value); }

    void LoadStore();
    void SaveStore();
    // Applies Properties again (not while the manager goes away).
    void Update();
    // The style bits the control's window has now.
    TZYNControlPropertySet GetControlProperties() const;
    void SetControlProperties(TZYNControlPropertySet Value);
    // Gives the control the styles it had when it was attached.
    void SetOldControlProperties();
    String GetDisplayName() const override;
    // Copies every setting, the control and the events included.
    void Assign(TPersistent* Source) override;

private:
    // Lets the manager reach private members such as Hooked, Unhook and the hook pointer.
    friend class TZYNControlManager;
    TZYNControlManager* Manager() const;
    bool Designing() const;
    void Apply(TZYNControlPropertySet P);
    void Hooked(TMessage& Msg, bool& Handled);
    // Takes a MINMAXINFO, the Win32 record of a window's minimum and maximum tracking sizes.
    void MinMax(MINMAXINFO* Info);
    void Unhook();

    TWinControl* FControl = nullptr;
    // Owned by the item and freed with it; GetControlStore and GetConstraints hand out non-owning
    // pointers.
    std::unique_ptr<TZYNSysControlStore> FControlStore;
    std::unique_ptr<TZYNControlConstraints> FConstraints;
    TZYNControlPropertySet FProperties;
    TZYNControlPropertySet FOldProperties;
    // The window handle and the hook both start at nullptr.
    HWND FHandle = nullptr;
    TZYNHookClass* FHook = nullptr;
    TZYNControlMessage FOnMessage;
    TZYNCtrlGetConstraints FOnGetConstraints;
    TZYNControlOnSysMemLow FOnSysMemLow;
    TZYNControlDisplayChange FOnDisplayChange;
    TZYNOnControlDropFile FOnDropFiles;
    TZYNControlGetFile FOnEachDroppedFile;
    TNotifyEvent FOnMove, FOnSizing, FOnEnter, FOnExit;
};

class TZYNManagedControls : public TZYNCollection {
public:
    explicit TZYNManagedControls(TZYNControlManager* AOwner);
    // Both casts are static and unchecked, so every item of this collection must be a
    // TZYNManagedControl.
    TZYNManagedControl* Add() { return static_cast<TZYNManagedControl*>(TCollection::Add()); }
    TZYNManagedControl* GetZYNManagedControl(Integer Index) const {
        return static_cast<TZYNManagedControl*>(GetItem(Index));
    }
};

// Owns its collection of managed controls through a unique_ptr, while the data store is held as a
// plain pointer.
class TZYNControlManager : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNControlManager(TComponent* AOwner);
    ~TZYNControlManager() override;

    TZYNManagedControls* GetControls() const { return FControls.get(); }
    // Copies the items through Assign instead of adopting Value, so the manager keeps its own
    // collection and Value stays the caller's.
    void SetControls(TZYNManagedControls* Value) { FControls->Assign(Value); }
    TZYNStoreData* GetStore() const { return FStore; }
    void SetStore(TZYNStoreData* Value);
    TNotifyEvent GetOnEnter() const { return FOnEnter; }
    void SetOnEnter(TNotifyEvent Value) { FOnEnter = std::move(Value); }
    TNotifyEvent GetOnExit() const { return FOnExit; }
    void SetOnExit(TNotifyEvent Value) { FOnExit = std::move(Value); }

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void Loaded() override;

private:
    // The friendship goes both ways, so items can reach private manager fields such as FStore and
    // FControls.
    friend class TZYNManagedControl;
    std::unique_ptr<TZYNManagedControls> FControls;
    TZYNStoreData* FStore = nullptr;
    // Manager-wide handlers, separate from each item's own OnEnter and OnExit.
    TNotifyEvent FOnEnter, FOnExit;
};
