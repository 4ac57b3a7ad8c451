/*
 * Implements menu items as a component tree, menus that own a root item and build OS menus from
 * it, and helpers for short cuts. An item setter that changes something calls Changed, which
 * climbs to the root's menu and rebuilds its OS menu unless loading or destroying. Each item holds
 * a process-wide command id from a shared pool; the OS reports that id, and the menu maps it back
 * to the item it clicks. A main menu can show another main menu's top-level items, merged in by
 * group index.
 */
#include "platform/vcl/menus.h"

#include <algorithm>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/graphics.h"

ZYN_PROPERTIES(TMenuItem, TComponent) {
    P.Add("Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption).Type("TCaption");
    P.Add("Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked).Default(false);
    P.Add("RadioItem", &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem).Default(false);
    P.Add("GroupIndex", &TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    P.Add("Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled).Default(true);
    P.Add("Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible).Default(true);
    P.Add("Default", &TMenuItem::GetDefault, &TMenuItem::SetDefault).Default(false);
    P.Add("ShortCut", &TMenuItem::GetShortCut, &TMenuItem::SetShortCut)
        .Default(0)
        .Type("TShortCut");
    // The bitmap is stored only when HasBitmap holds, so an item without a picture writes no
    // Bitmap property.
    P.Add("Bitmap", &TMenuItem::GetBitmap).Stored(&TMenuItem::HasBitmap);
    P.Add("Hint", &TMenuItem::GetHint, &TMenuItem::SetHint);
    P.Add("ImageIndex", &TMenuItem::GetImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    P.Add("OnClick", &TMenuItem::GetOnClick, &TMenuItem::SetOnClick);
}

ZYN_PROPERTIES(TMainMenu, TComponent) {}

ZYN_PROPERTIES(TPopupMenu, TComponent) {
    P.Add("AutoPopup", &TPopupMenu::GetAutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    P.Add("OnPopup", &TPopupMenu::GetOnPopup, &TPopupMenu::SetOnPopup);
}

namespace {

const bool Registered = (RegisterClasses<TMainMenu, TPopupMenu, TMenuItem>(), true);

// Command ids of menu items: from 0x100 up, so that they never meet the dialog ids (IDOK,
// IDCANCEL, ...) a form also gets as WM_COMMAND; an id is reused once its item is gone.
constexpr WORD FirstCommand = 0x100;
std::vector<bool>& UsedCommands() {
    // There is one flag for each id from FirstCommand to 0xFFFF, which is 0x10000 - 0x100 = 65280
    // flags, and all start free.
    static std::vector<bool> Used(0x10000 - FirstCommand, false);
    return Used;
}

WORD AllocateCommand() {
    auto& Used = UsedCommands();
    // The lowest free id is taken first: with 0x100 and 0x101 in use the next item gets 0x102, and
    // once 0x100 is freed the next item gets 0x100.
    const auto It = std::find(Used.begin(), Used.end(), false);
    if (It == Used.end()) throw EMenuError("Too many menu items");
    *It = true;
    return static_cast<WORD>(FirstCommand + (It - Used.begin()));
}

void FreeCommand(WORD Command) {
    // Ids below FirstCommand are never handed out, so they are ignored here.
    if (Command >= FirstCommand) UsedCommands()[Command - FirstCommand] = false;
}

struct TKeyName {
    Word Key;
    const char* Name;
};

const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

String KeyName(Word Key) {
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return String(1, char(Key));
    // The 24 function keys follow VK_F1 in order, so VK_F1 + 4 gives "F5".
    if (Key >= VK_F1 && Key < VK_F1 + 24) return "F" + IntToStr(Key - VK_F1 + 1);
    for (const TKeyName& K : KeyNames)
        if (K.Key == Key) return K.Name;
    return String();
}

const struct {
    TShortCut Flag;
    const char* Name;
} Modifiers[] = {{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Short cuts

TShortCut ShortCut(Word Key, TShiftState Shift) {
    // A key with any bit above the low byte cannot be packed, so it gives no short cut.
    if (Key & 0xFF00) return 0;
    // For example, 'S' (0x53) with ssCtrl gives 0x4053.
    TShortCut S = Key;
    if (Shift.Contains(ssShift)) S |= scShift;
    if (Shift.Contains(ssCtrl)) S |= scCtrl;
    if (Shift.Contains(ssAlt)) S |= scAlt;
    return S;
}

void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift) {
    Key = ShortCut & 0xFF;
    Shift = TShiftState();
    if (ShortCut & scShift) Shift.Include(ssShift);
    if (ShortCut & scCtrl) Shift.Include(ssCtrl);
    if (ShortCut & scAlt) Shift.Include(ssAlt);
}

String ShortCutToText(TShortCut ShortCut) {
    const String Name = KeyName(ShortCut & 0xFF);
    // A key without a name gives no text at all, modifiers included.
    if (Name.empty()) return String();
    String Text;
    // Modifiers always come in the order Shift, Ctrl, Alt: 0xC053 gives "Ctrl+Alt+S".
    for (const auto& M : Modifiers)
        if (ShortCut & M.Flag) Text += M.Name;
    return Text + Name;
}

TShortCut TextToShortCut(const String& Text) {
    String Rest = Text;
    TShortCut Flags = 0;
    // Prefixes are stripped in any order, with passes repeated until one finds none. For
    // "Ctrl+Shift+Del", the first pass takes Ctrl+, the second takes Shift+, and the third finds
    // nothing.
    for (bool Found = true; Found;) {
        Found = false;
        for (const auto& M : Modifiers) {
            const String Name = M.Name;
            // Rest must stay longer than the prefix, so text that is only "Ctrl+" keeps it and
            // then matches no key.
            if (Rest.size() > Name.size() && SameText(Rest.substr(0, Name.size()), Name)) {
                Flags |= M.Flag;
                Rest = Rest.substr(Name.size());
                Found = true;
            }
        }
    }
    // Every byte-sized key is tried by name, which makes this the reverse of KeyName; leftover
    // text that names no key gives 0.
    for (Word Key = 1; Key < 0x100; ++Key) {
        const String Name = KeyName(Key);
        if (!Name.empty() && SameText(Name, Rest)) return static_cast<TShortCut>(Flags | Key);
    }
    return 0;
}

String StripHotkey(const String& Text) {
    String Out;
    for (size_t I = 0; I < Text.size(); ++I) {
        // An '&' is dropped and the character after it is kept as it is, so "&&" gives one '&' and
        // a lone final '&' stays.
        if (Text[I] == '&' && I + 1 < Text.size()) ++I;
        Out += Text[I];
    }
    return Out;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(AllocateCommand()) {}

TMenuItem::~TMenuItem() {
    // The item is marked as destroying first, so Remove skips Changed while each child's
    // destructor takes the child out of FItems. That removal is what ends the delete loop below.
    Destroying();
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) delete FItems.back();
    FreeCommand(FCommand);
}

void TMenuItem::Changed() {
    // While loading, setters only store values, and Loaded calls Changed once at the end.
    if (GetComponentState().Contains(csLoading)) return;
    TMenu* Menu = GetParentMenu();
    if (Menu && !Menu->GetComponentState().Contains(csDestroying)) Menu->MenuChanged();
}

TMenu* TMenuItem::GetParentMenu() const {
    // Only a menu's root item has FMenu set; an item whose top parent is not a root gives nullptr.
    const TMenuItem* Root = this;
    while (Root->FParent) Root = Root->FParent;
    return Root->FMenu;
}

void TMenuItem::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    Changed();
}

void TMenuItem::UncheckGroup() {
    if (!FParent) return;
    // Siblings under the same parent are unchecked directly and fire nothing; the caller's single
    // Changed rebuilds them all.
    for (TMenuItem* I : FParent->FItems)
        if (I != this && I->FRadioItem && I->FGroupIndex == FGroupIndex) I->FChecked = false;
}

void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    if (Value && FRadioItem) UncheckGroup();
    Changed();
}

void TMenuItem::SetRadioItem(bool Value) {
    if (FRadioItem == Value) return;
    FRadioItem = Value;
    if (Value && FChecked) UncheckGroup();
    Changed();
}

void TMenuItem::SetGroupIndex(Byte Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    if (FRadioItem && FChecked) UncheckGroup();
    Changed();
}

void TMenuItem::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Changed();
}

void TMenuItem::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    Changed();
}

void TMenuItem::SetDefault(bool Value) {
    if (FDefault == Value) return;
    FDefault = Value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
    if (FShortCut == Value) return;
    FShortCut = Value;
    Changed();
}

void TMenuItem::SetImageIndex(Integer Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Changed();
}

TBitmap* TMenuItem::GetBitmap() {
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->SetOnChange([this](TObject*) { Changed(); });
    }
    return FBitmap.get();
}

bool TMenuItem::HasBitmap() const {
    return FBitmap && !FBitmap->GetEmpty();
}

TMenuItem* TMenuItem::GetItem(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) throw EMenuError(Format(SListIndexError, {Index}));
    return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
    if (!Item) return;
    // An item has at most one parent and must be removed before it goes anywhere else.
    if (Item->FParent) throw EMenuError("Menu inserted twice");
    // Index may equal Count, which appends the item.
    if (Index < 0 || Index > GetCount()) throw EMenuError(Format(SListIndexError, {Index}));
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    // A checked radio item that is brought in wins over the checked items of its group already
    // there.
    if (Item->FRadioItem && Item->FChecked) Item->UncheckGroup();
    Changed();
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(GetCount(), Item);
}

void TMenuItem::Remove(TMenuItem* Item) {
    const Integer I = IndexOf(Item);
    if (I < 0) throw EMenuError("Sub-menu is not in menu");
    FItems.erase(FItems.begin() + I);
    Item->FParent = nullptr;
    // A parent that is being destroyed sends no change while its children leave.
    if (!GetComponentState().Contains(csDestroying)) Changed();
}

void TMenuItem::Delete(Integer Index) {
    // GetItem checks the index, so a bad index throws before anything is removed.
    TMenuItem* Item = GetItem(Index);
    Remove(Item);
    delete Item;
}

Integer TMenuItem::IndexOf(const TMenuItem* Item) const {
    const auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

TMenuItem* TMenuItem::Find(const String& ACaption) const {
    // Both captions lose their '&' markers, so "&Open" finds "Op&en"; the first match in order
    // wins.
    const String Wanted = StripHotkey(ACaption);
    for (TMenuItem* I : FItems)
        if (SameText(StripHotkey(I->FCaption), Wanted)) return I;
    return nullptr;
}

void TMenuItem::Click() {
    if (FEnabled && FOnClick) FOnClick(this);
}

TMenuItem* TMenuItem::FindCommand(WORD Command) {
    // The search is depth-first in item order and checks this item's own id too, a root item's
    // included.
    if (FCommand == Command) return this;
    for (TMenuItem* I : FItems)
        if (TMenuItem* Found = I->FindCommand(Command)) return Found;
    return nullptr;
}

TMenuItem* TMenuItem::FindHandle(HMENU Handle) {
    // A null handle never matches, so items without a built submenu are skipped.
    if (FHandle && FHandle == Handle) return this;
    for (TMenuItem* I : FItems)
        if (TMenuItem* Found = I->FindHandle(Handle)) return Found;
    return nullptr;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut Value) {
    // Only what the user could reach: hidden or disabled items and their sub-items do not
    // answer.
    if (!FVisible || !FEnabled) return nullptr;
    // The root item has no parent, so it never answers, whatever its short cut.
    if (FParent && FShortCut == Value) return this;
    for (TMenuItem* I : FItems)
        if (TMenuItem* Found = I->FindShortCut(Value)) return Found;
    return nullptr;
}

TComponent* TMenuItem::GetParentComponent() const {
    // A top-level item names the menu as its parent component instead of the root item; deeper
    // items name their parent item.
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    // Leaving the old parent first stops Insert from throwing; any other kind of component leaves
    // the item without a parent.
    if (FParent) FParent->Remove(this);
    if (auto* Menu = dynamic_cast<TMenu*>(Value))
        Menu->GetItems()->Add(this);
    else if (auto* Item = dynamic_cast<TMenuItem*>(Value))
        Item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TMenuItem* I : FItems)
        if (I->GetOwner() == Root) Proc(I);
}

void TMenuItem::Loaded() {
    TComponent::Loaded();
    Changed();
}

void TMenuItem::AppendTo(HMENU Menu, const std::vector<TMenuItem*>& Items) {
    for (TMenuItem* I : Items) {
        // A hidden item is skipped together with its whole subtree.
        if (!I->FVisible) continue;
        MENUITEMINFO Info{};
        Info.cbSize = sizeof Info;
        Info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
        Info.wID = I->FCommand;
        // The handle is cleared on each build, so an item that has lost its visible sub-items no
        // longer reports an old submenu.
        I->FHandle = nullptr;
        if (I->FCaption == "-") {
            Info.fType = MFT_SEPARATOR;
        } else {
            String Text = I->FCaption;
            // A tab separates the caption from the short-cut text, so "Save" with 0x4053 becomes
            // "Save\tCtrl+S".
            if (I->FShortCut) Text += "\t" + ShortCutToText(I->FShortCut);
            Info.fMask |= MIIM_STRING;
            Info.dwTypeData = Text.data();
            if (I->FRadioItem) Info.fType |= MFT_RADIOCHECK;
            if (I->FChecked) Info.fState |= MFS_CHECKED;
            if (!I->FEnabled) Info.fState |= MFS_GRAYED;
            if (I->FDefault) Info.fState |= MFS_DEFAULT;
            if (I->HasBitmap()) {
                Info.fMask |= MIIM_BITMAP;
                Info.hbmpItem = I->FBitmap->GetHandle();
            }
            // A submenu is made only when at least one sub-item shows; it is filled before it is
            // attached.
            if (std::any_of(I->FItems.begin(), I->FItems.end(),
                            [](TMenuItem* S) { return S->FVisible; })) {
                I->FHandle = CreatePopupMenu();
                AppendTo(I->FHandle, I->FItems);
                Info.fMask |= MIIM_SUBMENU;
                Info.hSubMenu = I->FHandle;
            }
            // The insert happens inside this block so that Text is still alive when the OS reads
            // it; every item goes at the end of Menu.
            InsertMenuItem(Menu, static_cast<UINT>(GetMenuItemCount(Menu)), TRUE, &Info);
            continue;
        }
        InsertMenuItem(Menu, static_cast<UINT>(GetMenuItemCount(Menu)), TRUE, &Info);
    }
}

// ---------------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    // FMenu on the root item lets every item below it find this menu through GetParentMenu.
    FItems = new TMenuItem(this);
    FItems->SetSubComponent(true);
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    // Marking the menu as destroying first makes Changed, reached while the items are freed, skip
    // rebuilding it.
    Destroying();
    delete FItems;
    FItems = nullptr;
    if (FHandle) DestroyMenu(FHandle);
}

HMENU TMenu::GetHandle() {
    // The handle is made on the first request and filled at once; until then Rebuild does nothing.
    if (!FHandle) {
        FHandle = CreateOSMenu();
        Rebuild();
    }
    return FHandle;
}

std::vector<TMenuItem*> TMenu::ShownItems() {
    return FItems->FItems;
}

void TMenu::Rebuild() {
    // When there is no handle, nothing has been built yet. Otherwise every entry is deleted and
    // the OS menu is rebuilt from scratch on each change.
    if (!FHandle) return;
    while (GetMenuItemCount(FHandle) > 0) DeleteMenu(FHandle, 0, MF_BYPOSITION);
    // The top level may hold items of another menu (merging): build from the shown list.
    TMenuItem::AppendTo(FHandle, ShownItems());
}

void TMenu::MenuChanged() {
    if (GetComponentState().Contains(csLoading)) return;
    Rebuild();
}

void TMenu::Loaded() {
    TComponent::Loaded();
    MenuChanged();
}

TMenuItem* TMenu::FindItem(WORD Command) {
    return FItems->FindCommand(Command);
}

bool TMenu::DispatchCommand(WORD Command) {
    TMenuItem* Item = FindItem(Command);
    // The root item also has an id but is not a menu entry, so it is never clicked.
    if (!Item || Item == FItems) return false;
    Item->Click();
    return true;
}

bool TMenu::DispatchPopup(HMENU Menu) {
    // Only submenus below the shown top-level items are searched, which for a main menu includes
    // the merged ones.
    for (TMenuItem* Top : ShownItems())
        if (TMenuItem* Item = Top->FindHandle(Menu)) {
            Item->Click();
            return true;
        }
    return false;
}

bool TMenu::IsShortCut(Word Key, TShiftState Shift) {
    const TShortCut Wanted = ShortCut(Key, Shift);
    // A key that cannot form a short cut matches nothing.
    if (!Wanted) return false;
    for (TMenuItem* Top : ShownItems())
        if (TMenuItem* Item = Top->FindShortCut(Wanted)) {
            Item->Click();
            return true;
        }
    return false;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    FItems->GetChildren(Proc, Root);
}

// ---------------------------------------------------------------------------------------------
// TMainMenu

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

std::vector<TMenuItem*> TMainMenu::ShownItems() {
    // For example, own groups 0, 1 and 5 with merged groups 1 and 3: the own group-1 item is
    // dropped, and the merged items land before the group-5 item, giving 0, 1, 3, 5.
    std::vector<TMenuItem*> Items = FItems->FItems;
    if (!FMerged) return Items;
    const std::vector<TMenuItem*>& Theirs = FMerged->GetItems()->FItems;
    for (TMenuItem* M : Theirs)
        std::erase_if(Items, [&](TMenuItem* I) {
            return I->GetParentMenu() == this && I->GetGroupIndex() == M->GetGroupIndex();
        });
    for (TMenuItem* M : Theirs) {
        auto At = std::find_if(Items.begin(), Items.end(), [&](TMenuItem* I) {
            // Each merged item goes before the first item of a higher group, so merged items of
            // the same group keep their order.
            return I->GetGroupIndex() > M->GetGroupIndex();
        });
        Items.insert(At, M);
    }
    return Items;
}

TMenuItem* TMainMenu::FindItem(WORD Command) {
    // Own items are searched before the merged menu's items.
    if (TMenuItem* Item = TMenu::FindItem(Command)) return Item;
    return FMerged ? FMerged->FindItem(Command) : nullptr;
}

void TMainMenu::Merge(TMainMenu* Menu) {
    if (Menu == this) return;
    // Only the menu merged now is watched, so its destruction clears FMerged in Notification.
    if (FMerged) FMerged->RemoveFreeNotification(this);
    FMerged = Menu;
    if (Menu) Menu->FreeNotification(this);
    // Merge(nullptr) unmerges, and in both cases the menu is rebuilt.
    MenuChanged();
}

void TMainMenu::Unmerge(TMainMenu* Menu) {
    if (Menu && Menu == FMerged) Merge(nullptr);
}

void TMainMenu::ZynSetWindow(HWND Window) {
    FWindow = Window;
}

void TMainMenu::MenuChanged() {
    TMenu::MenuChanged();
    // The bar is redrawn only while the window exists and still shows this menu's handle.
    if (FWindow && IsWindow(FWindow) && GetMenu(FWindow) == FHandle) DrawMenuBar(FWindow);
}

void TMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMerged) {
        FMerged = nullptr;
        // The rebuild without the merged menu is skipped when this menu is also going.
        if (!GetComponentState().Contains(csDestroying)) MenuChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int X, int Y) {
    // OnPopup runs before the handle is fetched, so items it changes already show in this opening.
    if (FOnPopup) FOnPopup(this);
    // The array is indexed by FAlignment, where paLeft, paRight and paCenter are 0, 1 and 2.
    static constexpr UINT Align[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    const HMENU Menu = GetHandle();
    // An empty menu, for example one with every item hidden, is not opened.
    if (GetMenuItemCount(Menu) <= 0) return;
    // The menu needs a window of this thread for its messages; the chosen id comes back here.
    HWND Owner = GetActiveWindow();
    // The popup component's own window is preferred; a control without one lends its parent's
    // window, but only when there is no active window.
    if (auto* Control = dynamic_cast<TWinControl*>(FPopupComponent)) Owner = Control->GetHandle();
    if (auto* Control = dynamic_cast<TControl*>(FPopupComponent); Control && !Owner)
        if (Control->GetParent()) Owner = Control->GetParent()->GetHandle();
    if (!Owner) return;
    // With TPM_RETURNCMD the call returns the chosen id instead of sending WM_COMMAND, or 0 when
    // the menu is dismissed, so the item is run right here.
    const UINT Command = static_cast<UINT>(TrackPopupMenu(
        Menu, Align[FAlignment] | TPM_RIGHTBUTTON | TPM_RETURNCMD, X, Y, 0, Owner, nullptr));
    if (Command) DispatchCommand(static_cast<WORD>(Command));
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (FPopupComponent == Value) return;
    // Only the current popup component is watched, so Notification can clear the pointer when that
    // component is removed.
    if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
    FPopupComponent = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}
