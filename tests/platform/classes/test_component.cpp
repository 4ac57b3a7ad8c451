/*
 * Tests TComponent ownership and removal notices with components that write every destruction and
 * every removal they hear into a shared log. The tests cover the order in which an owner destroys
 * what it owns, FreeNotification links between components with different owners, case-insensitive
 * unique names, design state, and Assign errors. TKeeper frees its own string in its destructor
 * and TWatcher reads that string when it hears the keeper go, so the expected "saved" values show
 * the notice arrives before the keeper's destructor body runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/component.h"

namespace {

// Records what it is told and when it dies.
class TProbe : public TComponent {
public:
    // The log must outlive every probe, because each destructor writes into it.
    TProbe(TComponent* AOwner, std::vector<std::string>* Log, const char* Name)
        : TComponent(AOwner), FLog(Log) {
        SetName(Name);
    }
    ~TProbe() override { FLog->push_back("destroy " + GetName()); }
    // Keeps the base handling first, then logs every opRemove it hears and clears Link when the
    // removed component is the one it points at.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) {
            FLog->push_back(GetName() + " hears " + AComponent->GetName() + " go");
            if (AComponent == Link) Link = nullptr;
        }
    }
    TComponent* Link = nullptr;

private:
    std::vector<std::string>* FLog;
};

}  // namespace

TEST(TComponentTest, OwnerDestroysOwnedComponentsLastFirst) {
    std::vector<std::string> Log;
    auto* Owner = new TProbe(nullptr, &Log, "Owner");
    auto* A = new TProbe(Owner, &Log, "A");
    auto* B = new TProbe(Owner, &Log, "B");
    new TProbe(Owner, &Log, "C");
    A->Link = B;
    // Asks B to tell A when B goes, which is what makes B's removal announced in the expected log.
    B->FreeNotification(A);
    ASSERT_EQ(Owner->GetComponentCount(), 3);
    delete Owner;
    // C goes first, unannounced; B was asked about, so the owner tells everything it owns
    // (B included) before B goes.
    std::vector<std::string> Expected = {"destroy Owner", "destroy C",  "B hears B go",
                                         "A hears B go",  "destroy B", "destroy A"};
    EXPECT_EQ(Log, Expected);
}

TEST(TComponentTest, FreeNotificationClearsReferencesAcrossOwners) {
    std::vector<std::string> Log;
    TProbe FormA(nullptr, &Log, "FormA");
    TProbe FormB(nullptr, &Log, "FormB");
    auto* Watcher = new TProbe(&FormA, &Log, "Watcher");
    auto* Target = new TProbe(&FormB, &Log, "Target");
    Watcher->Link = Target;
    Target->FreeNotification(Watcher);
    // Target and Watcher have different owners, yet deleting Target still reaches Watcher through
    // the free-notification link and clears Link.
    delete Target;
    EXPECT_EQ(Watcher->Link, nullptr);
    // Once told, the watcher is no longer on any list: destroying it later touches nothing.
    delete Watcher;
    EXPECT_TRUE(Target != nullptr);
}

TEST(TComponentTest, NamesAreIdentifiersAndUniquePerOwner) {
    TComponent Owner(nullptr);
    auto* A = new TComponent(&Owner);
    A->SetName("Store1");
    auto* B = new TComponent(&Owner);
    // FindComponent matches names without regard to case.
    EXPECT_EQ(Owner.FindComponent("STORE1"), A);
    try {
        // The duplicate check ignores case as well, and the message quotes the name as it was
        // passed.
        B->SetName("store1");
        FAIL() << "duplicate name accepted";
    } catch (const EComponentError& E) {
        EXPECT_STREQ(E.what(), "A component named store1 already exists");
    }
    try {
        // A name must be an identifier, so a leading digit is rejected.
        B->SetName("1abc");
        FAIL() << "invalid name accepted";
    } catch (const EComponentError& E) {
        EXPECT_STREQ(E.what(), "'1abc' is not a valid component name");
    }
    B->SetName("Store2");
    EXPECT_EQ(B->GetComponentIndex(), 1);
    // Moving B to the front changes its place in the owner's list of components.
    B->SetComponentIndex(0);
    EXPECT_EQ(Owner.GetComponent(0), B);
    EXPECT_THROW(Owner.GetComponent(5), EListError);
}

TEST(TComponentTest, DesignStateReachesOwnedComponents) {
    TComponent Owner(nullptr);
    // Components created after the owner is set to designing take on csDesigning.
    Owner.SetDesigning(true);
    auto* Child = new TComponent(&Owner);
    EXPECT_TRUE(Child->GetComponentState().Contains(csDesigning));
}

TEST(TPersistentTest, AssignBetweenUnrelatedClassesRaises) {
    TComponent A(nullptr), B(nullptr);
    try {
        // Plain TComponent has nothing to copy, so even two objects of the same class raise, and
        // the message names both classes.
        A.Assign(&B);
        FAIL();
    } catch (const EConvertError& E) {
        EXPECT_STREQ(E.what(), "Cannot assign a TComponent to a TComponent");
    }
    EXPECT_THROW(A.Assign(nullptr), EConvertError);
}

namespace {

// A component with state of its own, which a receiver reads when it hears the component goes.
class TKeeper : public TComponent {
public:
    // The value lives on the heap and the destructor frees it, so reading it after the destructor
    // body would touch freed memory.
    explicit TKeeper(TComponent* AOwner) : TComponent(AOwner), FValues(new String("saved")) {}
    ~TKeeper() override {
        delete FValues;
        FValues = nullptr;
    }
    const String& GetValue() const { return *FValues; }

private:
    String* FValues;
};

// Saves into the keeper it watches when that keeper is removed, as managers do with their
// linked store.
class TWatcher : public TComponent {
public:
    using TComponent::TComponent;
    // Called again for each new keeper; each call registers this watcher to hear that keeper's
    // removal.
    void Watch(TKeeper* Keeper) {
        FKeeper = Keeper;
        Keeper->FreeNotification(this);
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FKeeper) {
            // This read is only valid while the keeper's destructor body has not run yet.
            Seen.push_back(FKeeper->GetValue());
            FKeeper = nullptr;
        }
    }
    std::vector<String> Seen;

private:
    TKeeper* FKeeper = nullptr;
};

}  // namespace

TEST(TComponentTest, RemovalIsAnnouncedWhileTheComponentIsWhole) {
    TComponent Other(nullptr);
    auto* Watcher = new TWatcher(&Other);

    // Deleted directly, with an owner of its own.
    {
        TComponent Form(nullptr);
        auto* Keeper = new TKeeper(&Form);
        Watcher->Watch(Keeper);
        delete Keeper;
        // Deleting an owned component directly also takes it out of its owner's list.
        EXPECT_EQ(Form.GetComponentCount(), 0);
    }
    // Destroyed by its owner.
    {
        auto* Form = new TComponent(nullptr);
        Watcher->Watch(new TKeeper(Form));
        delete Form;
    }
    // Held by a smart pointer, without an owner.
    {
        auto Keeper = std::make_unique<TKeeper>(nullptr);
        Watcher->Watch(Keeper.get());
    }
    // In automatic storage.
    {
        TStackComponent<TKeeper> Keeper(nullptr);
        Watcher->Watch(&Keeper);
    }
    // Each of the four ways of ending a keeper must deliver the notice while its value is still
    // readable.
    EXPECT_EQ(Watcher->Seen, (std::vector<String>{"saved", "saved", "saved", "saved"}));
}

TEST(TComponentTest, SiblingsHearOfARemovalThroughTheOwnerWhileItIsWhole) {
    TComponent Form(nullptr);
    auto* Keeper = new TKeeper(&Form);
    struct TSibling : TComponent {
        using TComponent::TComponent;
        TKeeper* Watched = nullptr;
        String Seen;
        void Notification(TComponent* AComponent, TOperation Operation) override {
            TComponent::Notification(AComponent, Operation);
            if (Operation == opRemove && AComponent == Watched) Seen = Watched->GetValue();
        }
    };
    // The sibling never calls FreeNotification; it hears the keeper go only because Form tells
    // every component it owns.
    auto* Sibling = new TSibling(&Form);
    Sibling->Watched = Keeper;
    delete Keeper;
    EXPECT_EQ(Sibling->Seen, "saved");
}
