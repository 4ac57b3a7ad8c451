/*
 * Binds Simple MAPI at run time and builds two components on it: a session component that logs on,
 * sends a collection of prepared messages and logs off, and a quick mail that sends one message
 * without a session. The binding loads the client library on the first availability check, or
 * again after ZYNRebindMapi, and keeps its entry points by name. Call looks a function up there,
 * so every MAPI call goes through the same availability test. TZYNMapiMail::Execute runs Logon,
 * SendMapi and Logoff in that order, and SendMapi turns each message into MAPI structures through
 * SendOne and TheRecipients.
 */
#include "mail/zyntmapimail.h"

#include <map>

#include "platform/classes/published.h"
#include "platform/classes/registry.h"
#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/application.h"
#include "platform/win32/libraries.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/win32/sysinfo.h"

// ---------------------------------------------------------------------------------------------
// The binding

namespace {

// The entry points the package looks up, in the order it looks them up.
const char* const EntryPoints[] = {"MAPIFindNext",   "MAPILogoff",        "MAPILogon",
                                   "MAPISendMail",   "MAPISendDocuments", "MAPIDetails",
                                   "MAPIReadMail",   "MAPIDeleteMail",    "MAPIResolveName",
                                   "MAPIFreeBuffer", "MAPIAddress",       "MAPISaveMail"};

// Tried records that loading was attempted, whether or not it worked, so a missing client is
// looked for once and not on every call; Library is left non-null only when every entry point was
// found.
struct TMapiBinding {
    bool Tried = false;
    HMODULE Library = nullptr;
    std::map<String, FARPROC> Procs;
    // Release also clears Tried, so the next availability check loads the library again.
    void Release() {
        if (Library) FreeLibrary(Library);
        Library = nullptr;
        Procs.clear();
        Tried = false;
    }
    ~TMapiBinding() { Release(); }
};

// A function-local static, built on first use and released when the program ends.
TMapiBinding& Binding() {
    static TMapiBinding B;
    return B;
}

// Newer systems say so in the registry; older ones in the [Mail] section of win.ini.
bool MapiConfigured() {
    OSVERSIONINFO V{};
    V.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
    GetVersionEx(&V);
    // For example, version 4.0 takes the registry branch, while 3.51 falls through to win.ini.
    if (V.dwMajorVersion > 3 || (V.dwMajorVersion == 3 && V.dwMinorVersion > 51)) {
        HKEY Key{};
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, sZYNMapiMessagingKey, 0, KEY_READ, &Key) !=
            ERROR_SUCCESS)
            return false;
        // Size 9 leaves the tenth byte zero, so Value stays terminated for the String comparison
        // even when the value fills the buffer.
        char Value[10] = {};
        DWORD Size = 9, Type = 0;
        const LONG R =
            RegQueryValueEx(Key, "MAPI", nullptr, &Type, reinterpret_cast<BYTE*>(Value), &Size);
        RegCloseKey(Key);
        return R == ERROR_SUCCESS && String(Value) == "1";
    }
    return GetProfileInt("Mail", "MAPI", 0) != 0;
}

void Bind(TMapiBinding& B) {
    B.Tried = true;
    if (!MapiConfigured()) return;
    // First the library name up to its first dot, then the full name.
    B.Library = LoadLibrary(Copy(sZYNMapiLibrary, 1, Pos(".", sZYNMapiLibrary) - 1).c_str());
    if (!B.Library) B.Library = LoadLibrary(sZYNMapiLibrary);
    if (!B.Library) return;
    for (const char* Name : EntryPoints) {
        const FARPROC P = GetProcAddress(B.Library, Name);
        // A client that lacks one entry point is no usable client: mail is then simply not
        // available, and the rest of the package works on.
        if (!P) {
            // Release has cleared Tried, so it is set again: a client that lacks an entry point is
            // not reloaded on each check.
            B.Release();
            B.Tried = true;
            return;
        }
        B.Procs[Name] = P;
    }
}

