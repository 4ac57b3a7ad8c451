/*
 * Wraps the Windows remote-access API in a component: it lists the entries of a phone book, reads
 * the dial parameters of the chosen entry, dials and hangs up, and opens the system dialogs that
 * create, edit and delete entries. Every call goes through a binding that loads the library at run
 * time once and caches each entry point it finds. A dial runs asynchronously: the notifier posts
 * each state to a hidden window, where Hooked turns it into the component's events in the GUI
 * thread. A timer polls in between, adopting connections opened elsewhere and noticing when the
 * active one is gone.
 */
#include "system/zyntrasmanager.h"

#include <atomic>
#include <cstring>
#include <map>
#include <vector>

#include "platform/classes/published.h"
#include "platform/classes/wndmethods.h"
#include "platform/rtl/strings.h"
#include "system/zyntrasbinding.h"
#include "system/zyntrasdefinition.h"

// ---------------------------------------------------------------------------------------------
// The library binding

namespace {

// Process-wide state of the binding. Tried stays true after a failed load, so LoadLibrary is
// called at most once, and the library is freed when the static is destroyed at exit.
struct TRasBinding {
    bool Tried = false;
    HMODULE Handle = nullptr;
    std::map<String, FARPROC> Procs;
    ~TRasBinding() {
        if (Handle) FreeLibrary(Handle);
    }
};

TRasBinding& Binding() {
    static TRasBinding B;
    return B;
}

// Where the dial notifier posts the states: the window of the manager that dialled last.
// The notifier runs on the dial's service thread, hence the atomic.
std::atomic<HWND> StateWindow{nullptr};

// Runs on the dial's thread, so it only posts: the state and error travel as WParam and LParam and
// are handled by Hooked in the window's thread. When no window is stored, the state is dropped.
void DialNotifier(UINT, DWORD State, DWORD Error) {
    if (HWND W = StateWindow.load()) PostMessage(W, ZYN_RASDIALEVENT, State, Error);
}

// Copies at most N-1 characters and always terminates the field; with N of 5, "abcdefg" becomes
// "abcd".
template <size_t N>
void PutField(char (&Field)[N], const String& Value) {
    const size_t Count = std::min(Value.size(), N - 1);
    std::memcpy(Field, Value.data(), Count);
    Field[Count] = '\0';
}

}  // namespace

HMODULE ZYNRasLibrary() {
    TRasBinding& B = Binding();
    if (!B.Tried) {
        B.Tried = true;
        B.Handle = LoadLibrary(sZYNRasLibrary);
    }
    return B.Handle;
}

// Only entry points that were found are cached, so a missing one is looked up again on every call.
FARPROC ZYNRasProc(const char* Name) {
    TRasBinding& B = Binding();
    if (!ZYNRasLibrary()) return nullptr;
    auto It = B.Procs.find(Name);
    if (It != B.Procs.end()) return It->second;
    const FARPROC P = GetProcAddress(B.Handle, Name);
    if (P) B.Procs[Name] = P;
    return P;
}

// ---------------------------------------------------------------------------------------------
// The manager

