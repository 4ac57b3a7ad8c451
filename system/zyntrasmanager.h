// TZYNRASManager: dial-up networking behind one component. It lists the entries of a phone
// book, exposes the selected entry's settings (TZYNRASProperties), dials and hangs up, runs
// the system's entry dialogs, reports every dialling state as an event in the GUI thread and
// notices connections opened or closed elsewhere by polling.
//
// The remote-access library is bound at run time: without it (or without one of its entry
// points) the component reports that RAS is not installed and does nothing else.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/classes/stringlist.h"
#include "platform/classes/thread.h"
#include "platform/rtl/tset.h"
#include "platform/win32/ras.h"
#include "platform/win32/user.h"
#include "system/zynsystemclass.h"

ZYN_ENUM(TZYNConnectionOptionFlags, coUseCountryAndAreaCodes, coSpecificIpAddr,
         coSpecificNameServers, coIpHeaderCompression, coRemoteDefaultGateway,
         coDisableLcpExtensions, coTerminalBeforeDial, coTerminalAfterDial, coModemLights,
         coSwCompression, coRequireEncryptedPw, coRequireMsEncryptedPw, coRequireDataEncryption,
         coNetworkLogon, coUseLogonCredentials, coPromoteAlternates, coSecureLocalFiles);
using TZYNConnectionOptions = TSet<TZYNConnectionOptionFlags>;
ZYN_ENUM(TZYNNetProtocolsFlags, npIPX, npTCPIP, npNETBEUI);
using TZYNNetProtocols = TSet<TZYNNetProtocolsFlags>;
ZYN_ENUM(TZYNFramingProtocolsFlags, fpPPP, fpSLIP, fpRAS);
using TZYNFramingProtocols = TSet<TZYNFramingProtocolsFlags>;

using TZYNOnChangeConnection =
    std::function<void(TObject* Sender, const String& OldConnection, const String& NewConnection)>;
using TZYNOnConnectionExists = std::function<void(TObject* Sender, const String& Connection)>;
using TZYNOnNewPhoneEntry = TZYNOnConnectionExists;
using TZYNOnRasMessage = std::function<void(TObject* Sender, Cardinal RasMessage)>;
using TZYNOnRasError =
    std::function<void(TObject* Sender, const String& RasMessage, Cardinal error)>;
using TZYNOnRasDelAfter = std::function<void(TObject* Sender, bool Success)>;
using TZYNOnRasDelBefore = std::function<void(TObject* Sender, bool& DoDelete)>;

class TZYNRASManager;

// The polling timer: its thread sleeps Interval ms and runs the tick in the GUI thread. A
// change of Enabled or Interval, and destruction, wake it at once.
class TZYNRASTimer : public TObject {
public:
    TZYNRASTimer();
    ~TZYNRASTimer() override;

    bool GetEnabled() const;
    void SetEnabled(bool Value);
    Integer GetInterval() const;
    void SetInterval(Integer Value);
    TNotifyEvent GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value) { FOnTimer = std::move(Value); }
    TThreadPriority GetPriority() const;
    void SetPriority(TThreadPriority Value);

private:
    friend class TZYNRasTimerThread;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FEnabled = true;
    Integer FInterval = 1000;
    bool FStopping = false;
    TNotifyEvent FOnTimer;
    std::unique_ptr<TThread> FThread;
};

