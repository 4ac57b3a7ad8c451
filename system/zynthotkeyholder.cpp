/*
 * Turns each hot-key item's shortcut into a system-wide hot key and turns presses of that key into
 * key events. Each TZYNHotKey holds a global atom as its hot-key identifier and a hidden window of
 * its own. SetGlobalKey and SetActive register or unregister the key combination as they change,
 * except while the holding component is being designed. When the registered combination is
 * pressed, WndProc calls KeyPressed, which fires the item's handler and then the holder's. The
 * holder owns the collection and frees it after Destroying.
 */
#include "system/zynthotkeyholder.h"

#include "platform/classes/published.h"
#include "platform/classes/wndmethods.h"
#include "platform/vcl/forms.h"
#include "platform/win32/kernel.h"
#include "platform/win32/session.h"

namespace {

// Maps the shift state to hot-key modifier flags, so Ctrl+Shift gives MOD_CONTROL | MOD_SHIFT and
// a bare key gives 0; other members of the set add nothing.
UINT ModifiersOf(TShiftState Shift) {
    UINT Mods = 0;
    if (Shift.Contains(ssShift)) Mods |= MOD_SHIFT;
    if (Shift.Contains(ssAlt)) Mods |= MOD_ALT;
    if (Shift.Contains(ssCtrl)) Mods |= MOD_CONTROL;
    return Mods;
}

}  // namespace

// Active defaults to true and GlobalKey to 0, which means no key; both match the field
// initialisers, so an untouched item stores neither.
ZYN_PROPERTIES(TZYNHotKey, TCollectionItem) {
    using C = TZYNHotKey;
    P.Add("Active", &C::GetActive, &C::SetActive).Default(true);
    P.Add("GlobalKey", &C::GetGlobalKey, &C::SetGlobalKey).Default(TShortCut(0));
    P.Add("OnKeyDown", &C::GetOnKeyDown, &C::SetOnKeyDown);
}

// The holder is nil when there is no collection or its owner is not a TZYNHotKeyHolder; Designing
// is then false and only the item's own handler fires.
TZYNHotKey::TZYNHotKey(TCollection* Collection)
    : TCollectionItem(Collection),
      FHolder(Collection ? dynamic_cast<TZYNHotKeyHolder*>(Collection->GetOwner()) : nullptr) {
    // The identifier is unique in the session's atom table as long as the item lives.
    FIdentifier = GlobalAddAtom(std::to_string(reinterpret_cast<uintptr_t>(this)).c_str());
    // Every item has its own window, so a WM_HOTKEY arriving here belongs to this item and needs
    // no lookup by identifier.
    FWindow = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
}

// The key is unregistered before the atom and the window go, since the registration was made under
// both.
TZYNHotKey::~TZYNHotKey() {
    UnregisterKey();
    if (FIdentifier) GlobalDeleteAtom(FIdentifier);
    if (FWindow) DeallocateHWnd(FWindow);
}

bool TZYNHotKey::Designing() const {
    return FHolder && FHolder->GetComponentState().Contains(csDesigning);
}

// A zero shortcut registers nothing and leaves FRegistered false, so a later UnregisterKey does
// nothing.
void TZYNHotKey::RegisterKey() {
    if (FGlobalKey == 0) return;
    Word Key = 0;
    TShiftState Shift;
    // Splits the shortcut into the virtual key and the shift state that ModifiersOf turns into
    // flags.
    ShortCutToKey(FGlobalKey, Key, Shift);
    // A key another program holds fails here, silently: it simply never fires.
    if (RegisterHotKey(FWindow, FIdentifier, ModifiersOf(Shift), Key)) FRegistered = true;
}

// Only a registration that succeeded is undone, so a second call, or a call after a failed
// RegisterKey, does nothing.
void TZYNHotKey::UnregisterKey() {
    if (!FRegistered) return;
    UnregisterHotKey(FWindow, FIdentifier);
    FRegistered = false;
}

void TZYNHotKey::SetGlobalKey(TShortCut Value) {
    if (Value == FGlobalKey) return;
    FGlobalKey = Value;
    // In the designer or while inactive, only the value is stored; it is registered when the item
    // later turns active outside the designer.
    if (Designing() || !FActive) return;
    // The key registered so far goes first, so that the old combination stops firing and is
    // free for others.
    UnregisterKey();
    RegisterKey();
}

void TZYNHotKey::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    // Turning active registers the current shortcut; turning inactive drops a registered one.
    if (Designing()) return;
    if (Value)
        RegisterKey();
    else if (FGlobalKey != 0)
        UnregisterKey();
}

// An item with a key shows its shortcut text, for example Ctrl+K; one without a key shows the
// inherited name.
String TZYNHotKey::GetDisplayName() const {
    return FGlobalKey != 0 ? ShortCutToText(FGlobalKey) : TCollectionItem::GetDisplayName();
}

void TZYNHotKey::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNHotKey*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The setters run key first, so the copy registers or drops its own hot key as the source's
    // state needs; the handler is copied as it is.
    SetGlobalKey(Other->FGlobalKey);
    SetActive(Other->FActive);
    FOnKeyDown = Other->FOnKeyDown;
}

// End-of-session queries are answered with 1, so the hidden window does not object to the session
// ending. A handler's exception goes to the application. Every other message goes to the default
// procedure.
void TZYNHotKey::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_QUERYENDSESSION:
            Message.Result = 1;
            break;
        case WM_HOTKEY:
            try {
                KeyPressed();
            } catch (...) {
                if (Application) Application->HandleException(this);
            }
            break;
        default:
            Message.Result = DefWindowProc(FWindow, Message.Msg, Message.WParam, Message.LParam);
            break;
    }
}

// The item's own handler, then the holder's, which fires for every item whether or not the
// item has a handler of its own.
void TZYNHotKey::KeyPressed() {
    // Key and Shift are rebuilt from the stored shortcut, not read from the message, so handlers
    // see the combination as it was set.
    Word Key = 0;
    TShiftState Shift;
    ShortCutToKey(FGlobalKey, Key, Shift);
    if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
    if (FHolder && FHolder->GetOnKeyDown()) FHolder->GetOnKeyDown()(this, Key, Shift);
}

// Owned by the holder, with TZYNHotKey as its item class; each item finds its holder through this
// owner.
TZYNHotKeys::TZYNHotKeys(TZYNHotKeyHolder* AOwner) : TZYNCollection(AOwner, ItemClass<TZYNHotKey>()) {}

ZYN_PROPERTIES(TZYNHotKeyHolder, TZYNSystemComponent) {
    using C = TZYNHotKeyHolder;
    P.Add("GlobalKeys", &C::GetGlobalKeys);
    P.Add("OnKeyDown", &C::GetOnKeyDown, &C::SetOnKeyDown);
}

TZYNHotKeyHolder::TZYNHotKeyHolder(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FGlobalKeys(std::make_unique<TZYNHotKeys>(this)) {}

TZYNHotKeyHolder::~TZYNHotKeyHolder() {
    // Marks the holder as going away before the items are freed, and with them their keys, atoms
    // and windows.
    Destroying();
    FGlobalKeys.reset();
}