ZYN_PROPERTIES(TZYNRASManager, TZYNSystemComponent) {
    using C = TZYNRASManager;
    // The properties marked Stored(false) are read from or applied to the remote-access system at
    // run time, not streamed with the component.
    P.Add("Phonebook", &C::GetPhonebook, &C::SetPhonebook).Stored(false);
    P.Add("Connection", &C::GetConnection, &C::SetConnection).Stored(false);
    P.Add("CheckStatus", &C::GetCheckStatus, &C::SetCheckStatus).Default(1000);
    P.Add("Active", &C::GetActive, &C::SetActive).Stored(false);
    P.Add("UserName", &C::GetUserName, &C::SetUserName).Stored(false);
    P.Add("Password", &C::GetPassword, &C::SetPassword).Stored(false);
    P.Add("Domain", &C::GetDomain, &C::SetDomain).Stored(false);
    P.Add("Installed", &C::GetInstalled, &C::SetInstalled).Stored(false);
    P.Add("Properties", &C::GetProperties);
    P.Add("OnUpdate", &C::GetOnUpdate, &C::SetOnUpdate);
    P.Add("BeforeDeleteEntry", &C::GetBeforeDeleteEntry, &C::SetBeforeDeleteEntry)
        .Type("TZYNOnRasDelBefore");
    P.Add("AfterDeleteEntry", &C::GetAfterDeleteEntry, &C::SetAfterDeleteEntry)
        .Type("TZYNOnRasDelAfter");
    P.Add("OnChangeConnection", &C::GetOnChangeConnection, &C::SetOnChangeConnection)
        .Type("TZYNOnChangeConnection");
    P.Add("OnConnectFailed", &C::GetOnConnectFailed, &C::SetOnConnectFailed);
    P.Add("OnConnected", &C::GetOnConnected, &C::SetOnConnected);
    P.Add("OnDisconnected", &C::GetOnDisconnected, &C::SetOnDisconnected);
    P.Add("OnConnectionExists", &C::GetOnConnectionExists, &C::SetOnConnectionExists)
        .Type("TZYNOnConnectionExists");
    P.Add("OnExternalConnect", &C::GetOnExternalConnect, &C::SetOnExternalConnect)
        .Type("TZYNOnConnectionExists");
    P.Add("OnNewPhoneEntry", &C::GetOnNewPhoneEntry, &C::SetOnNewPhoneEntry)
        .Type("TZYNOnNewPhoneEntry");
    P.Add("OnRASError", &C::GetOnRASError, &C::SetOnRASError).Type("TZYNOnRasError");
#define ZYN_STATE_PROP(Name) P.Add(#Name, &C::Get##Name, &C::Set##Name)
    ZYN_STATE_PROP(OnMsgOpenPort);
    ZYN_STATE_PROP(OnMsgPortOpened);
    ZYN_STATE_PROP(OnMsgConnectDevice);
    ZYN_STATE_PROP(OnMsgDeviceConnected);
    ZYN_STATE_PROP(OnMsgAllDevicesConnected);
    ZYN_STATE_PROP(OnMsgAuthenticate);
    ZYN_STATE_PROP(OnMsgAuthNotify);
    ZYN_STATE_PROP(OnMsgAuthRetry);
    ZYN_STATE_PROP(OnMsgAuthCallback);
    ZYN_STATE_PROP(OnMsgAuthChangePassword);
    ZYN_STATE_PROP(OnMsgAuthProject);
    ZYN_STATE_PROP(OnMsgAuthLinkSpeed);
    ZYN_STATE_PROP(OnMsgAuthAck);
    ZYN_STATE_PROP(OnMsgReAuthenticate);
    ZYN_STATE_PROP(OnMsgAuthenticated);
    ZYN_STATE_PROP(OnMsgPrepareForCallback);
    ZYN_STATE_PROP(OnMsgWaitForModemReset);
    ZYN_STATE_PROP(OnMsgWaitForCallback);
    ZYN_STATE_PROP(OnMsgProjected);
    ZYN_STATE_PROP(OnMsgStartAuthentication);
    ZYN_STATE_PROP(OnMsgCallBackComplete);
    ZYN_STATE_PROP(OnMsgLogonNetwork);
    ZYN_STATE_PROP(OnMsgSubEntryConnected);
    ZYN_STATE_PROP(OnMsgSubEntryDisconnected);
    ZYN_STATE_PROP(OnMsgInteractive);
    ZYN_STATE_PROP(OnMsgRetryAuthentication);
    ZYN_STATE_PROP(OnMsgCallbackSetByCaller);
    ZYN_STATE_PROP(OnMsgPasswordExpired);
    ZYN_STATE_PROP(OnMsgConnected);
    ZYN_STATE_PROP(OnMsgDisconnected);
#undef ZYN_STATE_PROP
    P.Add("OnMsgOther", &C::GetOnMsgOther, &C::SetOnMsgOther).Type("TZYNOnRasMessage");
    P.Add("OnMsgAny", &C::GetOnMsgAny, &C::SetOnMsgAny).Type("TZYNOnRasMessage");
}

