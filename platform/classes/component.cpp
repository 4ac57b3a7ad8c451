/*
 * Builds the ownership tree of components. Each owner keeps its children in FComponents, newest
 * last, plus a case-insensitive name index used to find them and to reject duplicate names.
 * Destruction runs in a fixed order: BeforeDestruction marks the subtree as destroying and tells
 * free-notification partners and the owner, then the destructor deletes the children last-first
 * and finally leaves the owner's list. FreeNotification links components of different owners both
 * ways, so each hears of the other's end through Notification with opRemove.
 */
#include "platform/classes/component.h"

#include <algorithm>
#include <cctype>

#include "platform/classes/published.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

ZYN_PROPERTIES(TComponent, TPersistent) {
    // The name is the object's header in a form file, so it is not written as a property.
    P.Add("Name", &TComponent::GetName, &TComponent::SetName).Stored(false);
    P.Add("Tag", &TComponent::GetTag, &TComponent::SetTag).Default(0);
}

// A letter or underscore comes first, then letters, digits or underscores: "_Edit1" passes, while
// "1Edit" and an empty string fail.
bool IsValidIdent(const String& Ident) {
    if (Ident.empty()) return false;
    auto IsAlpha = [](char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; };
    if (!IsAlpha(Ident[0])) return false;
    return std::all_of(Ident.begin() + 1, Ident.end(), [&](char C) {
        return IsAlpha(C) || std::isdigit(static_cast<unsigned char>(C));
    });
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
    // Once it has run, a later call, such as the destructor's, does nothing, so partners are told
    // only once.
    if (FRemovalAnnounced) return;
    FRemovalAnnounced = true;
    Destroying();
    // Tell every component that asked about this one, newest first; each answer may change
    // the list, so take one at a time.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // The partner drops its link before it is told, and this side has already popped it, so
        // the partner's Notification finds no link left to undo.
        Other->RemoveNotification(this);
        Other->Notification(this, opRemove);
    }
    // The owner and its components hear of it now; the owner's list keeps it until the
    // destructor, so that the derived destructors still find their owner.
    if (FOwner) FOwner->Notification(this, opRemove);
}

TComponent::~TComponent() {
    BeforeDestruction();
    // Children go first, while this component is still in its owner's list; only then does it
    // leave the owner.
    DestroyComponents();
    if (FOwner) FOwner->Remove(this);
}

TComponent* TComponent::GetComponent(Integer Index) const {
    if (Index < 0 || Index >= GetComponentCount())
        throw EListError(Format(SListIndexError, {Index}));
    return FComponents[static_cast<size_t>(Index)];
}

Integer TComponent::GetComponentIndex() const {
    if (!FOwner) return -1;
    const auto& Siblings = FOwner->FComponents;
    return static_cast<Integer>(std::find(Siblings.begin(), Siblings.end(), this) -
                                Siblings.begin());
}

void TComponent::SetComponentIndex(Integer Value) {
    if (!FOwner) return;
    auto& Siblings = FOwner->FComponents;
    Integer Current = GetComponentIndex();
    // Out-of-range targets are clamped to the first or last place: with three siblings, 7 becomes
    // 2.
    Value = std::clamp(Value, 0, static_cast<Integer>(Siblings.size()) - 1);
    if (Value == Current) return;
    Siblings.erase(Siblings.begin() + Current);
    Siblings.insert(Siblings.begin() + Value, this);
}

void TComponent::SetName(const String& NewName) {
    if (FName == NewName) return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError(Format(SInvalidName, {NewName}));
    // Without an owner, ValidateRename gets a null component and returns at once, so an unowned
    // component is not checked for duplicates.
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    // The old key is removed before the new one is added, so the index never holds the component
    // under both names.
    if (FOwner) FOwner->UnindexName(this);
    FName = NewName;
    if (FOwner) FOwner->IndexName(this);
}