// F is never called itself; it names the declared MAPI function only so that decltype(F) gives the
// pointer type the looked-up address is cast to. A failed binding, or a name missing from Procs,
// yields MAPI_E_FAILURE without any call.
template <auto F, class... A>
ULONG Call(const char* Name, A... Args) {
    TMapiBinding& B = Binding();
    auto It = B.Procs.find(Name);
    if (!ZYNMapiAvailable() || It == B.Procs.end()) return MAPI_E_FAILURE;
    return reinterpret_cast<decltype(F)>(It->second)(Args...);
}

// The window handed to MAPI as the parent of its dialogs; 0 when there is no Application.
ULONG_PTR ApplicationWindow() {
    return Application ? reinterpret_cast<ULONG_PTR>(Application->GetHandle()) : 0;
}

// The lines of a recipient list that name someone.
std::vector<String> Lines(TStrings* List) {
    // Lines are kept as written, untrimmed, and only blank ones drop out. SendMapi counts
    // recipients with the same test, so its limit check counts exactly what TheRecipients sends.
    std::vector<String> Out;
    for (Integer I = 0; I < List->GetCount(); ++I)
        if (!Trim(List->Get(I)).empty()) Out.push_back(List->Get(I));
    return Out;
}

}  // namespace

// Binding is attempted only while Tried is false; later calls report the result of that attempt.
bool ZYNMapiAvailable() {
    TMapiBinding& B = Binding();
    if (!B.Tried) Bind(B);
    return B.Library != nullptr;
}

// Drops the loaded client and binds afresh, so MapiConfigured and the library lookup run again.
void ZYNRebindMapi() {
    Binding().Release();
    ZYNMapiAvailable();
}

// ---------------------------------------------------------------------------------------------
// Attachments and messages

ZYN_PROPERTIES(TZYNMapiAttachment, TPersistent) {
    P.Add("Filename", &TZYNMapiAttachment::GetFilename, &TZYNMapiAttachment::SetFilename);
}

String TZYNMapiAttachment::GetDisplayName() const {
    return sZYNAttachment;
}

void TZYNMapiAttachment::Assign(TPersistent* Source) {
    if (auto* Other = dynamic_cast<TZYNMapiAttachment*>(Source))
        FFilename = Other->FFilename;
    else
        TCollectionItem::Assign(Source);
}

TZYNMapiAttachments::TZYNMapiAttachments(TPersistent* AOwner)
    : TZYNMailCollection(AOwner, TCollection::ItemClass<TZYNMapiAttachment>()) {}

// The item is added first and then given its file name; the file is not checked here, because
// SendOne tests whether it exists when sending.
TZYNMapiAttachment* TZYNMapiAttachments::Add(const String& FileName) {
    auto* Item = static_cast<TZYNMapiAttachment*>(TCollection::Add());
    Item->SetFilename(FileName);
    return Item;
}

ZYN_PROPERTIES(TZYNMapiMessage, TPersistent) {
    using C = TZYNMapiMessage;
    P.Add("Message", &C::GetMessage);
    P.Add("SendMethod", &C::GetSendMethod, &C::SetSendMethod).Default(ccMail);
    P.Add("FaxNumber", &C::GetFaxNumber, &C::SetFaxNumber);
    P.Add("FaxTo", &C::GetFaxTo, &C::SetFaxTo);
    P.Add("Attachments", &C::GetAttachments);
    P.Add("Subject", &C::GetSubject, &C::SetSubject);
    P.Add("RecipientsTo", &C::GetRecipientsTo);
    P.Add("RecipientsCC", &C::GetRecipientsCC);
    P.Add("RecipientsBC", &C::GetRecipientsBC);
    P.Add("Receipt", &C::GetReceipt, &C::SetReceipt).Default(false);
    P.Add("Dialog", &C::GetDialog, &C::SetDialog).Default(false);
}

TZYNMapiMessage::TZYNMapiMessage(TCollection* Collection)
    : TCollectionItem(Collection),
      FMessage(std::make_unique<TStringList>()),
      FAttachments(std::make_unique<TZYNMapiAttachments>(this)),
      FRecipientsTo(std::make_unique<TStringList>()),
      FRecipientsCC(std::make_unique<TStringList>()),
      FRecipientsBC(std::make_unique<TStringList>()) {
    // FMapiComponent is set only when the collection belongs to a TZYNMapiMail; a message made in
    // any other collection has none.
    if (auto* Owner = dynamic_cast<TZYNMailCollection*>(Collection))
        FMapiComponent = dynamic_cast<TZYNMapiMail*>(Owner->GetIntOwner());
}