TZYNRASManager::TZYNRASManager(TComponent* AOwner)
    : TZYNSystemComponent(AOwner),
      FConnections(std::make_unique<TStringList>()),
      FTimer(std::make_unique<TZYNRASTimer>()),
      FProperties(std::make_unique<TZYNRASProperties>(this)) {
    FTimer->SetOnTimer([this](TObject* Sender) { OnRasTimer(Sender); });
    FTimer->SetInterval(FCheckStatus);
    // The library load is tried once up front, so later calls only read the cached handle.
    ZYNRasLibrary();
    // The dialling states arrive at a window of the component's own, so that no other
    // window's procedure chain is touched.
    if (!ZYNHasState(this, csDesigning))
        FStateWindow = AllocateHWnd([this](TMessage& Msg) { Hooked(Msg); });
}

TZYNRASManager::~TZYNRASManager() {
    Destroying();
    // The timer goes first: its thread is woken and ended, so no tick runs any more.
    FTimer.reset();
    if (FStateWindow) {
        HWND Own = FStateWindow;
        // The global target is cleared only if it still holds this window, so a later dial by
        // another manager keeps its notifications.
        StateWindow.compare_exchange_strong(Own, nullptr);
        DeallocateHWnd(FStateWindow);
        FStateWindow = nullptr;
    }
}

// Nothing during streaming fills the entry list. If a connection is open, GetActiveConnection
// therefore reloads the book itself and adopts that connection; the book is loaded here only when
// none is found. The timer starts only now, after the properties have been read.
void TZYNRASManager::Loaded() {
    TZYNSystemComponent::Loaded();
    if (!GetActiveConnection()) UpdateRAS();
    FTimer->SetEnabled(true);
}

bool TZYNRASManager::GetInstalled() const {
    return ZYNRasLibrary() != nullptr;
}

namespace {

// An empty name passes null, which makes the remote-access functions use the system's default
// phone book.
const char* PhonebookArg(const String& Phonebook) {
    return Phonebook.empty() ? nullptr : Phonebook.c_str();
}

}  // namespace

// The last byte is forced to zero, so the text ends inside the buffer even when the call writes no
// terminator.
String TZYNRASManager::ErrorText(DWORD Code, DWORD Size) {
    std::vector<char> Buffer(Size, '\0');
    ZYNRasCall<&RasGetErrorString>("RasGetErrorStringA", static_cast<UINT>(Code), Buffer.data(),
                                   Size);
    Buffer.back() = '\0';
    return Buffer.data();
}

void TZYNRASManager::ReportError(TObject* Sender, const String& Text, DWORD Code) {
    if (FOnRASError && !ZYNHasState(this, csDestroying)) FOnRASError(Sender, Text, Code);
}

// Returns true only for code 0. Every other code is reported through OnRASError:
// ZYN_RAS_NOT_INSTALLED and ZYN_RAS_NO_FUNCTION get fixed texts, and all other codes get the
// library's own message.
bool TZYNRASManager::SetError(DWORD Code) {
    if (Code == 0) return true;
    if (Code == ZYN_RAS_NOT_INSTALLED)
        ReportError(this, sZYNRasNotInstalled, Code);
    else if (Code == ZYN_RAS_NO_FUNCTION)
        ReportError(this, sZYNRasFunctionMissing, Code);
    else
        ReportError(this, ErrorText(Code), Code);
    return false;
}

