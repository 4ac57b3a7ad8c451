// Mail and faxes through the system's mail client: TZYNMapiMail logs on, sends every message of
// its collection (recipients resolved by the client, attachments, a receipt request, the
// client's send dialog, or a fax number) and logs off; TZYNQuickMail sends one text to one
// address without a session of its own.
//
// The mail library is bound on first use, once per process; where it (or any of its entry
// points) is missing, or mail is not configured, the components report that MAPI is not
// available.
#pragma once

#include <functional>
#include <memory>

#include "mail/zynmailclass.h"
#include "platform/classes/stringlist.h"
#include "platform/win32/mapi.h"

ZYN_EXCEPTION(TZYNExceptdllerror, Exception);
ZYN_EXCEPTION(TZYNExceptAttachmentError, Exception);
ZYN_EXCEPTION(TZYNExceptunavailable, Exception);

// Chooses between mail and fax; both TZYNMapiMessage and TZYNQuickMail start at ccMail, so a fax
// has to be asked for explicitly.
ZYN_ENUM(TZYNFaxorMail, ccMail, ccFax);

// Forward declarations, because the callback types below and TZYNMapiMessage::GetMapiComponent
// name both classes before they are defined.
class TZYNMapiMessage;
class TZYNMapiMail;

using TZYNOnSendError =
    std::function<void(TObject* Sender, Integer ErrorNo, TZYNMapiMessage* Mail)>;
using TZYNMapiSend = std::function<void(TObject* Sender, TZYNMapiMessage* Mail)>;
using TZYNMapiConnect = std::function<void(TObject* Sender, Integer ErrorNo)>;

// Whether the mail library is bound (binding it on the first call).
bool ZYNMapiAvailable();
// Binds the library again from scratch, as loading the package does: after the system's mail
// configuration changed.
void ZYNRebindMapi();

// One attachment, known only by its file name; the TCollectionItem constructor puts the new item
// into Collection, which then owns and deletes it.
class TZYNMapiAttachment : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNMapiAttachment(TCollection* Collection) : TCollectionItem(Collection) {}
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

    const String& GetFilename() const { return FFilename; }
    void SetFilename(const String& Value) { FFilename = Value; }

private:
    String FFilename;
};

// Attachment list of a message. GetAttachment casts each item with static_cast, so the collection
// must hold nothing but TZYNMapiAttachment items. SetAttachment goes through SetItem, which in
// TCollection assigns Value onto the item already at Index instead of storing the pointer.
class TZYNMapiAttachments : public TZYNMailCollection {
public:
    explicit TZYNMapiAttachments(TPersistent* AOwner);
    TZYNMapiAttachment* Add(const String& FileName);
    bool Delete(Integer Index) { return DeleteItem(Index); }
    TZYNMapiAttachment* GetAttachment(Integer Index) const {
        return static_cast<TZYNMapiAttachment*>(GetItem(Index));
    }
    void SetAttachment(Integer Index, TZYNMapiAttachment* Value) { SetItem(Index, Value); }
};

// One outgoing message. It owns its text, recipient lists and attachments through unique_ptr, and
// each setter for them passes the argument to Assign on the owned object, so the caller's pointer
// is never kept and stays the caller's to free.
class TZYNMapiMessage : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNMapiMessage(TCollection* Collection);
    ~TZYNMapiMessage() override;
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

    TStrings* GetMessage() const { return FMessage.get(); }
    void SetMessage(TStrings* Value) { FMessage->Assign(Value); }
    TZYNFaxorMail GetSendMethod() const { return FSendMethod; }
    void SetSendMethod(TZYNFaxorMail Value) { FSendMethod = Value; }
    const String& GetFaxNumber() const { return FFaxNumber; }
    void SetFaxNumber(const String& Value) { FFaxNumber = Value; }
    const String& GetFaxTo() const { return FFaxTo; }
    void SetFaxTo(const String& Value) { FFaxTo = Value; }
    TZYNMapiAttachments* GetAttachments() const { return FAttachments.get(); }
    void SetAttachments(TZYNMapiAttachments* Value) { FAttachments->Assign(Value); }
    const String& GetSubject() const { return FSubject; }
    void SetSubject(const String& Value) { FSubject = Value; }
    TStrings* GetRecipientsTo() const { return FRecipientsTo.get(); }
    void SetRecipientsTo(TStrings* Value) { FRecipientsTo->Assign(Value); }
    TStrings* GetRecipientsCC() const { return FRecipientsCC.get(); }
    void SetRecipientsCC(TStrings* Value) { FRecipientsCC->Assign(Value); }
    TStrings* GetRecipientsBC() const { return FRecipientsBC.get(); }
    void SetRecipientsBC(TStrings* Value) { FRecipientsBC->Assign(Value); }
    bool GetReceipt() const { return FReceipt; }
    void SetReceipt(bool Value) { FReceipt = Value; }
    bool GetDialog() const { return FDialog; }
    void SetDialog(bool Value) { FDialog = Value; }

    // FSent has a public setter besides the getter; GetMapiComponent has none here, and its field
    // starts as nullptr.
    bool GetSent() const { return FSent; }
    void SetSent(bool Value) { FSent = Value; }
    TZYNMapiMail* GetMapiComponent() const { return FMapiComponent; }