TZYNMapiMessage::~TZYNMapiMessage() = default;

String TZYNMapiMessage::GetDisplayName() const {
    return sZYNOutgoingMail;
}

void TZYNMapiMessage::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNMapiMessage*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The lists and attachments are copied through their own Assign, so this message keeps its own
    // objects; the sent state is not copied.
    FMessage->Assign(Other->FMessage.get());
    FSendMethod = Other->FSendMethod;
    FFaxNumber = Other->FFaxNumber;
    FFaxTo = Other->FFaxTo;
    FAttachments->Assign(Other->FAttachments.get());
    FSubject = Other->FSubject;
    FRecipientsTo->Assign(Other->FRecipientsTo.get());
    FRecipientsCC->Assign(Other->FRecipientsCC.get());
    FRecipientsBC->Assign(Other->FRecipientsBC.get());
    FReceipt = Other->FReceipt;
    FDialog = Other->FDialog;
}

TZYNMapiMessages::TZYNMapiMessages(TPersistent* AOwner)
    : TZYNMailCollection(AOwner, TCollection::ItemClass<TZYNMapiMessage>()) {}

// OnDeleteMail fires only for an index in range, and before the item goes, so the handler still
// sees the message; DeleteItem is called for any index.
bool TZYNMapiMessages::Delete(Integer Index) {
    auto* Mail = dynamic_cast<TZYNMapiMail*>(GetIntOwner());
    if (Mail && Mail->GetOnDeleteMail() && Index >= 0 && Index < GetCount())
        Mail->GetOnDeleteMail()(this, GetMessage(Index));
    return DeleteItem(Index);
}

// ---------------------------------------------------------------------------------------------
// The session component

ZYN_PROPERTIES(TZYNMapiMail, TZYNMailsComponent) {
    using C = TZYNMapiMail;
    P.Add("MapiInstalled", &C::GetMapiInstalled, &C::SetMapiInstalled).Stored(false);
    P.Add("NewSession", &C::GetNewSession, &C::SetNewSession).Default(false);
    P.Add("Messages", &C::GetMessages);
    P.Add("Password", &C::GetPassword, &C::SetPassword);
    P.Add("Profile", &C::GetProfile, &C::SetProfile);
    P.Add("DefaultProfile", &C::GetDefaultProfile, &C::SetDefaultProfile).Default(true);
    P.Add("Signature", &C::GetSignature);
    P.Add("DeleteAfterSend", &C::GetDeleteAfterSend, &C::SetDeleteAfterSend).Default(true);
    P.Add("BeforeLogon", &C::GetBeforeLogon, &C::SetBeforeLogon);
    P.Add("BeforeSendAll", &C::GetBeforeSendAll, &C::SetBeforeSendAll);
    P.Add("AfterSendAll", &C::GetAfterSendAll, &C::SetAfterSendAll);
    P.Add("BeforeLogoff", &C::GetBeforeLogoff, &C::SetBeforeLogoff);
    P.Add("AfterExecute", &C::GetAfterExecute, &C::SetAfterExecute);
    P.Add("OnSendError", &C::GetOnSendError, &C::SetOnSendError).Type("TZYNOnSendError");
    P.Add("OnLogonSuccess", &C::GetOnLogonSuccess, &C::SetOnLogonSuccess);
    P.Add("OnLogonFailure", &C::GetOnLogonFailure, &C::SetOnLogonFailure).Type("TZYNMapiConnect");
    P.Add("OnLogoffSuccess", &C::GetOnLogoffSuccess, &C::SetOnLogoffSuccess);
    P.Add("OnMapiNotAvailable", &C::GetOnMapiNotAvailable, &C::SetOnMapiNotAvailable);
    P.Add("OnLogoffFailure", &C::GetOnLogoffFailure, &C::SetOnLogoffFailure)
        .Type("TZYNMapiConnect");
    P.Add("BeforeSendMail", &C::GetBeforeSendMail, &C::SetBeforeSendMail).Type("TZYNMapiSend");
    P.Add("AfterSendMail", &C::GetAfterSendMail, &C::SetAfterSendMail).Type("TZYNMapiSend");
    P.Add("OnDeleteMail", &C::GetOnDeleteMail, &C::SetOnDeleteMail).Type("TZYNMapiSend");
}