bool TZYNRASManager::LoadPhoneBook() {
    if (!GetInstalled()) {
        FConnections->Clear();
        return false;
    }
    // Room for 33 entries first; a longer phone book says how much it needs.
    std::vector<RASENTRYNAMEA> Names(33);
    DWORD Bytes = 0, Count = 0, Result = 0;
    // Up to four tries. Each too-small answer grows the array to the larger of the entry count and
    // the byte count in records, plus one; if RAS asks for 50 records, the next try has 51. After
    // four refusals, the too-small error is reported like any other.
    for (int Attempt = 0; Attempt < 4; ++Attempt) {
        std::fill(Names.begin(), Names.end(), RASENTRYNAMEA{});
        // Only the first record carries the size tag; the library reads it from there.
        Names[0].dwSize = RASENTRYNAME_SIZE;
        Bytes = static_cast<DWORD>(Names.size() * sizeof(RASENTRYNAMEA));
        Count = 0;
        Result =
            ZYNRasCall<&RasEnumEntries>("RasEnumEntriesA", static_cast<const char*>(nullptr),
                                        PhonebookArg(FPhonebook), Names.data(), &Bytes, &Count);
        if (Result != ERROR_BUFFER_TOO_SMALL) break;
        Names.resize(std::max<size_t>(Count, Bytes / sizeof(RASENTRYNAMEA)) + 1);
    }
    // The list is cleared even on failure, so it never shows a stale book.
    const bool Ok = SetError(Result);
    FConnections->Clear();
    // The count is capped at the array size, and strnlen keeps a name that lacks a terminator
    // inside its field.
    if (Ok)
        for (DWORD I = 0; I < Count && I < Names.size(); ++I)
            FConnections->Add(String(Names[I].szEntryName,
                                     strnlen(Names[I].szEntryName, sizeof Names[I].szEntryName)));
    return Ok;
}

// The stored user name, password and domain change only when both the dial parameters and the
// entry properties were read. The entry record itself is not kept; after the reads, the properties
// object is asked to reload.
void TZYNRASManager::UpdateEntry() {
    if (!GetInstalled() || FConnection.empty()) return;
    RASDIALPARAMSA Params{};
    Params.dwSize = static_cast<DWORD>(GetRasDialParamSize());
    PutField(Params.szEntryName, FConnection);
    BOOL HasPassword = FALSE;
    if (!SetError(ZYNRasCall<&RasGetEntryDialParams>(
            "RasGetEntryDialParamsA", PhonebookArg(FPhonebook), &Params, &HasPassword)))
        return;
    RASENTRYA Entry{};
    Entry.dwSize = static_cast<DWORD>(GetRasEntrySize());
    DWORD Size = Entry.dwSize;
    if (!SetError(ZYNRasCall<&RasGetEntryProperties>(
            "RasGetEntryPropertiesA", PhonebookArg(FPhonebook), FConnection.c_str(), &Entry, &Size,
            static_cast<BYTE*>(nullptr), static_cast<DWORD*>(nullptr))))
        return;
    FUserName = Params.szUserName;
    FPassword = Params.szPassword;
    FDomain = Params.szDomain;
    FHasPassword = HasPassword != FALSE;
    FProperties->Reload();
}

// OnUpdate fires whether or not either step succeeded, since both steps report their failures
// through OnRASError.
void TZYNRASManager::UpdateRAS() {
    LoadPhoneBook();
    UpdateEntry();
    if (FOnUpdate) FOnUpdate(this);
}

void TZYNRASManager::SetPhonebook(const String& Value) {
    FPhonebook = Value;
    UpdateEntry();
}

// Without the library the connection is cleared, so a name streamed in on a system without RAS is
// dropped. OnChangeConnection fires only when switching from one named entry to another outside
// loading; setting the first name or clearing it raises no event.
void TZYNRASManager::SetConnection(const String& Value) {
    if (!GetInstalled()) {
        FConnection.clear();
        return;
    }
    const String Old = FConnection;
    FConnection = Value;
    UpdateEntry();
    if (!Old.empty() && !Value.empty() && !ZYNHasState(this, csLoading) && FOnChangeConnection)
        FOnChangeConnection(this, Old, Value);
}

void TZYNRASManager::SetCheckStatus(Integer Value) {
    FCheckStatus = Value;
    FTimer->SetInterval(Value);
}

