// The account store: a component that keeps the list of mail accounts (servers, ports, user,
// sender identity, time-out and retrieval options) that the mail sessions take their
// connection data from.
#pragma once

#include <memory>

#include "mail/zynmailclass.h"

class TZYNAccountHolder;
class TZYNMailAccount;

// A reference to an account that reads as nullptr once the account is freed, on its own or with
// its holder. Messages and sessions keep the account they came from or work with for longer
// than anything guarantees the account lives, so they hold it through this link.
class TZYNAccountLink {
public:
    TZYNAccountLink() = default;
    TZYNAccountLink(TZYNMailAccount* Account);  // NOLINT: a link is made from an account
    TZYNMailAccount* Get() const { return FAlive.expired() ? nullptr : FAccount; }
    TZYNMailAccount* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    TZYNMailAccount* FAccount = nullptr;
    std::weak_ptr<void> FAlive;
};

class TZYNMailAccount : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNMailAccount(TCollection* Collection);
    ~TZYNMailAccount() override;

    String GetDisplayName() const override;
    // Copies everything but Default and ProgressStep from another account.
    void Assign(TPersistent* Source) override;
    TZYNAccountHolder* GetHolder() const { return FHolder; }

    // Percentage step between progress events; values outside 1..100 become 1.
    Integer GetProgressStep() const { return FProgressStep; }
    void SetProgressStep(Integer Value) { FProgressStep = Value < 1 || Value > 100 ? 1 : Value; }
    const String& GetPop3Server() const { return FPop3Server; }
    void SetPop3Server(const String& Value) { FPop3Server = Value; }
    const String& GetSMTPServer() const { return FSMTPServer; }
    void SetSMTPServer(const String& Value) { FSMTPServer = Value; }
    const String& GetFullname() const { return FFullname; }
    void SetFullname(const String& Value) { FFullname = Value; }
    const String& GetOrganization() const { return FOrganization; }
    void SetOrganization(const String& Value) { FOrganization = Value; }
    const String& GetUsername() const { return FUsername; }
    void SetUsername(const String& Value) { FUsername = Value; }
    const String& GetPassword() const { return FPassword; }
    void SetPassword(const String& Value) { FPassword = Value; }
    Integer GetPop3Port() const { return FPop3Port; }
    void SetPop3Port(Integer Value) { FPop3Port = Value; }
    Integer GetSMTPPort() const { return FSMTPPort; }
    void SetSMTPPort(Integer Value) { FSMTPPort = Value; }
    // Socket time-out in tenths of a second; 0 or below becomes 1.
    Integer GetTimeOut() const { return FTimeOut; }
    void SetTimeOut(Integer Value) { FTimeOut = Value <= 0 ? 1 : Value; }
    const String& GetFromMail() const { return FFromMail; }
    void SetFromMail(const String& Value) { FFromMail = Value; }
    const String& GetReplyMail() const { return FReplyMail; }
    void SetReplyMail(const String& Value) { FReplyMail = Value; }
    const String& GetAccountName() const { return FAccountName; }
    void SetAccountName(const String& Value) { FAccountName = Value; }
    bool GetInclude() const { return FInclude; }
    void SetInclude(bool Value) { FInclude = Value; }
    // The account used for sending. Setting True clears it on every other account of the
    // holder, so at most one is the default.
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    bool GetHeaderOnly() const { return FHeaderOnly; }
    void SetHeaderOnly(bool Value) { FHeaderOnly = Value; }
    bool GetDeleteOffServer() const { return FDeleteOffServer; }
    void SetDeleteOffServer(bool Value) { FDeleteOffServer = Value; }

private:
    friend class TZYNAccountLink;
    TZYNAccountHolder* FHolder = nullptr;
    // Lives exactly as long as the account; links watch it.
    std::shared_ptr<void> FAlive = std::make_shared<char>();
    Integer FProgressStep = 0;
    String FPop3Server;
    String FSMTPServer;
    String FFullname;
    String FOrganization;
    String FUsername;
    String FPassword;
    Integer FPop3Port = 110;
    Integer FSMTPPort = 25;
    Integer FTimeOut = 60;
    String FFromMail;
    String FReplyMail;
    String FAccountName;
    bool FInclude = true;
    bool FDefault = false;
    bool FHeaderOnly = false;
    bool FDeleteOffServer = false;
};

class TZYNMailAccounts : public TZYNMailCollection {
public:
    explicit TZYNMailAccounts(TZYNAccountHolder* AOwner);

    TZYNMailAccount* Add() { return static_cast<TZYNMailAccount*>(TCollection::Add()); }
    bool Delete(Integer Index) { return DeleteItem(Index); }
    TZYNMailAccount* GetZYNMailAccount(Integer Index) const {
        return static_cast<TZYNMailAccount*>(GetItem(Index));
    }
    void SetZYNMailAccount(Integer Index, TZYNMailAccount* Value) { SetItem(Index, Value); }
};

class TZYNAccountHolder : public TZYNMailsComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNAccountHolder(TComponent* AOwner);
    ~TZYNAccountHolder() override;

    TZYNMailAccounts* GetAccounts() const { return FAccounts.get(); }
    // Copies Value's accounts; the holder keeps its own collection.
    void SetAccounts(TZYNMailAccounts* Value) { FAccounts->Assign(Value); }

private:
    std::unique_ptr<TZYNMailAccounts> FAccounts;
};
