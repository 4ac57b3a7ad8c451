// Menus of the class library: a tree of TMenuItem components under a TMainMenu (a form's menu
// bar) or a TPopupMenu (opened at a point or by a right click on a control), built into OS
// menus and kept in step with the items; short cuts and their texts.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/rtl/exceptions.h"
#include "platform/vcl/controls.h"
#include "platform/win32/menus.h"

class TBitmap;
class TMenu;

ZYN_EXCEPTION(EMenuError, Exception);

// A key with its modifiers in one word: the virtual key in the low byte, scShift, scCtrl and
// scAlt above it. 0 is no short cut.
using TShortCut = Word;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+Del", "F5", "Ctrl+Alt+Ins"; empty for 0 or a key without a name.
String ShortCutToText(TShortCut ShortCut);
// The reverse, with modifier and key names compared case-insensitively; 0 when the text is no
// short cut.
TShortCut TextToShortCut(const String& Text);

class TMenuItem : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // "-" makes a separator; '&' marks the access key.
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool GetChecked() const { return FChecked; }
    // Checking a radio item unchecks the other radio items of its group in the same menu.
    void SetChecked(bool Value);
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    // Radio items exclude each other within a group; top-level items of a main menu with the
    // group of a merged menu's item are replaced by it.
    Byte GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    // Made when first asked for; drawn beside the caption when not empty.
    TBitmap* GetBitmap();
    bool HasBitmap() const;
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TNotifyEvent GetOnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }

    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TMenuItem* GetItem(Integer Index) const;
    void Add(TMenuItem* Item);
    void Insert(Integer Index, TMenuItem* Item);
    // Removes the item at Index and frees it.
    void Delete(Integer Index);
    // Takes the item out without freeing it.
    void Remove(TMenuItem* Item);
    Integer IndexOf(const TMenuItem* Item) const;
    // The sub-item with this caption ('&' ignored, case-insensitive), or nullptr.
    TMenuItem* Find(const String& ACaption) const;
    TMenuItem* GetParentItem() const { return FParent; }
    // The menu the item belongs to (through its parents), or nullptr.
    TMenu* GetParentMenu() const;
    // Fires OnClick (an item with sub-items when its submenu opens).
    virtual void Click();

    // The id of the item's OS menu command, unique in the process while the item lives.
    WORD GetCommand() const { return FCommand; }
    // The OS submenu of an item with visible sub-items while its menu is built.
    HMENU GetHandle() const { return FHandle; }
    // The item (this or below) with the command, the submenu handle or the short cut.
    TMenuItem* FindCommand(WORD Command);
    TMenuItem* FindHandle(HMENU Handle);
    TMenuItem* FindShortCut(TShortCut Value);

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return GetOwner() ? GetOwner() : this; }
    void Loaded() override;

private:
    friend class TMenu;
    friend class TMainMenu;
    // Appends the visible ones of Items (with their submenus) to the OS menu Menu.
    static void AppendTo(HMENU Menu, const std::vector<TMenuItem*>& Items);
    void Changed();
    void UncheckGroup();

    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;  // set on a menu's root item
    std::vector<TMenuItem*> FItems;
    String FCaption;
    bool FChecked = false;
    bool FRadioItem = false;
    Byte FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    TShortCut FShortCut = 0;
    std::unique_ptr<TBitmap> FBitmap;
    String FHint;
    Integer FImageIndex = -1;
    TNotifyEvent FOnClick;
    WORD FCommand = 0;
    HMENU FHandle = nullptr;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    // The root item: its sub-items are the menu's items.
    TMenuItem* GetItems() const { return FItems; }
    // The OS menu, built on first use and rebuilt when an item changes.
    HMENU GetHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // Runs the item with this command id; false when no item of the menu has it.
    bool DispatchCommand(WORD Command);
    // Clicks the submenu item whose OS submenu opens (WM_INITMENUPOPUP).
    bool DispatchPopup(HMENU Menu);
    // Clicks the enabled, visible item with this short cut; false when there is none.
    bool IsShortCut(Word Key, TShiftState Shift);
    // The item (any level) with a command id, or nullptr.
    virtual TMenuItem* FindItem(WORD Command);

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return GetOwner() ? GetOwner() : this; }
    void Loaded() override;

protected:
    virtual HMENU CreateOSMenu() = 0;
    // The top-level items that show, in order.
    virtual std::vector<TMenuItem*> ShownItems();
    friend class TMenuItem;
    virtual void MenuChanged();
    void Rebuild();

    TMenuItem* FItems = nullptr;
    HMENU FHandle = nullptr;
};

class TMainMenu : public TMenu {
    ZYN_PUBLISHED
public:
    explicit TMainMenu(TComponent* AOwner);

    // Shows Menu's top-level items in this one: an item replaces the items of the same
    // GroupIndex and goes after the items of lower groups.
    void Merge(TMainMenu* Menu);
    void Unmerge(TMainMenu* Menu);
    TMainMenu* GetMerged() const { return FMerged; }
    TMenuItem* FindItem(WORD Command) override;
    // The window whose menu bar this is (the form sets it).
    void ZynSetWindow(HWND Window);

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    HMENU CreateOSMenu() override { return CreateMenu(); }
    std::vector<TMenuItem*> ShownItems() override;
    void MenuChanged() override;

private:
    TMainMenu* FMerged = nullptr;
    HWND FWindow = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
    ZYN_PUBLISHED
public:
    explicit TPopupMenu(TComponent* AOwner);

    // Opens the menu with its top-left corner (or as Alignment says) at a screen point and
    // runs the chosen item; returns when the menu closed.
    virtual void Popup(int X, int Y);
    // Whether a right click (WM_CONTEXTMENU) on a control with this PopupMenu opens it.
    bool GetAutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TPopupAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    // The control the menu was last opened for.
    TComponent* GetPopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);
    TNotifyEvent GetOnPopup() const { return FOnPopup; }
    void SetOnPopup(TNotifyEvent Value) { FOnPopup = std::move(Value); }

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    HMENU CreateOSMenu() override { return CreatePopupMenu(); }

private:
    bool FAutoPopup = true;
    TPopupAlignment FAlignment = paLeft;
    TComponent* FPopupComponent = nullptr;
    TNotifyEvent FOnPopup;
};

// The caption without its '&' markers ("&&" stays one '&').
String StripHotkey(const String& Text);