bool TZYNRASManager::Connect() {
    if (!GetInstalled()) return false;
    // GetConnected may also adopt a connection opened elsewhere, so dialling is refused while such
    // a connection is up.
    if (GetConnected()) {
        ReportError(this, sZYNRasAlreadyActive, 0);
        if (FOnConnectFailed) FOnConnectFailed(this);
        return false;
    }
    RASDIALPARAMSA Params{};
    Params.dwSize = static_cast<DWORD>(GetRasDialParamSize());
    PutField(Params.szEntryName, FConnection);
    PutField(Params.szPhoneNumber, FOverridePhoneNumber);
    PutField(Params.szCallbackNumber, "*");
    PutField(Params.szUserName, FUserName);
    PutField(Params.szPassword, FPassword);
    PutField(Params.szDomain, "*");
    FHandle = nullptr;
    FActiveConnection.clear();
    // This is stored before the dial starts so that its first states are not lost.
    StateWindow.store(FStateWindow);
    const DWORD Result =
        ZYNRasCall<&RasDial>("RasDialA", static_cast<void*>(nullptr), PhonebookArg(FPhonebook),
                             &Params, DWORD{0}, reinterpret_cast<void*>(&DialNotifier), &FHandle);
    const bool Ok = SetError(Result);
    if (Ok) {
        // Success only means the dial started; its progress and any later failure arrive through
        // Hooked and HandleDialState.
        FActiveConnection = FConnection;
    } else {
        // The dial may have stored a handle despite failing, so Disconnect hangs it up before the
        // handle is cleared.
        Disconnect();
        // The dial never started, so there is no connection whose end a tick should report.
        FHandle = nullptr;
        if (FOnConnectFailed) FOnConnectFailed(this);
    }
    return Ok;
}

// Only hangs up. The handle stays set until a tick finds it invalid, and that tick then fires
// OnDisconnected.
void TZYNRASManager::Disconnect() {
    if (FHandle) SetError(ZYNRasCall<&RasHangUp>("RasHangUpA", FHandle));
}

// A stored handle is taken as connected without asking RAS. Otherwise the open connections are
// listed with the same growing-buffer retry as in LoadPhoneBook.
bool TZYNRASManager::GetActiveConnection() {
    if (!GetInstalled()) return false;
    if (FHandle) return true;
    // Room for 11 connections first; more open ones say how much they need.
    std::vector<RASCONNA> Open(11);
    DWORD Bytes = 0, Count = 0, Result = 0;
    for (int Attempt = 0; Attempt < 4; ++Attempt) {
        std::fill(Open.begin(), Open.end(), RASCONNA{});
        Open[0].dwSize = RASCONN_SIZE;
        Bytes = static_cast<DWORD>(Open.size() * sizeof(RASCONNA));
        Count = 0;
        Result =
            ZYNRasCall<&RasEnumConnections>("RasEnumConnectionsA", Open.data(), &Bytes, &Count);
        if (Result != ERROR_BUFFER_TOO_SMALL) break;
        Open.resize(std::max<size_t>(Count, Bytes / sizeof(RASCONNA)) + 1);
    }
    if (!SetError(Result)) return false;
    // FConnectionCount counts every open connection, whether or not it matches the book.
    Count = std::min<DWORD>(Count, static_cast<DWORD>(Open.size()));
    FConnectionCount = static_cast<Integer>(Count);
    if (Count == 0) return false;
    auto NameOf = [](const RASCONNA& C) {
        return String(C.szEntryName, strnlen(C.szEntryName, sizeof C.szEntryName));
    };
    // With a loaded book, the first open connection whose name matches any entry, ignoring case,
    // is adopted and reported as external. If no name matches, the result is false and nothing is
    // adopted.
    if (FConnections->GetCount() > 0) {
        for (DWORD I = 0; I < Count; ++I)
            for (Integer J = 0; J < FConnections->GetCount(); ++J)
                if (SameText(NameOf(Open[I]), FConnections->Get(J))) {
                    FHandle = Open[I].hrasconn;
                    FActiveConnection = NameOf(Open[I]);
                    if (FOnExternalConnect) FOnExternalConnect(this, FActiveConnection);
                    return true;
                }
        return false;
    }
    // With an empty list, the book is reloaded and the first open connection is adopted whatever
    // its name, then reported through OnConnectionExists.
    UpdateRAS();
    FHandle = Open[0].hrasconn;
    FActiveConnection = NameOf(Open[0]);
    if (FOnConnectionExists) FOnConnectionExists(this, FActiveConnection);
    return true;
}