// The stored settings of the manager's selected entry, read from RAS at every read and
// written back whole at every write.
class TZYNRASProperties : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNRASProperties(TZYNRASManager* AManager) : FManager(AManager) {}

    TZYNConnectionOptions GetOptions();
    void SetOptions(TZYNConnectionOptions Value);
    Cardinal GetCountryID();
    void SetCountryID(Cardinal Value);
    Cardinal GetCountryCode();
    void SetCountryCode(Cardinal Value);
    String GetAreaCode();
    void SetAreaCode(const String& Value);
    String GetPhoneNumber();
    void SetPhoneNumber(const String& Value);
    String GetIPAddress();
    void SetIPAddress(const String& Value);
    String GetIPAddressDNS();
    void SetIPAddressDNS(const String& Value);
    String GetIPAddressDNSAlt();
    void SetIPAddressDNSAlt(const String& Value);
    String GetIPAddressWINS();
    void SetIPAddressWINS(const String& Value);
    String GetIPAddressWINSAlt();
    void SetIPAddressWINSAlt(const String& Value);
    Cardinal GetFrameSize();
    void SetFrameSize(Cardinal Value);
    TZYNNetProtocols GetNetProtocols();
    void SetNetProtocols(TZYNNetProtocols Value);
    String GetScript();
    void SetScript(const String& Value);
    String GetAutoDialDLL();
    void SetAutoDialDLL(const String& Value);
    String GetAutoDialFunc();
    void SetAutoDialFunc(const String& Value);
    String GetDeviceType();
    void SetDeviceType(const String& Value);
    String GetDeviceName();
    void SetDeviceName(const String& Value);
    String GetX25PadType();
    void SetX25PadType(const String& Value);
    String GetX25Address();
    void SetX25Address(const String& Value);
    String GetX25Facilities();
    void SetX25Facilities(const String& Value);
    String GetX25UserData();
    void SetX25UserData(const String& Value);

    // Reloads the buffer; false (reported) when the entry cannot be read.
    bool Reload();

private:
    bool Selected() const;
    bool Write();
    // Changes the buffer through Change after a successful reload, then writes it.
    void Modify(const std::function<bool(RASENTRYA&)>& Change);
    template <size_t N>
    void SetText(char (RASENTRYA::*Field)[N], const String& Value);
    template <size_t N>
    String GetText(char (RASENTRYA::*Field)[N]);
    String GetAddress(RASIPADDR RASENTRYA::*Field);
    void SetAddress(RASIPADDR RASENTRYA::*Field, const String& Value, DWORD OptionBit);
    void Report(DWORD Code, DWORD BufferSize);

    TZYNRASManager* FManager;
    RASENTRYA FEntry{};
};

#define ZYN_RAS_STATE_EVENT(Name)        \
public:                                  \
    TNotifyEvent Get##Name() const {     \
        return F##Name;                  \
    }                                    \
    void Set##Name(TNotifyEvent Value) { \
        F##Name = std::move(Value);      \
    }                                    \
                                         \
private:                                 \
    TNotifyEvent F##Name

