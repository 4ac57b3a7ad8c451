// TComponent: owned components with names, state and free notification.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/rtl/tset.h"

enum TComponentStateItem {
    csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups,
    csFreeNotification, csInline, csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

class TComponent;
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
public:
    // Inserts the new component into AOwner's Components, which destroys it with itself.
    explicit TComponent(TComponent* AOwner);
    // Destroys the owned components last-first and leaves the owner. The removal was
    // announced before (BeforeDestruction); a component that was not deleted but went out of
    // scope announces it here, when its derived parts are already gone (see TStackComponent).
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const override { return FOwner; }
    Integer GetComponentCount() const { return static_cast<Integer>(FComponents.size()); }
    TComponent* GetComponent(Integer Index) const;
    Integer GetComponentIndex() const;
    void SetComponentIndex(Integer Value);

    const String& GetName() const { return FName; }
    // Checks that the name is an identifier and unique among the owner's components.
    virtual void SetName(const String& NewName);
    Integer GetTag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    TComponentState GetComponentState() const { return FComponentState; }

    // The owned component with this name (compared case-insensitively), or nullptr.
    TComponent* FindComponent(const String& AName) const;
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();
    // Marks this component and all it owns as being destroyed.
    void Destroying();
    // Marks the component destroying and tells every component that asked for free
    // notification, and the owner (with its other components), that it goes: delete runs it
    // while the component is still whole. Runs once.
    void BeforeDestruction() override;

    // Asks to be told (Notification with opRemove) when AComponent is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    String GetNamePath() const override;

    // Form-file streaming hooks.
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
    virtual TComponent* GetChildOwner() { return this; }
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent*) {}

    // A sub-component is part of its owner, which creates it itself: form files do not hold it.
    void SetSubComponent(bool Value) { FSubComponent = Value; }
    bool IsSubComponent() const { return FSubComponent; }

    // Puts the component (and, as a rule, what it owns) into or out of design state.
    void SetDesigning(bool Value, bool SetChildren = true);

    // Called after the whole form file was read; clears csLoading.
    virtual void Loaded();
    // Called when AComponent was inserted into or is being removed from the owner, or when a
    // component this one asked free notification of is being destroyed.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    // The state changes the form-file reader and writer make.
    void SetLoadingState(bool Loading);
    void SetWritingState(bool Writing);

    ZYN_PUBLISHED

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
    void RemoveNotification(TComponent* AComponent);
    void IndexName(TComponent* AComponent);
    void UnindexName(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    String FName;
    Integer FTag = 0;
    TComponentState FComponentState;
    std::vector<TComponent*> FComponents;
    // The named owned components by upper-case name, so that finding one (which every
    // insertion and rename does) does not walk the list.
    std::unordered_map<String, TComponent*> FNameIndex;
    std::vector<TComponent*> FFreeNotifies;
    bool FRemovalAnnounced = false;
    bool FSubComponent = false;
};

// A component in automatic storage that announces its removal while it is still whole, as a
// deleted one does: TStackComponent<TZYNStoreData> Store(&Form);
template <class T>
class TStackComponent final : public T {
public:
    using T::T;
    ~TStackComponent() override { this->BeforeDestruction(); }
};

// True when Ident can serve as a component name: a letter or '_', then letters, digits, '_'.
bool IsValidIdent(const String& Ident);
