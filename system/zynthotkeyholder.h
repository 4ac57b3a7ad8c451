// TZYNHotKeyHolder: system-wide hot keys, each defined as a shortcut, reported as key events
// even while the application is not active.
#pragma once

#include <memory>

#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"
#include "system/zynsystemclass.h"

class TZYNHotKeyHolder;

// One system-wide hot key: a shortcut, an active flag and a handler, registered on its own hidden
// window while active outside the designer.
class TZYNHotKey : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNHotKey(TCollection* Collection);
    ~TZYNHotKey() override;

    bool GetActive() const { return FActive; }
    void SetActive(bool Value);
    TShortCut GetGlobalKey() const { return FGlobalKey; }
    void SetGlobalKey(TShortCut Value);
    TKeyEvent GetOnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }

    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

    TZYNHotKeyHolder* GetHolder() const { return FHolder; }
    // The identifier the key is registered under, and the window that receives it.
    ATOM GetIdentifier() const { return FIdentifier; }
    HWND GetWindow() const { return FWindow; }

private:
    // True only when the item has a holder that is in the designer.
    bool Designing() const;
    void RegisterKey();
    void UnregisterKey();
    void WndProc(TMessage& Message);
    void KeyPressed();

    // Found through the collection's owner at construction; nil when that owner is no holder.
    TZYNHotKeyHolder* FHolder;
    bool FActive = true;
    TShortCut FGlobalKey = 0;
    TKeyEvent FOnKeyDown;
    // Global atom whose name is the item's address; deleted in the destructor.
    ATOM FIdentifier = 0;
    // Hidden window that owns the registration and receives WM_HOTKEY.
    HWND FWindow = nullptr;
    bool FRegistered = false;  // a key of this item is registered now
};

// Typed access to hot-key items; Add yields a TZYNHotKey because of the item class passed in the
// constructor.
class TZYNHotKeys : public TZYNCollection {
public:
    explicit TZYNHotKeys(TZYNHotKeyHolder* AOwner);
    TZYNHotKey* Add() { return static_cast<TZYNHotKey*>(TCollection::Add()); }
    TZYNHotKey* GetZYNHotKey(Integer Index) const { return static_cast<TZYNHotKey*>(GetItem(Index)); }
    void SetZYNHotKey(Integer Index, TZYNHotKey* Value) { SetItem(Index, Value); }
};

// Owns the hot-key collection; its OnKeyDown fires after each item's own handler, for every key
// pressed.
class TZYNHotKeyHolder : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNHotKeyHolder(TComponent* AOwner);
    ~TZYNHotKeyHolder() override;

    TZYNHotKeys* GetGlobalKeys() const { return FGlobalKeys.get(); }
    // Copies the given collection's items into the owned one; the argument is not taken over.
    void SetGlobalKeys(TZYNHotKeys* Value) { FGlobalKeys->Assign(Value); }
    TKeyEvent GetOnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }

private:
    std::unique_ptr<TZYNHotKeys> FGlobalKeys;
    TKeyEvent FOnKeyDown;
};