bool TZYNRASManager::GetConnected() {
    if (!GetInstalled()) return false;
    GetActiveConnection();
    return FHandle != nullptr;
}

// True only when the open connection is the selected entry, compared without case; any other open
// connection makes it false.
bool TZYNRASManager::GetActive() {
    return GetActiveConnection() && SameText(FActiveConnection, FConnection);
}

// Acts only on a change, so setting true while the entry is up dials nothing. When a different
// connection is open, Connect refuses and reports that.
void TZYNRASManager::SetActive(bool Value) {
    const bool Now = GetActive();
    if (!Value && Now) Disconnect();
    if (Value && !Now) Connect();
}

// The dialog is owned by the state window. Afterwards, OnNewPhoneEntry gets the last name in the
// reloaded list.
bool TZYNRASManager::CreateEntry() {
    if (!GetInstalled()) return false;
    if (!SetError(ZYNRasCall<&RasCreatePhonebookEntry>("RasCreatePhonebookEntryA", FStateWindow,
                                                       PhonebookArg(FPhonebook))))
        return false;
    UpdateRAS();
    if (FOnNewPhoneEntry && FConnections->GetCount() > 0)
        FOnNewPhoneEntry(this, FConnections->Get(FConnections->GetCount() - 1));
    return true;
}

// The book is reloaded even when no name was given or the library is missing.
bool TZYNRASManager::ConfigureEntry(const String& EntryName) {
    bool Result = false;
    if (GetInstalled() && !EntryName.empty())
        Result = SetError(ZYNRasCall<&RasEditPhonebookEntry>(
            "RasEditPhonebookEntryA", FStateWindow, PhonebookArg(FPhonebook), EntryName.c_str()));
    UpdateRAS();
    return Result;
}

// BeforeDeleteEntry may set DoDelete to false; a vetoed delete returns true and tells
// AfterDeleteEntry false. If the deleted entry was the selected one, it is deselected before the
// reload.
bool TZYNRASManager::DeleteEntry(const String& EntryName) {
    if (!GetInstalled() || EntryName.empty()) return false;
    bool DoDelete = true;
    if (FBeforeDeleteEntry) FBeforeDeleteEntry(this, DoDelete);
    if (!DoDelete) {
        if (FAfterDeleteEntry) FAfterDeleteEntry(this, false);
        return true;
    }
    // A refusal is reported and answered as such: the entry is still there.
    const bool Deleted = SetError(ZYNRasCall<&RasDeleteEntry>(
        "RasDeleteEntryA", PhonebookArg(FPhonebook), EntryName.c_str()));
    if (Deleted) {
        if (SameText(FConnection, EntryName)) FConnection.clear();
        UpdateRAS();
    }
    if (FAfterDeleteEntry) FAfterDeleteEntry(this, Deleted);
    return Deleted;
}

