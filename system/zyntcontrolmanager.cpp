/*
 * Binds a list of window controls to one manager: each collection item hooks its control's
 * messages through HookList, puts a set of window style bits on the control, limits its size
 * through WM_GETMINMAXINFO, and passes focus, move, size, memory, display and drop events to
 * handlers. Size, position and visibility are saved to a store under a per-item key. A marker
 * value written with them lets the manager's Loaded restore them only after a save has happened.
 * The manager's Notification saves every item whenever components come or go. It also gives a
 * freed control its own styles back and forgets a freed store.
 */
#include "system/zyntcontrolmanager.h"

#include <vector>

#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "platform/win32/dropfiles.h"
#include "system/zynthookclass.h"
#include "system/zyntstoredata.h"

// Constraints publish nothing beyond the size limits they inherit.
ZYN_PROPERTIES(TZYNControlConstraints, TZYNSizeLimits) {}

ZYN_PROPERTIES(TZYNSysControlStore, TPersistent) {
    using C = TZYNSysControlStore;
    P.Add("StoreKey", &C::GetStoreKey, &C::SetStoreKey);
    P.Add("Size", &C::GetSize, &C::SetSize).Default(false);
    P.Add("Location", &C::GetLocation, &C::SetLocation).Default(false);
    P.Add("Visible", &C::GetVisible, &C::SetVisible).Default(false);
}

ZYN_PROPERTIES(TZYNManagedControl, TCollectionItem) {
    using C = TZYNManagedControl;
    P.Add("Control", &C::GetControl, &C::SetControl);
    P.Add("ControlStore", &C::GetControlStore);
    P.Add("Constraints", &C::GetConstraints);
    P.Add("Properties", &C::GetProperties, &C::SetProperties).Default(TZYNControlPropertySet{});
    P.Add("OnMessage", &C::GetOnMessage, &C::SetOnMessage);
    P.Add("OnGetConstraints", &C::GetOnGetConstraints, &C::SetOnGetConstraints)
        .Type("TZYNCtrlGetConstraints");
    P.Add("OnSysMemLow", &C::GetOnSysMemLow, &C::SetOnSysMemLow).Type("TZYNControlOnSysMemLow");
    P.Add("OnDisplayChange", &C::GetOnDisplayChange, &C::SetOnDisplayChange)
        .Type("TZYNControlDisplayChange");
    P.Add("OnDropFiles", &C::GetOnDropFiles, &C::SetOnDropFiles);
    P.Add("OnEachDroppedFile", &C::GetOnEachDroppedFile, &C::SetOnEachDroppedFile)
        .Type("TZYNControlGetFile");
    P.Add("OnMove", &C::GetOnMove, &C::SetOnMove);
    P.Add("OnSizing", &C::GetOnSizing, &C::SetOnSizing);
    P.Add("OnEnter", &C::GetOnEnter, &C::SetOnEnter);
    P.Add("OnExit", &C::GetOnExit, &C::SetOnExit);
}

ZYN_PROPERTIES(TZYNControlManager, TZYNSystemComponent) {
    using C = TZYNControlManager;
    P.Add("Controls", &C::GetControls);
    P.Add("Store", &C::GetStore, &C::SetStore);
    P.Add("OnEnter", &C::GetOnEnter, &C::SetOnEnter);
    P.Add("OnExit", &C::GetOnExit, &C::SetOnExit);
}

