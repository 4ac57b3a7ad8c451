/*
 * Tests the mail-account collection and the holder that owns it: what new accounts start with, how
 * the setters clamp their values, and how the default flag moves between accounts. It also covers
 * what Assign copies, how Delete reports a bad index through the application's exception handler
 * instead of throwing, and how the accounts survive a round trip through the form-file text. Each
 * account points back to its holder, and the collection's owner is the holder.
 */
#include <gtest/gtest.h>

#include <memory>

#include "mail/zyntmailaccount.h"
#include "platform/classes/formfile.h"
#include "platform/vcl/application.h"

// Of two accounts added to a new holder, the first starts as the default and the second does not.
TEST(MailAccountTest, NewAccountsAndTheirClamps) {
    TZYNAccountHolder Holder(nullptr);
    EXPECT_EQ(Holder.GetAbout(), "(ZYN Mail Components)");
    // The holder itself has nothing to execute, so Execute answers false.
    EXPECT_FALSE(Holder.Execute());
    TZYNMailAccount* First = Holder.GetAccounts()->Add();
    TZYNMailAccount* Second = Holder.GetAccounts()->Add();
    EXPECT_EQ(First->GetHolder(), &Holder);
    EXPECT_EQ(Holder.GetAccounts()->GetIntOwner(), &Holder);
    EXPECT_TRUE(First->GetDefault());
    EXPECT_FALSE(Second->GetDefault());
    EXPECT_EQ(First->GetProgressStep(), 0);
    EXPECT_EQ(First->GetPop3Port(), 110);
    EXPECT_EQ(First->GetSMTPPort(), 25);
    EXPECT_EQ(First->GetTimeOut(), 60);
    EXPECT_TRUE(First->GetInclude());
    EXPECT_FALSE(First->GetHeaderOnly());
    EXPECT_FALSE(First->GetDeleteOffServer());

    // Each pair is the value set and the value read back: 0 and -5 are raised to 1, while 1 and
    // 300 are kept.
    const std::pair<Integer, Integer> TimeOuts[] = {{0, 1}, {-5, 1}, {1, 1}, {300, 300}};
    for (auto [Set, Stored] : TimeOuts) {
        First->SetTimeOut(Set);
        EXPECT_EQ(First->GetTimeOut(), Stored) << Set;
    }
    // A step outside 1 to 100 is stored as 1 rather than cut to the nearest bound, so 101 gives 1,
    // not 100.
    const std::pair<Integer, Integer> Steps[] = {{0, 1}, {-1, 1}, {101, 1}, {100, 100}, {5, 5}};
    for (auto [Set, Stored] : Steps) {
        First->SetProgressStep(Set);
        EXPECT_EQ(First->GetProgressStep(), Stored) << Set;
    }

    // Default moves; clearing it touches only the account itself.
    Second->SetDefault(true);
    EXPECT_FALSE(First->GetDefault());
    EXPECT_TRUE(Second->GetDefault());
    First->SetDefault(false);
    EXPECT_TRUE(Second->GetDefault());
    Second->SetDefault(false);
    EXPECT_FALSE(Second->GetDefault());
}

// Source is added first, so it is the default; the test checks that Target stays non-default after
// Assign and keeps its own step of 5.
TEST(MailAccountTest, AssignCopiesAllButDefaultAndProgressStep) {
    TZYNAccountHolder Holder(nullptr);
    TZYNMailAccount* Source = Holder.GetAccounts()->Add();
    TZYNMailAccount* Target = Holder.GetAccounts()->Add();
    Source->SetAccountName("Work");
    Source->SetPop3Server("pop.example.org");
    Source->SetSMTPServer("smtp.example.org");
    Source->SetUsername("ann");
    Source->SetPassword("secret");
    Source->SetPop3Port(1110);
    Source->SetSMTPPort(2525);
    Source->SetTimeOut(7);
    Source->SetFromMail("ann@example.org");
    Source->SetReplyMail("reply@example.org");
    Source->SetFullname("Ann");
    Source->SetOrganization("Org");
    Source->SetInclude(false);
    Source->SetHeaderOnly(true);
    Source->SetDeleteOffServer(true);
    Source->SetProgressStep(20);
    Target->SetProgressStep(5);

    Target->Assign(Source);
    EXPECT_FALSE(Target->GetDefault());
    EXPECT_EQ(Target->GetProgressStep(), 5);
    EXPECT_EQ(Target->GetDisplayName(), "Work");
    EXPECT_EQ(Target->GetPop3Server(), "pop.example.org");
    EXPECT_EQ(Target->GetSMTPServer(), "smtp.example.org");
    EXPECT_EQ(Target->GetUsername(), "ann");
    EXPECT_EQ(Target->GetPassword(), "secret");
    EXPECT_EQ(Target->GetPop3Port(), 1110);
    EXPECT_EQ(Target->GetSMTPPort(), 2525);
    EXPECT_EQ(Target->GetTimeOut(), 7);
    EXPECT_EQ(Target->GetFromMail(), "ann@example.org");
    EXPECT_EQ(Target->GetReplyMail(), "reply@example.org");
    EXPECT_EQ(Target->GetFullname(), "Ann");
    EXPECT_EQ(Target->GetOrganization(), "Org");
    EXPECT_FALSE(Target->GetInclude());
    EXPECT_TRUE(Target->GetHeaderOnly());
    EXPECT_TRUE(Target->GetDeleteOffServer());
    // With an empty account name, the display name falls back to the class name.
    Source->SetAccountName("");
    EXPECT_EQ(Source->GetDisplayName(), "TZYNMailAccount");
}

