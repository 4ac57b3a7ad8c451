/*
 * Turns mouse messages of a windowed control into enter, exit, move-over and click events for
 * rectangular spots. The manager hooks its owner's window through the package hook list, with
 * UseClient set, and its BeforeMessage handler passes mouse moves to MouseMoved and clicks to
 * Clicked. Each spot is a rectangle in client coordinates, or a rectangle shifted by a graphic
 * control on the manager's WinControl. FCurrent and FPrevious are indexes into the spot
 * collection; SpotRemoved keeps them in step when the collection reports an item leaving.
 */
#include "system/zynthotspotmanager.h"

#include <algorithm>

#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "system/zynthookclass.h"

// The defaults describe an active 100 by 100 spot at the origin, matching the field initialisers.
ZYN_PROPERTIES(TZYNHotSpot, TCollectionItem) {
    using C = TZYNHotSpot;
    P.Add("GraphicControl", &C::GetGraphicControl, &C::SetGraphicControl);
    P.Add("Active", &C::GetActive, &C::SetActive).Default(true);
    P.Add("SpotLeft", &C::GetSpotLeft, &C::SetSpotLeft).Default(0);
    P.Add("SpotTop", &C::GetSpotTop, &C::SetSpotTop).Default(0);
    P.Add("SpotRight", &C::GetSpotRight, &C::SetSpotRight).Default(100);
    P.Add("SpotBottom", &C::GetSpotBottom, &C::SetSpotBottom).Default(100);
    P.Add("HotSpotName", &C::GetHotSpotName, &C::SetHotSpotName);
    P.Add("OnClick", &C::GetOnClick, &C::SetOnClick);
    P.Add("OnRightClick", &C::GetOnRightClick, &C::SetOnRightClick);
    P.Add("OnEnter", &C::GetOnEnter, &C::SetOnEnter);
    P.Add("OnExit", &C::GetOnExit, &C::SetOnExit);
    P.Add("OnMouseOver", &C::GetOnMouseOver, &C::SetOnMouseOver);
}

ZYN_PROPERTIES(TZYNHotSpotManager, TZYNSystemComponent) {
    using C = TZYNHotSpotManager;
    P.Add("HotSpots", &C::GetHotSpots);
    P.Add("WinControl", &C::GetWinControl, &C::SetWinControl);
    P.Add("OnEnter", &C::GetOnEnter, &C::SetOnEnter);
    P.Add("OnExit", &C::GetOnExit, &C::SetOnExit);
    P.Add("OnMouseOver", &C::GetOnMouseOver, &C::SetOnMouseOver);
    P.Add("OnClick", &C::GetOnClick, &C::SetOnClick);
    P.Add("OnRightClick", &C::GetOnRightClick, &C::SetOnRightClick);
    P.Add("OverNoHotSpots", &C::GetOverNoHotSpots, &C::SetOverNoHotSpots);
    P.Add("BeforeSpotCalc", &C::GetBeforeSpotCalc, &C::SetBeforeSpotCalc);
    P.Add("AfterSpotCalc", &C::GetAfterSpotCalc, &C::SetAfterSpotCalc);
}

// ---------------------------------------------------------------------------------------------
// TZYNHotSpot

TZYNHotSpot::TZYNHotSpot(TCollection* Collection) : TCollectionItem(Collection) {}

// Nil when the spot is outside a TZYNHotSpots or when that collection's owner is no manager.
TZYNHotSpotManager* TZYNHotSpot::Manager() const {
    auto* Spots = dynamic_cast<TZYNHotSpots*>(GetCollection());
    return Spots ? dynamic_cast<TZYNHotSpotManager*>(Spots->GetOwner()) : nullptr;
}