// FUIParam is taken once, at construction, from the application's window.
TZYNMapiMail::TZYNMapiMail(TComponent* AOwner)
    : TZYNMailsComponent(AOwner),
      FMessages(std::make_unique<TZYNMapiMessages>(this)),
      FSignature(std::make_unique<TStringList>()),
      FUIParam(ApplicationWindow()) {}

TZYNMapiMail::~TZYNMapiMail() {
    Destroying();
    // The session ends with the component, silently: its handlers may be gone already.
    if (FSessionHandle)
        Call<&MAPILogoff>("MAPILogoff", FSessionHandle, FUIParam, FLAGS{0}, ULONG{0});
    FSessionHandle = 0;
}

// True while the component is being destroyed; CheckMAPI then skips OnMapiNotAvailable.
bool TZYNMapiMail::Quiet() const {
    return GetComponentState().Contains(csDestroying);
}

// At design time a missing client throws; at run time it only fires OnMapiNotAvailable, and each
// caller then checks availability again and returns MAPI_E_FAILURE.
void TZYNMapiMail::CheckMAPI() {
    if (ZYNMapiAvailable()) return;
    if (GetComponentState().Contains(csDesigning)) throw TZYNExceptunavailable(sZYNMapiUnavailable);
    if (FOnMapiNotAvailable && !Quiet()) FOnMapiNotAvailable(this);
}

Integer TZYNMapiMail::Logon() {
    CheckMAPI();
    if (!ZYNMapiAvailable()) return static_cast<Integer>(MAPI_E_FAILURE);
    // BeforeLogon fires even when a session is already open; in that case the method returns 0
    // without a new logon.
    if (FBeforeLogon) FBeforeLogon(this);
    if (FSessionHandle) return 0;
    FLogonFlags = 0;
    // With DefaultProfile, the profile name is read from the current user's registry, preferring
    // the NT profiles key when it exists. If the key does not open, FProfile keeps its earlier
    // value, and a read that throws empties it. Without DefaultProfile, the client shows its logon
    // dialog.
    if (FDefaultProfile) {
        TRegistry Registry(KEY_READ);
        Registry.SetRootKey(HKEY_CURRENT_USER);
        const String Key =
            Registry.KeyExists(sZYNMapiNTProfilesKey) ? sZYNMapiNTProfilesKey : sZYNMapiProfilesKey;
        if (Registry.OpenKey(Key, false)) {
            try {
                FProfile = Registry.ReadString(sZYNMapiDefaultProfileValue);
            } catch (const Exception&) {
                FProfile.clear();
            }
        }
    } else {
        FLogonFlags |= MAPI_LOGON_UI;
    }
    if (FNewSession) FLogonFlags |= MAPI_NEW_SESSION;
    ULONG Result = Call<&MAPILogon>("MAPILogon", FUIParam, FProfile.c_str(), FPassword.c_str(),
                                    FLogonFlags, ULONG{0}, &FSessionHandle);
    // A second try lets the user pick a profile, unless the user has just said no.
    if (Result != SUCCESS_SUCCESS && Result != MAPI_USER_ABORT)
        Result = Call<&MAPILogon>("MAPILogon", FUIParam, static_cast<const char*>(nullptr),
                                  static_cast<const char*>(nullptr), FLogonFlags | MAPI_LOGON_UI,
                                  ULONG{0}, &FSessionHandle);
    // Any failure leaves no session, even if the client wrote something into FSessionHandle.
    if (Result != SUCCESS_SUCCESS) {
        FSessionHandle = 0;
        if (FOnLogonFailure) FOnLogonFailure(this, static_cast<Integer>(Result));
    } else if (FOnLogonSuccess) {
        FOnLogonSuccess(this);
    }
    return static_cast<Integer>(Result);
}