namespace {

// The style bit each property stands for.
const TZYNStyleBit<TZYNControlProperties> StyleBits[] = {
    {pBorder, WS_BORDER},         {pDialog, WS_DLGFRAME},   {pMinimize, WS_MINIMIZEBOX},
    {pMaximize, WS_MAXIMIZEBOX},  {pSystemMenu, WS_SYSMENU}, {pSizeable, WS_THICKFRAME}};
// pAcceptFiles is an extended style bit here, and SetControlProperties also turns the shell's drop
// registration on or off to match it.
const TZYNStyleBit<TZYNControlProperties> ExStyleBits[] = {
    {pClientEdge, WS_EX_CLIENTEDGE},     {pContextHelp, WS_EX_CONTEXTHELP},
    {pDialogEdge, WS_EX_DLGMODALFRAME}, {pStaticEdge, WS_EX_STATICEDGE},
    {pToolWindow, WS_EX_TOOLWINDOW},    {pWindowEdge, WS_EX_WINDOWEDGE},
    {pAcceptFiles, WS_EX_ACCEPTFILES}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Constraints and store settings

void TZYNSysControlStore::Switch(bool& Field, bool Value) {
    // A save happens only when a setting turns on: Size false then true saves, while true then
    // true or true then false does not.
    const bool On = Value && !Field;
    Field = Value;
    if (On) FItem->SaveStore();
}

void TZYNSysControlStore::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TZYNSysControlStore*>(Source);
    // Any other source is left to the base class.
    if (!S) return TPersistent::Assign(Source);
    FStoreKey = S->FStoreKey;
    FSize = S->FSize;
    FLocation = S->FLocation;
    FVisible = S->FVisible;
}

// ---------------------------------------------------------------------------------------------
// A managed control

TZYNManagedControl::TZYNManagedControl(TCollection* Collection)
    : TCollectionItem(Collection),
      FControlStore(std::make_unique<TZYNSysControlStore>(this)),
      FConstraints(std::make_unique<TZYNControlConstraints>()) {
    // A new limit reaches the control as a size message, so that it takes effect.
    FConstraints->SetOnChange([this](TObject*) {
        // Without a handle there is no window to notify, and the new limit is only read at the
        // next WM_GETMINMAXINFO.
        if (FControl && FControl->HandleAllocated()) PostMessage(FControl->GetHandle(), WM_SIZE, 0, 0);
    });
}

TZYNManagedControl::~TZYNManagedControl() {
    Unhook();
}

TZYNControlManager* TZYNManagedControl::Manager() const {
    // Returns null when the item sits in no TZYNManagedControls or its owner is no
    // TZYNControlManager, and every caller checks for that.
    auto* Items = dynamic_cast<TZYNManagedControls*>(GetCollection());
    return Items ? dynamic_cast<TZYNControlManager*>(Items->GetOwner()) : nullptr;
}

bool TZYNManagedControl::Designing() const {
    return ZYNHasState(Manager(), csDesigning);
}

void TZYNManagedControl::Unhook() {
    // The hook is removed from HookList so that no message reaches this item after it is gone or
    // rebound.
    if (FHook && HookList) HookList->RemoveHook(FHook);
    FHook = nullptr;
}

void TZYNManagedControl::SetControl(TWinControl* Value) {
    // Unhooking comes first, so the old control's hook no longer calls Hooked for this item.
    Unhook();
    FControl = Value;
    if (!Value) return;
    TZYNControlManager* M = Manager();
    // The control's current styles are kept so that SetOldControlProperties can restore them when
    // the preview is turned off or the control is removed.
    FOldProperties = GetControlProperties();
    // In the designer outside loading, the property set mirrors the control's real styles; while
    // the form file is read, the streamed set is kept.
    if (Designing() && !ZYNHasState(M, csLoading)) FProperties = FOldProperties;
    // The handle is recorded so that Loaded can tell whether the window was recreated since.
    FHandle = Value->GetHandle();
    if (!M) return;
    // This asks for opRemove notification, so the manager's Notification can detach the item when
    // the control is freed.
    Value->FreeNotification(M);
    FHook = HookList->Add(M, Value, false);
    FHook->SetBeforeMessage([this](TMessage& Msg, bool& Handled) { Hooked(Msg, Handled); });
    // When the hook is reloaded, the stored property set is applied to the control again.
    FHook->SetOnReloadHook([this](TObject*) { Update(); });
}

TZYNControlPropertySet TZYNManagedControl::GetControlProperties() const {
    // Without a control or a window, the result is the empty set.
    if (!FControl || !FControl->HandleAllocated()) return TZYNControlPropertySet();
    const HWND H = FControl->GetHandle();
    return ZYNStyleSet(static_cast<DWORD>(GetWindowLong(H, GWL_STYLE)),
                       static_cast<DWORD>(GetWindowLong(H, GWL_EXSTYLE)), pCaption, StyleBits,
                       ExStyleBits);
}

void TZYNManagedControl::SetControlProperties(TZYNControlPropertySet Value) {
    // Before a control is bound, the set is only stored; Loaded or Update apply it later.
    if (!FControl) {
        FProperties = Value;
        return;
    }
    // In the designer, turning DesignPreview off puts the control's original styles back before
    // the new set is stored.
    if (Designing() && FProperties.Contains(DesignPreview) && !Value.Contains(DesignPreview))
        SetOldControlProperties();
    FProperties = Value;
    // At run time the set is always applied; in the designer, only while DesignPreview is part of
    // it.
    if (!Designing() || Value.Contains(DesignPreview)) Apply(Value);
    // Drop acceptance follows pAcceptFiles in the designer too. Hooked still ignores drops there.
    if (FControl->HandleAllocated())
        DragAcceptFiles(FControl->GetHandle(), Value.Contains(pAcceptFiles));
}

void TZYNManagedControl::SetOldControlProperties() {
    if (FControl) Apply(FOldProperties);
}

void TZYNManagedControl::Update() {
    // Nothing is reapplied while the manager is being destroyed.
    if (ZYNHasState(Manager(), csDestroying)) return;
    SetControlProperties(FProperties);
}

// The frame is recalculated and the control painted again.
void TZYNManagedControl::Apply(TZYNControlPropertySet P) {
    if (!FControl || !FControl->HandleAllocated()) return;
    const HWND H = FControl->GetHandle();
    auto Style = static_cast<DWORD>(GetWindowLong(H, GWL_STYLE));
    auto Ex = static_cast<DWORD>(GetWindowLong(H, GWL_EXSTYLE));
    ZYNApplyStyleSet(P, pCaption, StyleBits, ExStyleBits, Style, Ex);
    // The new styles only take effect on the frame after the SWP_FRAMECHANGED call below.
    SetWindowLong(H, GWL_EXSTYLE, static_cast<LONG_PTR>(Ex));
    SetWindowLong(H, GWL_STYLE, static_cast<LONG_PTR>(Style));
    SetWindowPos(H, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(H, nullptr, TRUE);
}

String TZYNManagedControl::GetDisplayName() const {
    return FControl ? FControl->GetName() : TCollectionItem::GetDisplayName();
}

void TZYNManagedControl::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TZYNManagedControl*>(Source);
    if (!S) return TCollectionItem::Assign(Source);
    FControlStore->Assign(S->FControlStore.get());
    FConstraints->Assign(S->FConstraints.get());
    FProperties = S->FProperties;
    FOnMessage = S->FOnMessage;
    FOnGetConstraints = S->FOnGetConstraints;
    FOnSysMemLow = S->FOnSysMemLow;
    FOnDisplayChange = S->FOnDisplayChange;
    FOnDropFiles = S->FOnDropFiles;
    FOnEachDroppedFile = S->FOnEachDroppedFile;
    FOnMove = S->FOnMove;
    FOnSizing = S->FOnSizing;
    FOnEnter = S->FOnEnter;
    FOnExit = S->FOnExit;
    // The control is bound last, after the settings and handlers. In the designer outside loading,
    // this replaces the copied property set with the control's own styles.
    SetControl(S->FControl);
}

// ---------------------------------------------------------------------------------------------
// Store

namespace {

String ValueName(const TZYNSysControlStore* S, const TWinControl* C, const char* Suffix) {
    // The value name joins key, control name and suffix: store key "Main" and control "Panel1"
    // give "MainPanel1_Width".
    return S->GetStoreKey() + C->GetName() + Suffix;
}

}  // namespace

void TZYNManagedControl::LoadStore() {
    TZYNControlManager* M = Manager();
    if (!M || !M->FStore || !FControl || Designing()) return;
    TZYNStoreData* Store = M->FStore;
    const TZYNSysControlStore* S = FControlStore.get();
    // The current bounds serve as defaults, so a missing value leaves that side unchanged, and a
    // single SetBounds moves and sizes the control at once.
    Integer L = FControl->GetLeft(), T = FControl->GetTop(), W = FControl->GetWidth(),
            H = FControl->GetHeight();
    if (S->GetSize()) {
        W = Store->ReadInt(ValueName(S, FControl, "_Width"), W);
        H = Store->ReadInt(ValueName(S, FControl, "_Height"), H);
    }
    if (S->GetLocation()) {
        T = Store->ReadInt(ValueName(S, FControl, "_Top"), T);
        L = Store->ReadInt(ValueName(S, FControl, "_Left"), L);
    }
    FControl->SetBounds(L, T, W, H);
    if (S->GetVisible())
        FControl->SetVisible(Store->ReadBool(ValueName(S, FControl, "_Visible"),
                                             FControl->GetVisible()));
}

// Nothing is saved while the form file is read: the values there are not the user's yet.
void TZYNManagedControl::SaveStore() {
    TZYNControlManager* M = Manager();
    if (!M || !M->FStore || !FControl || Designing() || ZYNHasState(M, csLoading)) return;
    TZYNStoreData* Store = M->FStore;
    const TZYNSysControlStore* S = FControlStore.get();
    if (S->GetSize()) {
        Store->WriteInt(ValueName(S, FControl, "_Width"), FControl->GetWidth());
        Store->WriteInt(ValueName(S, FControl, "_Height"), FControl->GetHeight());
    }
    if (S->GetLocation()) {
        Store->WriteInt(ValueName(S, FControl, "_Top"), FControl->GetTop());
        Store->WriteInt(ValueName(S, FControl, "_Left"), FControl->GetLeft());
    }
    if (S->GetVisible())
        Store->WriteBool(ValueName(S, FControl, "_Visible"), FControl->GetVisible());
    // The marker value pairs the key with itself; Loaded compares it to decide whether stored
    // values exist to load.
    Store->WriteStr(S->GetStoreKey(), S->GetStoreKey());
}

// ---------------------------------------------------------------------------------------------
// The hook

void TZYNManagedControl::Hooked(TMessage& Msg, bool& Handled) {
    try {
        // OnMessage sees every message before the cases below.
        if (FOnMessage) FOnMessage(this, Msg);
        TZYNControlManager* M = Manager();
        switch (Msg.Msg) {
            case WM_DESTROY:
            case WM_CLOSE:
                // The state is saved while the window still exists to report its bounds.
                SaveStore();
                break;
            case WM_MOVE:
                if (FOnMove) FOnMove(FControl);
                break;
            case WM_SIZE:
                InvalidateRect(FControl->GetHandle(), nullptr, TRUE);
                if (FOnSizing) FOnSizing(FControl);
                break;
            case WM_SETFOCUS:
                // The manager's handler runs before the item's own, for both entering and leaving.
                if (M && M->FOnEnter) M->FOnEnter(FControl);
                if (FOnEnter) FOnEnter(FControl);
                break;
            case WM_KILLFOCUS:
                if (M && M->FOnExit) M->FOnExit(FControl);
                if (FOnExit) FOnExit(FControl);
                break;
            case WM_GETMINMAXINFO:
                MinMax(reinterpret_cast<MINMAXINFO*>(Msg.LParam));
                break;
            case WM_COMPACTING:
                if (FOnSysMemLow) FOnSysMemLow(this, static_cast<Integer>(Msg.WParam));
                break;
            case WM_DISPLAYCHANGE:
                if (FOnDisplayChange)
                    FOnDisplayChange(this, static_cast<Integer>(Msg.WParam), LOWORD(Msg.LParam),
                                     HIWORD(Msg.LParam));
                break;
            case WM_HSCROLL:
            case WM_VSCROLL:
            case WM_PALETTECHANGED:
                InvalidateRect(FControl->GetHandle(), nullptr, FALSE);
                break;
            case WM_DROPFILES:
                // In the designer or without a drop handle, the message is left to the control;
                // Handled is set only when the drop was delivered.
                if (Designing() || !Msg.WParam) break;
                ZYNDeliverDroppedFiles(Msg.WParam, FControl, FOnDropFiles, FOnEachDroppedFile);
                Handled = true;
                break;
            default:
                break;
        }
    } catch (...) {
        // Exceptions are reported through the application and never leave the hooked window
        // procedure.
        if (Application) Application->HandleException(Manager());
    }
}

void TZYNManagedControl::MinMax(MINMAXINFO* Info) {
    if (!Info) return;
    Integer MinW = FConstraints->GetMinWidth(), MaxW = FConstraints->GetMaxWidth();
    Integer MinH = FConstraints->GetMinHeight(), MaxH = FConstraints->GetMaxHeight();
    // The handler may change any of the four limits before they are applied to the system's size
    // information.
    if (FOnGetConstraints) FOnGetConstraints(this, MinW, MaxW, MinH, MaxH);
    ZYNApplySizeLimits(Info, MinW, MaxW, MinH, MaxH);
}

// ---------------------------------------------------------------------------------------------
// The manager

TZYNManagedControls::TZYNManagedControls(TZYNControlManager* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNManagedControl>()) {}

TZYNControlManager::TZYNControlManager(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FControls(std::make_unique<TZYNManagedControls>(this)) {}

TZYNControlManager::~TZYNControlManager() {
    // Items are destroyed first, and each unhooks itself, before the manager's remaining hooks
    // leave HookList.
    FControls.reset();
    if (HookList) HookList->Remove(this);
}

void TZYNControlManager::SetStore(TZYNStoreData* Value) {
    if (FStore == Value) return;
    FStore = Value;
    // Asks for notification, so the store is forgotten in Notification once it is freed.
    if (Value) Value->FreeNotification(this);
}

void TZYNControlManager::Loaded() {
    TZYNSystemComponent::Loaded();
    for (Integer I = 0; I < FControls->GetCount(); ++I) {
        TZYNManagedControl* Item = FControls->GetZYNManagedControl(I);
        // The set read from the form file is applied now that the controls exist.
        Item->SetControlProperties(Item->FProperties);
        const String Key = Item->FControlStore->GetStoreKey();
        // Stored values are loaded only when the marker matches the key, which SaveStore has
        // written at least once.
        if (FStore && FStore->ReadStr(Key, "") == Key) Item->LoadStore();
        // If the window was recreated after binding, the hook is moved to the new handle and the
        // styles are put on the new window.
        if (Item->FControl && Item->FHook && Item->FControl->GetHandle() != Item->FHandle) {
            Item->FHandle = Item->FControl->GetHandle();
            Item->FHook->UpdateHooks();
            Item->SetControlProperties(Item->FProperties);
        }
    }
}

// Before anything goes, every item saves (not while the form file is read); a managed control
// that goes gets its own styles back and leaves its item; a store that goes is forgotten.
void TZYNControlManager::Notification(TComponent* AComponent, TOperation Operation) {
    TZYNSystemComponent::Notification(AComponent, Operation);
    // Nothing runs while the manager is being destroyed or before its collection exists.
    if (ZYNHasState(this, csDestroying) || !FControls) return;
    for (Integer I = 0; I < FControls->GetCount(); ++I) FControls->GetZYNManagedControl(I)->SaveStore();
    if (Operation != opRemove) return;
    for (Integer I = 0; I < FControls->GetCount(); ++I) {
        TZYNManagedControl* Item = FControls->GetZYNManagedControl(I);
        if (Item->FControl != AComponent) continue;
        // The original styles are restored only while the control still has a parent.
        if (Item->FControl->GetParent()) Item->SetOldControlProperties();
        Item->Unhook();
        // The item stays in the collection but with no control, so LoadStore, SaveStore and Apply
        // skip it from now on.
        Item->FControl = nullptr;
    }
    if (AComponent == FStore) FStore = nullptr;
}