// Only a control on the manager's WinControl is taken (while a form file is read, any, as
// the file gives it); in the designer a new control's spot covers the whole control.
void TZYNHotSpot::SetGraphicControl(TGraphicControl* Value) {
    TZYNHotSpotManager* M = Manager();
    // Nil clears the link and leaves the rectangle as it is.
    if (!Value) {
        FGraphicControl = nullptr;
        return;
    }
    // While loading, no parent check is made; the free notification still lets the manager clear
    // the link if the control is freed.
    if (ZYNHasState(M, csLoading)) {
        FGraphicControl = Value;
        if (M) Value->FreeNotification(M);
        return;
    }
    if (Value == FGraphicControl) return;
    // Outside loading, a control whose parent is not the WinControl is ignored and the old link
    // stays.
    if (!M || Value->GetParent() != M->GetWinControl()) return;
    FGraphicControl = Value;
    Value->FreeNotification(M);
    // In the designer, a new control 80 by 40 makes the spot 0,0,80,40.
    if (ZYNHasState(M, csDesigning)) {
        FSpotLeft = FSpotTop = 0;
        FSpotRight = Value->GetClientWidth();
        FSpotBottom = Value->GetClientHeight();
    }
}

void TZYNHotSpot::SetSpotRight(Integer Value) {
    // With a control 80 wide, 120 becomes 80; without a control the value is stored as given.
    FSpotRight = FGraphicControl ? std::min(Value, FGraphicControl->GetClientWidth()) : Value;
}

void TZYNHotSpot::SetSpotBottom(Integer Value) {
    FSpotBottom = FGraphicControl ? std::min(Value, FGraphicControl->GetClientHeight()) : Value;
}

TRect TZYNHotSpot::SpotRect() const {
    // With a control, the rectangle is shifted by the control's position and clipped again. A
    // control that shrank after the spot was set still bounds it. For example, a control at 10,20
    // sized 80 by 40 turns 0,0,100,100 into 10,20,90,60.
    if (!FGraphicControl) return TRect{FSpotLeft, FSpotTop, FSpotRight, FSpotBottom};
    const Integer L = FGraphicControl->GetLeft(), T = FGraphicControl->GetTop();
    return TRect{L + FSpotLeft, T + FSpotTop,
                 L + std::min(FSpotRight, FGraphicControl->GetClientWidth()),
                 T + std::min(FSpotBottom, FGraphicControl->GetClientHeight())};
}

bool TZYNHotSpot::Contains(POINT P) const {
    const TRect R = SpotRect();
    // For 10,20,90,60 the point 10,30 is outside and 11,21 inside.
    return P.x > R.left && P.x < R.right && P.y > R.top && P.y < R.bottom;
}

String TZYNHotSpot::GetDisplayName() const {
    return FHotSpotName.empty() ? TCollectionItem::GetDisplayName() : FHotSpotName;
}

void TZYNHotSpot::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TZYNHotSpot*>(Source);
    if (!S) return TCollectionItem::Assign(Source);
    FGraphicControl = S->FGraphicControl;
    // The free notification is renewed for this spot's manager, so a freed control is cleared here
    // too.
    if (FGraphicControl && Manager()) FGraphicControl->FreeNotification(Manager());
    FActive = S->FActive;
    FSpotLeft = S->FSpotLeft;
    FSpotTop = S->FSpotTop;
    FSpotRight = S->FSpotRight;
    FSpotBottom = S->FSpotBottom;
    FHotSpotName = S->FHotSpotName;
    FOnClick = S->FOnClick;
    FOnRightClick = S->FOnRightClick;
    FOnEnter = S->FOnEnter;
    FOnExit = S->FOnExit;
    FOnMouseOver = S->FOnMouseOver;
}

TZYNHotSpots::TZYNHotSpots(TZYNHotSpotManager* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNHotSpot>()) {}

void TZYNHotSpots::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    TZYNCollection::Notify(Item, Action);
    if (Action != cnExtracting) return;
    // Passes the leaving item's index, so the manager's current and previous indexes keep pointing
    // at the same spots.
    if (auto* M = dynamic_cast<TZYNHotSpotManager*>(GetOwner())) M->SpotRemoved(Item->GetIndex());
}