private:
    std::unique_ptr<TStringList> FMessage;
    // Mail unless set to ccFax; FFaxNumber and FFaxTo are held apart from the three recipient
    // lists.
    TZYNFaxorMail FSendMethod = ccMail;
    String FFaxNumber;
    String FFaxTo;
    std::unique_ptr<TZYNMapiAttachments> FAttachments;
    String FSubject;
    std::unique_ptr<TStringList> FRecipientsTo;
    std::unique_ptr<TStringList> FRecipientsCC;
    std::unique_ptr<TStringList> FRecipientsBC;
    bool FReceipt = false;
    bool FDialog = false;
    bool FSent = false;
    // Plain pointer to the sending component; the message does not own it.
    TZYNMapiMail* FMapiComponent = nullptr;
};

// Messages of one TZYNMapiMail. Add downcasts what TCollection::Add returns, and that comes from
// the item factory given at construction, so the factory must make TZYNMapiMessage objects.
class TZYNMapiMessages : public TZYNMailCollection {
public:
    explicit TZYNMapiMessages(TPersistent* AOwner);
    TZYNMapiMessage* Add() { return static_cast<TZYNMapiMessage*>(TCollection::Add()); }
    // Fires the component's OnDeleteMail (Sender: this collection), then frees the item.
    bool Delete(Integer Index);
    TZYNMapiMessage* GetMessage(Integer Index) const {
        return static_cast<TZYNMapiMessage*>(GetItem(Index));
    }
    void SetMessage(Integer Index, TZYNMapiMessage* Value) { SetItem(Index, Value); }
};

// A resolved recipient of a message.
struct TZYNMapiRecipient {
    // Defaults to MAPI_TO; MAPI_CC and MAPI_BCC are the other recipient classes of Simple MAPI.
    ULONG RecipClass = MAPI_TO;
    String Name;
    String Address;
};

// Session component: owns its message collection and signature lines, and keeps the session
// handle, dialog parent and logon flags that the getters below read back.
class TZYNMapiMail : public TZYNMailsComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNMapiMail(TComponent* AOwner);
    ~TZYNMapiMail() override;

    // The getter asks ZYNMapiAvailable, so reading the property may bind the mail library; the
    // setter discards its argument, so the value comes from the library and never from a stored
    // setting.
    bool GetMapiInstalled() const { return ZYNMapiAvailable(); }
    void SetMapiInstalled(bool) {}
    bool GetNewSession() const { return FNewSession; }
    void SetNewSession(bool Value) { FNewSession = Value; }
    TZYNMapiMessages* GetMessages() const { return FMessages.get(); }
    void SetMessages(TZYNMapiMessages* Value) { FMessages->Assign(Value); }
    const String& GetPassword() const { return FPassword; }
    void SetPassword(const String& Value) { FPassword = Value; }
    const String& GetProfile() const { return FProfile; }
    void SetProfile(const String& Value) { FProfile = Value; }
    bool GetDefaultProfile() const { return FDefaultProfile; }
    void SetDefaultProfile(bool Value) { FDefaultProfile = Value; }
    TStrings* GetSignature() const { return FSignature.get(); }
    void SetSignature(TStrings* Value) { FSignature->Assign(Value); }
    bool GetDeleteAfterSend() const { return FDeleteAfterSend; }
    void SetDeleteAfterSend(bool Value) { FDeleteAfterSend = Value; }

// Generates one getter and one setter per event. For example, ZYN_MAPI_EVENT(TNotifyEvent,
// BeforeLogon) gives GetBeforeLogon and SetBeforeLogon over FBeforeLogon, with the setter moving
// its by-value std::function into the field; the macro is undefined right after its last use.
#define ZYN_MAPI_EVENT(Type, Name)  \
    Type Get##Name() const {        \
        return F##Name;             \
    }                               \
    void Set##Name(Type Value) {    \
        F##Name = std::move(Value); \
    }
    ZYN_MAPI_EVENT(TNotifyEvent, BeforeLogon)
    ZYN_MAPI_EVENT(TNotifyEvent, BeforeSendAll)
    ZYN_MAPI_EVENT(TNotifyEvent, AfterSendAll)
    ZYN_MAPI_EVENT(TNotifyEvent, BeforeLogoff)
    ZYN_MAPI_EVENT(TNotifyEvent, AfterExecute)
    ZYN_MAPI_EVENT(TZYNOnSendError, OnSendError)
    ZYN_MAPI_EVENT(TNotifyEvent, OnLogonSuccess)
    ZYN_MAPI_EVENT(TZYNMapiConnect, OnLogonFailure)
    ZYN_MAPI_EVENT(TNotifyEvent, OnLogoffSuccess)
    ZYN_MAPI_EVENT(TNotifyEvent, OnMapiNotAvailable)
    ZYN_MAPI_EVENT(TZYNMapiConnect, OnLogoffFailure)
    ZYN_MAPI_EVENT(TZYNMapiSend, BeforeSendMail)
    ZYN_MAPI_EVENT(TZYNMapiSend, AfterSendMail)
    ZYN_MAPI_EVENT(TZYNMapiSend, OnDeleteMail)