// BeforeLogoff fires even without a session, and the handle is cleared whatever MAPILogoff
// returns, so a failed logoff is not retried.
Integer TZYNMapiMail::Logoff() {
    CheckMAPI();
    if (!ZYNMapiAvailable()) return static_cast<Integer>(MAPI_E_FAILURE);
    if (FBeforeLogoff) FBeforeLogoff(this);
    if (!FSessionHandle) return 0;
    const ULONG Result =
        Call<&MAPILogoff>("MAPILogoff", FSessionHandle, FUIParam, FLAGS{0}, ULONG{0});
    FSessionHandle = 0;
    if (Result != SUCCESS_SUCCESS) {
        if (FOnLogoffFailure) FOnLogoffFailure(this, static_cast<Integer>(Result));
    } else if (FOnLogoffSuccess) {
        FOnLogoffSuccess(this);
    }
    return static_cast<Integer>(Result);
}

// Each non-blank line of To, CC and BC, in that order, becomes one recipient, cut to 255
// characters. A name is first resolved silently, and only an ambiguous or unknown one is tried
// again with the client's dialog. A line that does not resolve is still added, with its class and
// an empty name and address.
std::vector<TZYNMapiRecipient> TZYNMapiMail::TheRecipients(TZYNMapiMessage* Message) {
    std::vector<TZYNMapiRecipient> Out;
    const std::pair<TStrings*, ULONG> Lists[] = {{Message->GetRecipientsTo(), MAPI_TO},
                                                 {Message->GetRecipientsCC(), MAPI_CC},
                                                 {Message->GetRecipientsBC(), MAPI_BCC}};
    for (const auto& [List, Class] : Lists)
        for (const String& Whole : Lines(List)) {
            const String Line = Copy(Whole, 1, 255);
            TZYNMapiRecipient R;
            R.RecipClass = Class;
            MapiRecipDesc* Resolved = nullptr;
            ULONG E = Call<&MAPIResolveName>("MAPIResolveName", FSessionHandle, FUIParam,
                                             Line.c_str(), FLAGS{0}, ULONG{0}, &Resolved);
            if (E == MAPI_E_AMBIGUOUS_RECIPIENT || E == MAPI_E_UNKNOWN_RECIPIENT)
                E = Call<&MAPIResolveName>("MAPIResolveName", FSessionHandle, FUIParam,
                                           Line.c_str(), MAPI_DIALOG, ULONG{0}, &Resolved);
            if (E == SUCCESS_SUCCESS && Resolved) {
                // The name is copied before the buffer is freed, because Resolved points into the
                // client's buffer.
                const String Name = Resolved->lpszName ? Resolved->lpszName : "";
                Call<&MAPIFreeBuffer>("MAPIFreeBuffer", static_cast<void*>(Resolved));
                // When the line has square brackets but the resolved name has none, the line
                // without its first "[" and first "]" becomes both name and address; for example,
                // "[a@x]" gives "a@x".
                const bool Bracketed = Pos("[", Line) > 0 && Pos("]", Line) > 0;
                if (Bracketed && Pos("[", Name) == 0 && Pos("]", Name) == 0) {
                    String Bare = Line;
                    Delete(Bare, Pos("]", Bare), 1);
                    Delete(Bare, Pos("[", Bare), 1);
                    R.Name = Bare;
                    R.Address = Bare;
                } else {
                    R.Name = Name;
                }
            }
            Out.push_back(R);
        }
    return Out;
}