// Maps each known dial state code to the event field fired for it. The map is built on first use,
// and an unmapped code goes to OnMsgOther with its value.
void TZYNRASManager::FireState(DWORD State) {
    using Event = TNotifyEvent TZYNRASManager::*;
    static const std::map<DWORD, Event> Events{
        {0, &TZYNRASManager::FOnMsgOpenPort},
        {1, &TZYNRASManager::FOnMsgPortOpened},
        {2, &TZYNRASManager::FOnMsgConnectDevice},
        {3, &TZYNRASManager::FOnMsgDeviceConnected},
        {4, &TZYNRASManager::FOnMsgAllDevicesConnected},
        {5, &TZYNRASManager::FOnMsgAuthenticate},
        {6, &TZYNRASManager::FOnMsgAuthNotify},
        {7, &TZYNRASManager::FOnMsgAuthRetry},
        {8, &TZYNRASManager::FOnMsgAuthCallback},
        {9, &TZYNRASManager::FOnMsgAuthChangePassword},
        {10, &TZYNRASManager::FOnMsgAuthProject},
        {11, &TZYNRASManager::FOnMsgAuthLinkSpeed},
        {12, &TZYNRASManager::FOnMsgAuthAck},
        {13, &TZYNRASManager::FOnMsgReAuthenticate},
        {14, &TZYNRASManager::FOnMsgAuthenticated},
        {15, &TZYNRASManager::FOnMsgPrepareForCallback},
        {16, &TZYNRASManager::FOnMsgWaitForModemReset},
        {17, &TZYNRASManager::FOnMsgWaitForCallback},
        {18, &TZYNRASManager::FOnMsgProjected},
        {19, &TZYNRASManager::FOnMsgStartAuthentication},
        {20, &TZYNRASManager::FOnMsgCallBackComplete},
        {21, &TZYNRASManager::FOnMsgLogonNetwork},
        {22, &TZYNRASManager::FOnMsgSubEntryConnected},
        {23, &TZYNRASManager::FOnMsgSubEntryDisconnected},
        {4096, &TZYNRASManager::FOnMsgInteractive},
        {4097, &TZYNRASManager::FOnMsgRetryAuthentication},
        {4098, &TZYNRASManager::FOnMsgCallbackSetByCaller},
        {4099, &TZYNRASManager::FOnMsgPasswordExpired},
        {8192, &TZYNRASManager::FOnMsgConnected},
        {8193, &TZYNRASManager::FOnMsgDisconnected},
    };
    auto It = Events.find(State);
    if (It == Events.end()) {
        if (FOnMsgOther) FOnMsgOther(this, State);
    } else if (const TNotifyEvent& E = this->*(It->second)) {
        E(this);
    }
}

// Returns false when the dial failed. The events for the state fire before the error is handled,
// so a handler sees the failing state first.
bool TZYNRASManager::HandleDialState(DWORD State, DWORD Error) {
    FireState(State);
    if (FOnMsgAny) FOnMsgAny(this, State);
    if (State == RASCS_Connected && FOnConnected) FOnConnected(this);
    if (Error == 0) return true;
    // A dial that failed on the way: its error is reported and its handle hung up, so that
    // the entry can be dialled again.
    SetError(Error);
    if (FHandle) SetError(ZYNRasCall<&RasHangUp>("RasHangUpA", FHandle));
    FHandle = nullptr;
    FActiveConnection.clear();
    if (FOnConnectFailed) FOnConnectFailed(this);
    return false;
}

// Every message, including the dial states, is passed on to DefWindowProc afterwards. States that
// arrive while the component is being destroyed are not handled.
void TZYNRASManager::Hooked(TMessage& Msg) {
    if (Msg.Msg == ZYN_RASDIALEVENT && GetInstalled() && !ZYNHasState(this, csDestroying))
        HandleDialState(static_cast<DWORD>(Msg.WParam), static_cast<DWORD>(Msg.LParam));
    Msg.Result = DefWindowProc(FStateWindow, Msg.Msg, Msg.WParam, Msg.LParam);
}

// Without a handle, each tick looks for a connection to adopt. With one, only ERROR_INVALID_HANDLE
// counts as gone; any other status result leaves the connection as it is. The tick interval comes
// from CheckStatus.
void TZYNRASManager::OnRasTimer(TObject*) {
    if (!GetInstalled() || ZYNHasState(this, csDestroying)) return;
    if (!FHandle) {
        GetActiveConnection();
        return;
    }
    RASCONNSTATUSA Status{};
    Status.dwSize = RASCONNSTATUS_SIZE;
    if (ZYNRasCall<&RasGetConnectStatus>("RasGetConnectStatusA", FHandle, &Status) ==
        static_cast<DWORD>(ERROR_INVALID_HANDLE)) {
        FHandle = nullptr;
        FActiveConnection.clear();
        if (FOnDisconnected) FOnDisconnected(this);
    }
}