class TZYNRASManager : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNRASManager(TComponent* AOwner);
    ~TZYNRASManager() override;
    void Loaded() override;

    const String& GetPhonebook() const { return FPhonebook; }
    void SetPhonebook(const String& Value);
    const String& GetConnection() const { return FConnection; }
    void SetConnection(const String& Value);
    Integer GetCheckStatus() const { return FCheckStatus; }
    void SetCheckStatus(Integer Value);
    bool GetActive();
    void SetActive(bool Value);
    const String& GetUserName() const { return FUserName; }
    void SetUserName(const String& Value) { FUserName = Value; }
    const String& GetPassword() const { return FPassword; }
    void SetPassword(const String& Value) { FPassword = Value; }
    const String& GetDomain() const { return FDomain; }
    void SetDomain(const String& Value) { FDomain = Value; }
    bool GetInstalled() const;
    void SetInstalled(bool) {}
    TZYNRASProperties* GetProperties() const { return FProperties.get(); }

    TNotifyEvent GetOnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }
    TZYNOnRasDelBefore GetBeforeDeleteEntry() const { return FBeforeDeleteEntry; }
    void SetBeforeDeleteEntry(TZYNOnRasDelBefore Value) { FBeforeDeleteEntry = std::move(Value); }
    TZYNOnRasDelAfter GetAfterDeleteEntry() const { return FAfterDeleteEntry; }
    void SetAfterDeleteEntry(TZYNOnRasDelAfter Value) { FAfterDeleteEntry = std::move(Value); }
    TZYNOnChangeConnection GetOnChangeConnection() const { return FOnChangeConnection; }
    void SetOnChangeConnection(TZYNOnChangeConnection Value) {
        FOnChangeConnection = std::move(Value);
    }
    TNotifyEvent GetOnConnectFailed() const { return FOnConnectFailed; }
    void SetOnConnectFailed(TNotifyEvent Value) { FOnConnectFailed = std::move(Value); }
    TNotifyEvent GetOnConnected() const { return FOnConnected; }
    void SetOnConnected(TNotifyEvent Value) { FOnConnected = std::move(Value); }
    TNotifyEvent GetOnDisconnected() const { return FOnDisconnected; }
    void SetOnDisconnected(TNotifyEvent Value) { FOnDisconnected = std::move(Value); }
    TZYNOnConnectionExists GetOnConnectionExists() const { return FOnConnectionExists; }
    void SetOnConnectionExists(TZYNOnConnectionExists Value) {
        FOnConnectionExists = std::move(Value);
    }
    TZYNOnConnectionExists GetOnExternalConnect() const { return FOnExternalConnect; }
    void SetOnExternalConnect(TZYNOnConnectionExists Value) {
        FOnExternalConnect = std::move(Value);
    }
    TZYNOnNewPhoneEntry GetOnNewPhoneEntry() const { return FOnNewPhoneEntry; }
    void SetOnNewPhoneEntry(TZYNOnNewPhoneEntry Value) { FOnNewPhoneEntry = std::move(Value); }
    TZYNOnRasError GetOnRASError() const { return FOnRASError; }
    void SetOnRASError(TZYNOnRasError Value) { FOnRASError = std::move(Value); }
    TZYNOnRasMessage GetOnMsgOther() const { return FOnMsgOther; }
    void SetOnMsgOther(TZYNOnRasMessage Value) { FOnMsgOther = std::move(Value); }
    TZYNOnRasMessage GetOnMsgAny() const { return FOnMsgAny; }
    void SetOnMsgAny(TZYNOnRasMessage Value) { FOnMsgAny = std::move(Value); }

    ZYN_RAS_STATE_EVENT(OnMsgOpenPort);
    ZYN_RAS_STATE_EVENT(OnMsgPortOpened);
    ZYN_RAS_STATE_EVENT(OnMsgConnectDevice);
    ZYN_RAS_STATE_EVENT(OnMsgDeviceConnected);
    ZYN_RAS_STATE_EVENT(OnMsgAllDevicesConnected);
    ZYN_RAS_STATE_EVENT(OnMsgAuthenticate);
    ZYN_RAS_STATE_EVENT(OnMsgAuthNotify);
    ZYN_RAS_STATE_EVENT(OnMsgAuthRetry);
    ZYN_RAS_STATE_EVENT(OnMsgAuthCallback);
    ZYN_RAS_STATE_EVENT(OnMsgAuthChangePassword);
    ZYN_RAS_STATE_EVENT(OnMsgAuthProject);
    ZYN_RAS_STATE_EVENT(OnMsgAuthLinkSpeed);
    ZYN_RAS_STATE_EVENT(OnMsgAuthAck);
    ZYN_RAS_STATE_EVENT(OnMsgReAuthenticate);
    ZYN_RAS_STATE_EVENT(OnMsgAuthenticated);
    ZYN_RAS_STATE_EVENT(OnMsgPrepareForCallback);
    ZYN_RAS_STATE_EVENT(OnMsgWaitForModemReset);
    ZYN_RAS_STATE_EVENT(OnMsgWaitForCallback);
    ZYN_RAS_STATE_EVENT(OnMsgProjected);
    ZYN_RAS_STATE_EVENT(OnMsgStartAuthentication);
    ZYN_RAS_STATE_EVENT(OnMsgCallBackComplete);
    ZYN_RAS_STATE_EVENT(OnMsgLogonNetwork);
    ZYN_RAS_STATE_EVENT(OnMsgSubEntryConnected);
    ZYN_RAS_STATE_EVENT(OnMsgSubEntryDisconnected);
    ZYN_RAS_STATE_EVENT(OnMsgInteractive);
    ZYN_RAS_STATE_EVENT(OnMsgRetryAuthentication);
    ZYN_RAS_STATE_EVENT(OnMsgCallbackSetByCaller);
    ZYN_RAS_STATE_EVENT(OnMsgPasswordExpired);
    ZYN_RAS_STATE_EVENT(OnMsgConnected);
    ZYN_RAS_STATE_EVENT(OnMsgDisconnected);