#undef ZYN_MAPI_EVENT

    // The session (0: none), the window the client's dialogs belong to, the logon flags.
    LHANDLE GetSessionHandle() const {
        return FSessionHandle;
    }
    ULONG_PTR GetUIParam() const {
        return FUIParam;
    }
    FLAGS GetLogonFlags() const {
        return FLogonFlags;
    }

    // CheckMAPI is virtual, so a derived component can replace it.
    bool Execute() override;
    virtual void CheckMAPI();
    Integer Logon();
    Integer Logoff();
    Integer SendMapi();
    // The recipient descriptors of a message: To, then CC, then BC lines, blank lines left out.
    std::vector<TZYNMapiRecipient> TheRecipients(TZYNMapiMessage* Message);

private:
    Integer SendOne(TZYNMapiMessage* Message);
    void DeleteSent();
    bool Quiet() const;

    // FNewSession starts false, while FDefaultProfile and FDeleteAfterSend start true.
    bool FNewSession = false;
    std::unique_ptr<TZYNMapiMessages> FMessages;
    String FPassword;
    String FProfile;
    bool FDefaultProfile = true;
    std::unique_ptr<TStringList> FSignature;
    bool FDeleteAfterSend = true;
    // FUIParam and FLogonFlags also start at zero, and like the handle they have getters only.
    LHANDLE FSessionHandle = 0;
    ULONG_PTR FUIParam = 0;
    FLAGS FLogonFlags = 0;
    TNotifyEvent FBeforeLogon, FBeforeSendAll, FAfterSendAll, FBeforeLogoff, FAfterExecute;
    TZYNOnSendError FOnSendError;
    TNotifyEvent FOnLogonSuccess;
    TZYNMapiConnect FOnLogonFailure;
    TNotifyEvent FOnLogoffSuccess, FOnMapiNotAvailable;
    TZYNMapiConnect FOnLogoffFailure;
    TZYNMapiSend FBeforeSendMail, FAfterSendMail, FOnDeleteMail;
};

// Sends one text to one address or fax number; like the message class, it copies its text in
// through Assign rather than storing the given TStrings pointer.
class TZYNQuickMail : public TZYNMailsComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNQuickMail(TComponent* AOwner);

    const String& GetToEmailorFaxAddress() const { return FToEmailorFaxAddress; }
    void SetToEmailorFaxAddress(const String& Value) { FToEmailorFaxAddress = Value; }
    const String& GetToName() const { return FToName; }
    void SetToName(const String& Value) { FToName = Value; }
    TStrings* GetTextToSend() const { return FTextToSend.get(); }
    void SetTextToSend(TStrings* Value) { FTextToSend->Assign(Value); }
    const String& GetSubject() const { return FSubject; }
    void SetSubject(const String& Value) { FSubject = Value; }
    TZYNFaxorMail GetMailorFax() const { return FMailorFax; }
    void SetMailorFax(TZYNFaxorMail Value) { FMailorFax = Value; }
    const String& GetErrorNo() const { return FErrorNo; }
    void SetErrorNo(const String& Value) { FErrorNo = Value; }
    TNotifyEvent GetBeforeSend() const { return FBeforeSend; }
    // BeforeSend and OnError are plain TNotifyEvent handlers, empty until assigned; the setters
    // move the std::function in.
    void SetBeforeSend(TNotifyEvent Value) { FBeforeSend = std::move(Value); }
    TNotifyEvent GetOnError() const { return FOnError; }
    void SetOnError(TNotifyEvent Value) { FOnError = std::move(Value); }

    // True when the client took the message.
    bool Execute() override;

private:
    String FToEmailorFaxAddress;
    String FToName;
    std::unique_ptr<TStringList> FTextToSend;
    String FSubject;
    TZYNFaxorMail FMailorFax = ccMail;
    // The error number is kept as text, starting as "0", and has a public setter of its own.
    String FErrorNo = "0";
    TNotifyEvent FBeforeSend;
    TNotifyEvent FOnError;
};