// ---------------------------------------------------------------------------------------------
// TZYNHotSpotManager

TZYNHotSpotManager::TZYNHotSpotManager(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FHotSpots(std::make_unique<TZYNHotSpots>(this)) {
    // The owner is checked as a TWinControl before the static cast, and it becomes the default
    // WinControl.
    ZYNCheckOwner<TWinControl>(this, AOwner);
    FWinControl = static_cast<TWinControl*>(AOwner);
    Hook();
}

TZYNHotSpotManager::~TZYNHotSpotManager() {
    // The collection goes first; then every hook of this manager leaves its window's chain and is
    // freed.
    FHotSpots.reset();
    HookList->Remove(this);
}

void TZYNHotSpotManager::Hook() {
    // Only BeforeMessage is set, so the manager sees each message before the window's own
    // procedure and can keep a click from it.
    FHook = HookList->Add(this, GetOwner(), true);
    FHook->SetBeforeMessage([this](TMessage& Msg, bool& Handled) { Hooked(Msg, Handled); });
}

void TZYNHotSpotManager::Loaded() {
    TZYNSystemComponent::Loaded();
    // Removes the hook and installs it again, so that once loading is done it sits on the window
    // the owner has.
    if (FHook) FHook->UpdateHooks();
}

void TZYNHotSpotManager::Notification(TComponent* AComponent, TOperation Operation) {
    TZYNSystemComponent::Notification(AComponent, Operation);
    // Nothing is done once the collection is gone, as during destruction.
    if (Operation != opRemove || !FHotSpots) return;
    // A freed WinControl falls back to the owner.
    if (AComponent == FWinControl) FWinControl = dynamic_cast<TWinControl*>(GetOwner());
    // Spots on a freed graphic control lose the link but keep their numbers, which then count in
    // client coordinates.
    for (Integer I = 0; I < FHotSpots->GetCount(); ++I)
        if (TZYNHotSpot* S = FHotSpots->GetZYNHotSpot(I); S->FGraphicControl == AComponent)
            S->FGraphicControl = nullptr;
}

// The hook always comes back on the owner's window, whose mouse messages are the ones
// watched: nil (the owner again) keeps the manager working.
void TZYNHotSpotManager::SetWinControl(TWinControl* Value) {
    if (ZYNHasState(this, csDestroying)) return;
    TWinControl* New = Value ? Value : dynamic_cast<TWinControl*>(GetOwner());
    if (New == FWinControl) return;
    // The hook is removed and added anew, not moved. Outside loading, spots whose control is not
    // on the new WinControl lose their link.
    HookList->Remove(this);
    FHook = nullptr;
    FWinControl = New;
    // The owner needs no free notification; any other control gets one, so Notification can fall
    // back to the owner when it is freed.
    if (New && New != GetOwner()) New->FreeNotification(this);
    if (!ZYNHasState(this, csLoading))
        for (Integer I = 0; I < FHotSpots->GetCount(); ++I)
            if (TZYNHotSpot* S = FHotSpots->GetZYNHotSpot(I);
                S->FGraphicControl && S->FGraphicControl->GetParent() != FWinControl)
                S->FGraphicControl = nullptr;
    Hook();
}

void TZYNHotSpotManager::Hooked(TMessage& Msg, bool& Handled) {
    // In the designer no message is acted on. A click is kept from the window only when the mouse
    // is over an active current spot; moves always pass on.
    if (ZYNHasState(this, csDesigning)) return;
    try {
        switch (Msg.Msg) {
            case WM_MOUSEMOVE:
                // GET_X_LPARAM keeps the sign, so positions left of or above the client area give
                // negative coordinates.
                MouseMoved(POINT{GET_X_LPARAM(Msg.LParam), GET_Y_LPARAM(Msg.LParam)});
                break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
                // FCurrent may be -1 or out of range; then the click passes to the window
                // untouched.
                if (FCurrent < 0 || FCurrent >= FHotSpots->GetCount()) break;
                if (!FHotSpots->GetZYNHotSpot(FCurrent)->FActive) break;
                Clicked(Msg.Msg == WM_RBUTTONDOWN || Msg.Msg == WM_RBUTTONDBLCLK);
                Handled = true;
                break;
            default:
                break;
        }
    } catch (...) {
        // A handler's exception goes to the application, so the hook goes on running.
        if (Application) Application->HandleException(this);
    }
}

void TZYNHotSpotManager::FireEnter(TZYNHotSpot* Spot) {
    // The spot's own handler gets the spot as sender; the manager's handler gets the manager.
    if (Spot->FOnEnter) Spot->FOnEnter(Spot, Spot);
    if (FOnEnter) FOnEnter(this, Spot);
}

void TZYNHotSpotManager::FireExit(TZYNHotSpot* Spot) {
    if (Spot->FOnExit) Spot->FOnExit(Spot, Spot);
    if (FOnExit) FOnExit(this, Spot);
}

// The spot under the point is the active one with the highest index that contains it; one
// move makes at most one transition (the current spot's exit, then the new one's enter), so
// overlapping spots do not fire a pair for each spot they share.
void TZYNHotSpotManager::MouseMoved(POINT P) {
    if (FBeforeSpotCalc) FBeforeSpotCalc(this);
    Integer Target = -1;
    // Searching from the end makes the later spot win where spots overlap: if spots 0 and 2 both
    // contain the point, Target is 2.
    for (Integer I = FHotSpots->GetCount() - 1; I >= 0 && Target < 0; --I)
        if (TZYNHotSpot* S = FHotSpots->GetZYNHotSpot(I); S->FActive && S->Contains(P)) Target = I;
    // Staying on the same spot fires only the move-over events.
    if (Target >= 0 && Target == FCurrent) {
        TZYNHotSpot* Spot = FHotSpots->GetZYNHotSpot(Target);
        if (Spot->FOnMouseOver) Spot->FOnMouseOver(this, Spot);
        if (FOnMouseOver) FOnMouseOver(this, Spot);
    } else if (Target != FCurrent) {
        const Integer Was = FCurrent;
        // FPrevious keeps the spot just left, or -1 when the mouse came from no spot.
        FPrevious = Was;
        FCurrent = Target;
        if (Was >= 0) FireExit(FHotSpots->GetZYNHotSpot(Was));
        if (Target >= 0) FireEnter(FHotSpots->GetZYNHotSpot(Target));
    }
    // Fires on every move over no active spot, not only when a spot is left.
    if (FCurrent == -1 && FOverNoHotSpots) FOverNoHotSpots(this);
    if (FAfterSpotCalc) FAfterSpotCalc(this);
}

// A spot leaving the list: the current and previous indexes keep naming the same spots.
void TZYNHotSpotManager::SpotRemoved(Integer Index) {
    // With FCurrent 2 and FPrevious 3, removing spot 1 gives 1 and 2, and removing spot 2 gives -1
    // and 2.
    for (Integer* I : {&FCurrent, &FPrevious}) {
        if (*I == Index)
            *I = -1;
        else if (*I > Index)
            --*I;
    }
}

// Reached only from Hooked after the range and active checks, so FCurrent names an existing spot.
// Double clicks count as clicks, and both handlers get the spot as sender.
void TZYNHotSpotManager::Clicked(bool Right) {
    TZYNHotSpot* Spot = FHotSpots->GetZYNHotSpot(FCurrent);
    const TZYNHotSpotMove& Own = Right ? Spot->FOnRightClick : Spot->FOnClick;
    const TZYNHotSpotMove& All = Right ? FOnRightClick : FOnClick;
    if (Own) Own(Spot, Spot);
    if (All) All(Spot, Spot);
}
