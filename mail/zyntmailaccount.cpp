/*
 * Keeps mail accounts as items of a collection owned by a holder component, and registers their
 * published properties for streaming. Each account finds its holder through its collection's owner
 * and decides when it is made whether it starts as the default. It also carries a shared token
 * that TZYNAccountLink watches, so a link reads as null once its account is destroyed. SetDefault
 * keeps at most one default by first clearing the flag on every account of the collection.
 */
#include "mail/zyntmailaccount.h"

#include "platform/classes/published.h"

// The declared defaults match the field initializers in the header, except Default: the field
// starts False and the constructor decides.
ZYN_PROPERTIES(TZYNMailAccount, TPersistent) {
    using A = TZYNMailAccount;
    P.Add("ProgressStep", &A::GetProgressStep, &A::SetProgressStep);
    P.Add("Pop3Server", &A::GetPop3Server, &A::SetPop3Server);
    P.Add("SMTPServer", &A::GetSMTPServer, &A::SetSMTPServer);
    P.Add("Fullname", &A::GetFullname, &A::SetFullname);
    P.Add("Organization", &A::GetOrganization, &A::SetOrganization);
    P.Add("Username", &A::GetUsername, &A::SetUsername);
    P.Add("Password", &A::GetPassword, &A::SetPassword);
    P.Add("Pop3Port", &A::GetPop3Port, &A::SetPop3Port).Default(110);
    P.Add("SMTPPort", &A::GetSMTPPort, &A::SetSMTPPort).Default(25);
    P.Add("TimeOut", &A::GetTimeOut, &A::SetTimeOut).Default(60);
    P.Add("FromMail", &A::GetFromMail, &A::SetFromMail);
    P.Add("ReplyMail", &A::GetReplyMail, &A::SetReplyMail);
    P.Add("AccountName", &A::GetAccountName, &A::SetAccountName);
    P.Add("Include", &A::GetInclude, &A::SetInclude).Default(true);
    P.Add("Default", &A::GetDefault, &A::SetDefault).Default(true);
    P.Add("HeaderOnly", &A::GetHeaderOnly, &A::SetHeaderOnly).Default(false);
    P.Add("DeleteOffServer", &A::GetDeleteOffServer, &A::SetDeleteOffServer).Default(false);
}

TZYNMailAccount::TZYNMailAccount(TCollection* Collection) : TCollectionItem(Collection) {
    // The holder is the collection's owner; when that owner is not a TZYNAccountHolder, FHolder
    // stays null and the loading test below is false.
    FHolder = Collection ? dynamic_cast<TZYNAccountHolder*>(
                               static_cast<TZYNMailCollection*>(Collection)->GetIntOwner())
                         : nullptr;
    // The first account is the default. An account read from a form file starts from the
    // property's declared default (True), because the file leaves that value out: only the
    // accounts written as False are not the default.
    const bool Reading = FHolder && FHolder->GetComponentState().Contains(csLoading);
    FDefault = Reading || !Collection || Collection->GetCount() <= 1;
}

TZYNMailAccount::~TZYNMailAccount() {
    // Links see the account gone before any of its fields is.
    FAlive.reset();
}

// A null account leaves FAlive empty, which reads as expired, so Get returns nullptr.
TZYNAccountLink::TZYNAccountLink(TZYNMailAccount* Account)
    : FAccount(Account), FAlive(Account ? Account->FAlive : nullptr) {}

String TZYNMailAccount::GetDisplayName() const {
    // An unnamed account shows the collection item's own display name.
    return FAccountName.empty() ? TCollectionItem::GetDisplayName() : FAccountName;
}

void TZYNMailAccount::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNMailAccount*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // FHolder and FAlive are not copied, so links taken to this account keep watching this
    // account, not Source.
    FInclude = Other->FInclude;
    FTimeOut = Other->FTimeOut;
    FFullname = Other->FFullname;
    FAccountName = Other->FAccountName;
    FOrganization = Other->FOrganization;
    FUsername = Other->FUsername;
    FPassword = Other->FPassword;
    FPop3Port = Other->FPop3Port;
    FPop3Server = Other->FPop3Server;
    FSMTPPort = Other->FSMTPPort;
    FReplyMail = Other->FReplyMail;
    FFromMail = Other->FFromMail;
    FSMTPServer = Other->FSMTPServer;
    FDeleteOffServer = Other->FDeleteOffServer;
    FHeaderOnly = Other->FHeaderOnly;
}

void TZYNMailAccount::SetDefault(bool Value) {
    // The loop clears this account too, and the last line then sets it; setting False touches no
    // other account, so a collection can end up with no default.
    if (Value && GetCollection()) {
        TCollection* Accounts = GetCollection();
        for (Integer I = 0; I < Accounts->GetCount(); ++I)
            static_cast<TZYNMailAccount*>(Accounts->GetItem(I))->FDefault = false;
    }
    FDefault = Value;
}

TZYNMailAccounts::TZYNMailAccounts(TZYNAccountHolder* AOwner)
    : TZYNMailCollection(AOwner, TCollection::ItemClass<TZYNMailAccount>()) {}

ZYN_PROPERTIES(TZYNAccountHolder, TZYNMailsComponent) {
    P.Add("Accounts", &TZYNAccountHolder::GetAccounts);
}

TZYNAccountHolder::TZYNAccountHolder(TComponent* AOwner)
    : TZYNMailsComponent(AOwner), FAccounts(std::make_unique<TZYNMailAccounts>(this)) {}

TZYNAccountHolder::~TZYNAccountHolder() = default;