// With one account, both 1 and -1 are out of range; Delete returns false and passes the exception
// to Application's OnException handler instead of raising it.
TEST(MailAccountTest, DeleteReportsABadIndexToTheApplication) {
    TZYNAccountHolder Holder(nullptr);
    Holder.GetAccounts()->Add();
    std::vector<String> Reported;
    // The handler is installed before the bad calls and cleared at the end, so later tests do not
    // report into this test's local vector.
    Application->SetOnException(
        [&](TObject*, Exception* E) { Reported.push_back(E->GetMessage()); });
    EXPECT_FALSE(Holder.GetAccounts()->Delete(1));
    EXPECT_FALSE(Holder.GetAccounts()->Delete(-1));
    EXPECT_EQ(Reported.size(), 2u);
    EXPECT_TRUE(Holder.GetAccounts()->Delete(0));
    EXPECT_EQ(Holder.GetAccounts()->GetCount(), 0);
    // A valid delete reports nothing, so the count stays at the two bad calls.
    EXPECT_EQ(Reported.size(), 2u);
    Application->SetOnException(nullptr);
}

TEST(MailAccountTest, FormFileKeepsWhichAccountIsTheDefault) {
    // Registering the class lets TextToComponent create the holder from its class name in the
    // text.
    RegisterClass<TZYNAccountHolder>();
    TZYNAccountHolder Holder(nullptr);
    Holder.SetName("Accounts1");
    TZYNMailAccount* Home = Holder.GetAccounts()->Add();
    Home->SetAccountName("Home");
    TZYNMailAccount* Work = Holder.GetAccounts()->Add();
    Work->SetAccountName("Work");
    Work->SetDefault(true);
    Work->SetTimeOut(5);
    const String Text = ComponentToText(&Holder);
    // The About text is not streamed.
    EXPECT_EQ(Text.find("About"), String::npos);
    // The default flag is written for each account even when false, so Home's line is present;
    // reading it back keeps Work as the only default.
    EXPECT_NE(Text.find("Default = False"), String::npos);

    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TZYNAccountHolder*>(Copy.get());
    ASSERT_TRUE(Read);
    ASSERT_EQ(Read->GetAccounts()->GetCount(), 2);
    EXPECT_FALSE(Read->GetAccounts()->GetZYNMailAccount(0)->GetDefault());
    EXPECT_TRUE(Read->GetAccounts()->GetZYNMailAccount(1)->GetDefault());
    EXPECT_EQ(Read->GetAccounts()->GetZYNMailAccount(1)->GetTimeOut(), 5);
    // A new account's step 0 is written as it is and comes back through the setter's clamp.
    EXPECT_NE(Text.find("ProgressStep = 0"), String::npos);
    // A new account's step 0 is written as it is, and on reading it passes through the setter,
    // which turns it into 1.
    EXPECT_EQ(Read->GetAccounts()->GetZYNMailAccount(0)->GetProgressStep(), 1);

    // Copying the collection into another holder takes the accounts, not the holder.
    TZYNAccountHolder Other(nullptr);
    // SetAccounts copies the accounts into Other's own collection, and each copy reports Other as
    // its holder.
    Other.SetAccounts(Read->GetAccounts());
    EXPECT_EQ(Other.GetAccounts()->GetCount(), 2);
    EXPECT_EQ(Other.GetAccounts()->GetZYNMailAccount(1)->GetHolder(), &Other);
}