public:
    // The entry names of the phone book; the setter copies.
    TStringList* GetConnections() const { return FConnections.get(); }
    void SetConnections(TStrings* Value) { FConnections->Assign(Value); }
    // The connection the component knows as open (nullptr: none) and its entry name.
    HRASCONN GetConnectionHandle() const { return FHandle; }
    const String& GetActiveConnectionName() const { return FActiveConnection; }
    // The number of connections the last enumeration found.
    Integer GetConnectionCount() const { return FConnectionCount; }
    // Dials this number instead of the entry's own when not empty.
    const String& GetOverridePhoneNumber() const { return FOverridePhoneNumber; }
    void SetOverridePhoneNumber(const String& Value) { FOverridePhoneNumber = Value; }
    TZYNRASTimer* GetTimer() const { return FTimer.get(); }
    // The window the dialling states are posted to; the parent of the entry dialogs.
    HWND GetStateWindow() const { return FStateWindow; }

    bool Connect();
    void Disconnect();
    // Finds the connection to follow: the one held, or an open connection of the session.
    bool GetActiveConnection();
    bool GetConnected();
    bool CreateEntry();
    bool ConfigureEntry(const String& EntryName);
    bool DeleteEntry(const String& EntryName);
    void UpdateRAS();
    bool LoadPhoneBook();
    void UpdateEntry();
    // 0 is success and silent; any other code is reported through OnRASError.
    bool SetError(DWORD Code);
    void Hooked(TMessage& Msg);
    void OnRasTimer(TObject* Sender);

    // The error text of a RAS code, in a buffer of Size characters ("" when RAS has none).
    String ErrorText(DWORD Code, DWORD Size = 513);
    // Reports an error with an explicit sender (the properties object reports its own).
    void ReportError(TObject* Sender, const String& Text, DWORD Code);

private:
    friend class TZYNRASProperties;
    bool HasEntry() const;
    bool HandleDialState(DWORD State, DWORD Error);
    void FireState(DWORD State);

    String FPhonebook;
    String FConnection;
    Integer FCheckStatus = 1000;
    String FUserName;
    String FPassword;
    String FDomain;
    bool FHasPassword = false;
    std::unique_ptr<TStringList> FConnections;
    HRASCONN FHandle = nullptr;
    String FActiveConnection;
    Integer FConnectionCount = 0;
    String FOverridePhoneNumber;
    HWND FStateWindow = nullptr;
    std::unique_ptr<TZYNRASTimer> FTimer;
    std::unique_ptr<TZYNRASProperties> FProperties;

    TNotifyEvent FOnUpdate;
    TZYNOnRasDelBefore FBeforeDeleteEntry;
    TZYNOnRasDelAfter FAfterDeleteEntry;
    TZYNOnChangeConnection FOnChangeConnection;
    TNotifyEvent FOnConnectFailed;
    TNotifyEvent FOnConnected;
    TNotifyEvent FOnDisconnected;
    TZYNOnConnectionExists FOnConnectionExists;
    TZYNOnConnectionExists FOnExternalConnect;
    TZYNOnNewPhoneEntry FOnNewPhoneEntry;
    TZYNOnRasError FOnRASError;
    TZYNOnRasMessage FOnMsgOther;
    TZYNOnRasMessage FOnMsgAny;
};

#undef ZYN_RAS_STATE_EVENT

// The message that carries a dialling state to the manager's window.
inline constexpr UINT ZYN_RASDIALEVENT = 52429;
// The codes the manager reports when the library or one of its entry points is missing.
inline constexpr DWORD ZYN_RAS_NOT_INSTALLED = 200;
inline constexpr DWORD ZYN_RAS_NO_FUNCTION = 201;