// Every pointer put into M points into a local of this method (Subject, Note and the vectors), so
// all of them stay alive until MAPISendMail returns.
Integer TZYNMapiMail::SendOne(TZYNMapiMessage* Message) {
    MapiMessage M{};
    const String Subject = Message->GetSubject();
    // The signature is appended to the body of every message.
    const String Note = Message->GetMessage()->GetText() + FSignature->GetText();
    M.lpszSubject = const_cast<char*>(Subject.c_str());
    M.lpszNoteText = const_cast<char*>(Note.c_str());
    if (Message->GetReceipt()) M.flFlags |= MAPI_RECEIPT_REQUESTED;
    FLAGS SendFlags = 0;
    std::vector<TZYNMapiRecipient> Recipients;
    std::vector<MapiRecipDesc> Descriptors;
    std::vector<String> Paths, Names;
    std::vector<MapiFileDesc> Files;
    // A fax goes to one To recipient made from FaxTo and the fax prefix followed by the number.
    // Its lists, attachments and Dialog are not used, and it is sent with no flags.
    if (Message->GetSendMethod() == ccFax) {
        // A fax goes nowhere without a number: it is refused here, not handed on empty.
        if (Trim(Message->GetFaxNumber()).empty())
            return static_cast<Integer>(MAPI_E_INVALID_RECIPS);
        Recipients.push_back(
            {MAPI_TO, Message->GetFaxTo(), sZYNMapiFaxPrefix + Message->GetFaxNumber()});
    } else {
        Recipients = TheRecipients(Message);
        // The client's dialog opens when there is no recipient or when Dialog is set.
        SendFlags = Recipients.empty() || Message->GetDialog() ? MAPI_DIALOG : 0;
        TZYNMapiAttachments* A = Message->GetAttachments();
        // A file that does not exist still takes a slot, with an empty path and name.
        for (Integer I = 0; I < A->GetCount(); ++I) {
            const String File = A->GetAttachment(I)->GetFilename();
            const bool Exists = FileExists(File);
            Paths.push_back(Exists ? File : String());
            Names.push_back(Exists ? ExtractFileName(File) : String());
        }
        // Files is built only after Paths and Names are complete, because growing those vectors
        // may move the strings whose c_str pointers it stores; Descriptors waits for Recipients
        // for the same reason.
        for (size_t I = 0; I < Paths.size(); ++I)
            Files.push_back(MapiFileDesc{0, 0, 0xFFFFFFFF, const_cast<char*>(Paths[I].c_str()),
                                         const_cast<char*>(Names[I].c_str()), nullptr});
    }
    for (TZYNMapiRecipient& R : Recipients)
        Descriptors.push_back(MapiRecipDesc{
            0, R.RecipClass, const_cast<char*>(R.Name.c_str()),
            R.Address.empty() ? nullptr : const_cast<char*>(R.Address.c_str()), 0, nullptr});
    M.nRecipCount = static_cast<ULONG>(Descriptors.size());
    M.lpRecips = Descriptors.empty() ? nullptr : Descriptors.data();
    M.nFileCount = static_cast<ULONG>(Files.size());
    M.lpFiles = Files.empty() ? nullptr : Files.data();
    return static_cast<Integer>(
        Call<&MAPISendMail>("MAPISendMail", FSessionHandle, FUIParam, &M, SendFlags, ULONG{0}));
}

// Walks backwards so that deleting an item does not shift the ones still to be visited; each
// deletion goes through Delete and so fires OnDeleteMail.
void TZYNMapiMail::DeleteSent() {
    if (!FDeleteAfterSend) return;
    for (Integer I = FMessages->GetCount() - 1; I >= 0; --I)
        if (FMessages->GetMessage(I)->GetSent()) FMessages->Delete(I);
}

// Result holds the code of the last message tried, so an earlier failure shows only through
// OnSendError.
Integer TZYNMapiMail::SendMapi() {
    CheckMAPI();
    if (!ZYNMapiAvailable()) return static_cast<Integer>(MAPI_E_FAILURE);
    Integer Result = 0;
    for (Integer I = 0; I < FMessages->GetCount(); ++I) {
        TZYNMapiMessage* Message = FMessages->GetMessage(I);
        Message->SetSent(false);
        if (FBeforeSendMail) FBeforeSendMail(this, Message);
        // For example, 40 To lines, 10 CC lines and no BC lines count as 50 against
        // ZYN_MAPI_MAX_RECIPIENTS; blank lines are not counted.
        const size_t Count = Lines(Message->GetRecipientsTo()).size() +
                             Lines(Message->GetRecipientsCC()).size() +
                             Lines(Message->GetRecipientsBC()).size();
        Integer Limit = 0;
        if (Count > ZYN_MAPI_MAX_RECIPIENTS)
            Limit = static_cast<Integer>(MAPI_E_TOO_MANY_RECIPIENTS);
        else if (Message->GetAttachments()->GetCount() > static_cast<Integer>(ZYN_MAPI_MAX_FILES))
            Limit = static_cast<Integer>(MAPI_E_TOO_MANY_FILES);
        // A message over either limit ends the run: neither it nor any later message is sent, and
        // its code is returned.
        if (Limit) {
            // The messages sent so far leave the collection as after a full run, so that
            // sending again does not send them twice.
            DeleteSent();
            return Limit;
        }
        // An exception from SendOne or from a handler goes to the application's exception handler,
        // and the loop goes on with the next message.
        try {
            Result = SendOne(Message);
            if (Result == 0) {
                Message->SetSent(true);
                if (FAfterSendMail) FAfterSendMail(this, Message);
            } else if (FOnSendError) {
                FOnSendError(this, Result, Message);
            }
        } catch (...) {
            if (Application) Application->HandleException(this);
        }
    }
    DeleteSent();
    return Result;
}