void TComponent::IndexName(TComponent* AComponent) {
    // Keys are upper-cased, so "edit1" and "Edit1" clash; empty names are never indexed.
    if (!AComponent->FName.empty()) FNameIndex[UpperCase(AComponent->FName)] = AComponent;
}

void TComponent::UnindexName(TComponent* AComponent) {
    if (AComponent->FName.empty()) return;
    auto It = FNameIndex.find(UpperCase(AComponent->FName));
    // The entry is removed only if it still points to this component, so another component stored
    // under the same key stays indexed.
    if (It != FNameIndex.end() && It->second == AComponent) FNameIndex.erase(It);
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName,
                                const String& NewName) {
    // A change of case alone, such as "Edit1" to "EDIT1", passes, since the index key stays the
    // same.
    if (!AComponent || NewName.empty() || SameText(CurName, NewName)) return;
    TComponent* Existing = FindComponent(NewName);
    if (Existing && Existing != AComponent)
        throw EComponentError(Format(SDuplicateName, {NewName}));
}

TComponent* TComponent::FindComponent(const String& AName) const {
    if (AName.empty()) return nullptr;
    auto It = FNameIndex.find(UpperCase(AName));
    return It == FNameIndex.end() ? nullptr : It->second;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    ValidateRename(AComponent, String(), AComponent->FName);
    Insert(AComponent);
    if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    IndexName(AComponent);
}

void TComponent::Remove(TComponent* AComponent) {
    // Searched from the end: components are mostly removed newest first.
    auto It = std::find(FComponents.rbegin(), FComponents.rend(), AComponent);
    if (It != FComponents.rend()) FComponents.erase(std::next(It).base());
    UnindexName(AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Last-first. Siblings hear of a component's end only when someone asked about it.
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        // Only components that asked for free notifications go through RemoveComponent, whose
        // Notification reaches the owner and every remaining sibling; the others are just taken
        // off the list.
        if (Last->FComponentState.Contains(csFreeNotification))
            RemoveComponent(Last);
        else
            Remove(Last);
        delete Last;
    }
}

void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* C : FComponents) C->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Components of one owner already hear of each other through the owner.
    if (!FOwner || AComponent->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) ==
            FFreeNotifies.end()) {
            FFreeNotifies.push_back(AComponent);
            // The call back adds the reverse link. When it calls here again, the find already sees
            // the entry, which ends the recursion after one round trip.
            AComponent->FreeNotification(this);
        }
    }
    // The flag is set even when both components share an owner and no link is stored.
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    auto It = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
    if (It != FFreeNotifies.end()) FFreeNotifies.erase(It);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A component being removed loses its links in both directions before the children are told.
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // A handler may free components; walk down and re-clamp the index each turn.
    for (size_t I = FComponents.size(); I-- > 0;) {
        if (I >= FComponents.size()) {
            if (FComponents.empty()) break;
            I = FComponents.size() - 1;
        }
        FComponents[I]->Notification(AComponent, Operation);
    }
}

String TComponent::GetNamePath() const { return FName; }

void TComponent::GetChildren(const TGetChildProc& Proc, TComponent*) {
    // A sub-component (a timer a component made for itself) is made again by its owner's
    // constructor: it is not part of the form file.
    for (TComponent* C : FComponents)
        if (!C->HasParent() && !C->FSubComponent) Proc(C);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    if (Value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    if (SetChildren)
        for (TComponent* C : FComponents) C->SetDesigning(Value);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::SetLoadingState(bool Loading) {
    // Loading sets csLoading and csReading; turning it off clears only csReading, and csLoading
    // stays until Loaded.
    if (Loading)
        FComponentState += TComponentState{csLoading, csReading};
    else
        FComponentState.Exclude(csReading);
}

void TComponent::SetWritingState(bool Writing) {
    if (Writing)
        FComponentState.Include(csWriting);
    else
        FComponentState.Exclude(csWriting);
}