// Without MAPI it returns false at once and AfterExecute does not fire. Once logon succeeds, the
// result is true whatever SendMapi returns; a failed logon skips sending and logoff but still
// fires AfterExecute.
bool TZYNMapiMail::Execute() {
    if (!ZYNMapiAvailable()) return false;
    bool Result = false;
    if (Logon() == 0) {
        if (FBeforeSendAll) FBeforeSendAll(this);
        SendMapi();
        if (FAfterSendAll) FAfterSendAll(this);
        Logoff();
        Result = true;
    }
    if (FAfterExecute) FAfterExecute(this);
    return Result;
}

// ---------------------------------------------------------------------------------------------
// The quick mail

ZYN_PROPERTIES(TZYNQuickMail, TZYNMailsComponent) {
    using C = TZYNQuickMail;
    P.Add("ToEmailorFaxAddress", &C::GetToEmailorFaxAddress, &C::SetToEmailorFaxAddress)
        .Default(String(sZYNQuickMailAddress));
    P.Add("ToName", &C::GetToName, &C::SetToName).Default(String(sZYNQuickMailName));
    P.Add("TextToSend", &C::GetTextToSend);
    P.Add("Subject", &C::GetSubject, &C::SetSubject);
    P.Add("MailorFax", &C::GetMailorFax, &C::SetMailorFax).Default(ccMail);
    P.Add("ErrorNo", &C::GetErrorNo, &C::SetErrorNo).Default(String("0"));
    P.Add("BeforeSend", &C::GetBeforeSend, &C::SetBeforeSend);
    P.Add("OnError", &C::GetOnError, &C::SetOnError);
}

TZYNQuickMail::TZYNQuickMail(TComponent* AOwner)
    : TZYNMailsComponent(AOwner),
      FToEmailorFaxAddress(sZYNQuickMailAddress),
      FToName(sZYNQuickMailName),
      FTextToSend(std::make_unique<TStringList>()) {}

// Sends one message without a session: the handle and window are 0, and MAPI_LOGON_UI lets the
// client log on itself, showing its dialog if it needs to. A read receipt is always requested.
bool TZYNQuickMail::Execute() {
    if (!ZYNMapiAvailable()) {
        // Without a client only ErrorNo is set; neither BeforeSend nor OnError fires.
        FErrorNo = IntToStr(static_cast<Integer>(MAPI_E_FAILURE));
        return false;
    }
    if (FBeforeSend) FBeforeSend(this);
    // MailorFax picks the prefix; for mail, the address is the SMTP prefix followed by
    // ToEmailorFaxAddress.
    const String Address =
        (FMailorFax == ccFax ? String(sZYNMapiFaxPrefix) : String(sZYNMapiSmtpPrefix)) +
        FToEmailorFaxAddress;
    MapiRecipDesc To{
        0, MAPI_TO, const_cast<char*>(FToName.c_str()), const_cast<char*>(Address.c_str()),
        0, nullptr};
    const String Text = FTextToSend->GetText();
    MapiMessage M{};
    M.lpszSubject = const_cast<char*>(FSubject.c_str());
    M.lpszNoteText = const_cast<char*>(Text.c_str());
    M.flFlags = MAPI_RECEIPT_REQUESTED;
    M.nRecipCount = 1;
    M.lpRecips = &To;
    const ULONG Result =
        Call<&MAPISendMail>("MAPISendMail", LHANDLE{0}, ULONG_PTR{0}, &M, MAPI_LOGON_UI, ULONG{0});
    // ErrorNo is set on every send, so a success resets it to "0".
    FErrorNo = IntToStr(static_cast<Integer>(Result));
    if (Result != SUCCESS_SUCCESS && FOnError) FOnError(this);
    return Result == SUCCESS_SUCCESS;
}
