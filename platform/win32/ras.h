// Remote access (dial-up networking) of the OS model: phone books, stored dial credentials,
// dialling, the open connections of the session and the entry dialogs.
//
// Phone books are INI-format files (one section per entry); the default one is
// <profile>/ras/rasphone.pbk. Dial credentials never go into a phone book: they are kept in
// <profile>/ras/credentials, a file only its owner may read (mode 0600). Connections belong to
// the desktop session (one file each in <session>/ras), so every process of the session sees
// them and may hang them up. A dial runs on a service thread of its own that walks the dialling
// states and calls the caller's notifier on that thread; how a dial of an entry goes (which
// state it stops at, with which error, how fast) is scripted per entry through the control
// surface below or `zyndesk ras script`. See docs/ras.md.
//
// The records carry a size tag in their first field; the tags are version numbers (older and
// newer layouts of the same record), checked against the versions the functions know, and a
// wrong tag gives ERROR_INVALID_SIZE. The structures below always hold every field of the
// newest version, so an array of them has the stride sizeof(record).
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"
#include "platform/win32/windef.h"

struct HRASCONN__;
using HRASCONN = HRASCONN__*;

// Field widths, without the terminator.
inline constexpr int RAS_MaxEntryName = 256;
inline constexpr int RAS_MaxPhoneNumber = 128;
inline constexpr int RAS_MaxCallbackNumber = 128;
inline constexpr int RAS_MaxAreaCode = 10;
inline constexpr int RAS_MaxDeviceType = 16;
inline constexpr int RAS_MaxDeviceName = 128;
inline constexpr int RAS_MaxPadType = 32;
inline constexpr int RAS_MaxX25Address = 200;
inline constexpr int RAS_MaxFacilities = 200;
inline constexpr int RAS_MaxUserData = 200;
inline constexpr int RAS_MaxUserName = 256;
inline constexpr int RAS_MaxPassword = 256;
inline constexpr int RAS_MaxDomain = 15;
inline constexpr int RAS_MaxPath = 260;

// The size tags the model knows.
inline constexpr DWORD RASENTRYNAME_SIZE = 264;
inline constexpr DWORD RASCONN_SIZE = 412;
inline constexpr DWORD RASCONNSTATUS_SIZE = 160;
inline constexpr DWORD RASDIALPARAMS_SIZE_V400 = 1052;
inline constexpr DWORD RASDIALPARAMS_SIZE_V401 = 1060;
inline constexpr DWORD RASENTRY_SIZE_V400 = 1768;
inline constexpr DWORD RASENTRY_SIZE_V401 = 1796;

struct RASENTRYNAMEA {
    DWORD dwSize;
    char szEntryName[RAS_MaxEntryName + 1];
};

struct RASCONNA {
    DWORD dwSize;
    HRASCONN hrasconn;
    char szEntryName[RAS_MaxEntryName + 1];
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

struct RASCONNSTATUSA {
    DWORD dwSize;
    DWORD rasconnstate;
    DWORD dwError;
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

struct RASDIALPARAMSA {
    DWORD dwSize;
    char szEntryName[RAS_MaxEntryName + 1];
    char szPhoneNumber[RAS_MaxPhoneNumber + 1];
    char szCallbackNumber[RAS_MaxCallbackNumber + 1];
    char szUserName[RAS_MaxUserName + 1];
    char szPassword[RAS_MaxPassword + 1];
    char szDomain[RAS_MaxDomain + 1];
    DWORD dwSubEntry;    // newer version only
    DWORD dwCallbackId;  // newer version only
};

struct RASIPADDR {
    BYTE a;
    BYTE b;
    BYTE c;
    BYTE d;
};

struct RASENTRYA {
    DWORD dwSize;
    DWORD dwfOptions;
    DWORD dwCountryID;
    DWORD dwCountryCode;
    char szAreaCode[RAS_MaxAreaCode + 1];
    char szLocalPhoneNumber[RAS_MaxPhoneNumber + 1];
    DWORD dwAlternateOffset;
    RASIPADDR ipaddr;
    RASIPADDR ipaddrDns;
    RASIPADDR ipaddrDnsAlt;
    RASIPADDR ipaddrWins;
    RASIPADDR ipaddrWinsAlt;
    DWORD dwFrameSize;
    DWORD dwfNetProtocols;
    DWORD dwFramingProtocol;
    char szScript[RAS_MaxPath];
    char szAutodialDll[RAS_MaxPath];
    char szAutodialFunc[RAS_MaxPath];
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
    char szX25PadType[RAS_MaxPadType + 1];
    char szX25Address[RAS_MaxX25Address + 1];
    char szX25Facilities[RAS_MaxFacilities + 1];
    char szX25UserData[RAS_MaxUserData + 1];
    DWORD dwChannels;
    DWORD dwReserved1;  // newer version only
    DWORD dwReserved2;  // newer version only
};

// Option bits of dwfOptions (bit n = 1 << n) and protocol flags.
inline constexpr DWORD RASEO_UseCountryAndAreaCodes = 0x00000001;
inline constexpr DWORD RASEO_SpecificIpAddr = 0x00000002;
inline constexpr DWORD RASNP_NetBEUI = 0x00000001;
inline constexpr DWORD RASNP_Ipx = 0x00000002;
inline constexpr DWORD RASNP_Ip = 0x00000004;
inline constexpr DWORD RASFP_Ppp = 0x00000001;

// Dialling states, in the order a dial passes them.
inline constexpr DWORD RASCS_OpenPort = 0;
inline constexpr DWORD RASCS_PortOpened = 1;
inline constexpr DWORD RASCS_ConnectDevice = 2;
inline constexpr DWORD RASCS_DeviceConnected = 3;
inline constexpr DWORD RASCS_AllDevicesConnected = 4;
inline constexpr DWORD RASCS_Authenticate = 5;
inline constexpr DWORD RASCS_AuthNotify = 6;
inline constexpr DWORD RASCS_AuthProject = 10;
inline constexpr DWORD RASCS_Authenticated = 14;
inline constexpr DWORD RASCS_Projected = 18;
inline constexpr DWORD RASCS_Connected = 0x2000;
inline constexpr DWORD RASCS_Disconnected = 0x2001;

// The message a notifier of type 0 gets.
inline constexpr UINT WM_RASDIALEVENT = 0xCCCD;
// Notifier type 0: called on the dial's service thread for every state.
using RASDIALFUNC = void (*)(UINT unMsg, DWORD rasconnstate, DWORD dwError);

// Results (0 is success). Win32 codes (ERROR_INVALID_HANDLE, ...) are returned too.
inline constexpr DWORD PENDING = 600;
inline constexpr DWORD ERROR_INVALID_PORT_HANDLE = 601;
inline constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
inline constexpr DWORD ERROR_CANNOT_OPEN_PHONEBOOK = 621;
inline constexpr DWORD ERROR_CANNOT_LOAD_PHONEBOOK = 622;
inline constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
inline constexpr DWORD ERROR_CANNOT_WRITE_PHONEBOOK = 624;
inline constexpr DWORD ERROR_CORRUPT_PHONEBOOK = 625;
inline constexpr DWORD ERROR_USER_DISCONNECTION = 631;
inline constexpr DWORD ERROR_INVALID_SIZE = 632;
inline constexpr DWORD ERROR_PORT_NOT_AVAILABLE = 633;
inline constexpr DWORD ERROR_NO_CONNECTION = 668;
inline constexpr DWORD ERROR_LINE_BUSY = 676;
inline constexpr DWORD ERROR_NO_ANSWER = 678;
inline constexpr DWORD ERROR_NO_CARRIER = 679;
inline constexpr DWORD ERROR_NO_DIALTONE = 680;
inline constexpr DWORD ERROR_AUTHENTICATION_FAILURE = 691;

DWORD RasDial(void* lpRasDialExtensions, const char* lpszPhonebook, RASDIALPARAMSA* lpRasDialParams,
              DWORD dwNotifierType, void* lpvNotifier, HRASCONN* lphRasConn);
DWORD RasHangUp(HRASCONN hrasconn);
DWORD RasGetConnectStatus(HRASCONN hrasconn, RASCONNSTATUSA* lprasconnstatus);
// On ERROR_BUFFER_TOO_SMALL *lpcb holds the size needed and *lpcConnections the count.
DWORD RasEnumConnections(RASCONNA* lprasconn, DWORD* lpcb, DWORD* lpcConnections);
DWORD RasEnumEntries(const char* reserved, const char* lpszPhonebook, RASENTRYNAMEA* lprasentryname,
                     DWORD* lpcb, DWORD* lpcEntries);
DWORD RasGetEntryDialParams(const char* lpszPhonebook, RASDIALPARAMSA* lprasdialparams,
                            BOOL* lpfPassword);
// Stores the user name, password (unless fRemovePassword) and domain of an entry.
DWORD RasSetEntryDialParams(const char* lpszPhonebook, RASDIALPARAMSA* lprasdialparams,
                            BOOL fRemovePassword);
// lpRasEntry null with *lpdwEntryInfoSize 0: the size needed (ERROR_BUFFER_TOO_SMALL).
DWORD RasGetEntryProperties(const char* lpszPhonebook, const char* lpszEntry, RASENTRYA* lpRasEntry,
                            DWORD* lpdwEntryInfoSize, BYTE* lpbDeviceInfo,
                            DWORD* lpdwDeviceInfoSize);
// Creates the entry (and the phone book) when it does not exist.
DWORD RasSetEntryProperties(const char* lpszPhonebook, const char* lpszEntry, RASENTRYA* lpRasEntry,
                            DWORD dwEntryInfoSize, BYTE* lpbDeviceInfo, DWORD dwDeviceInfoSize);
DWORD RasDeleteEntry(const char* lpszPhonebook, const char* lpszEntry);
DWORD RasGetErrorString(UINT uErrorValue, char* lpszErrorString, DWORD cBufSize);
// The entry dialogs: modal windows owned by hwnd. ERROR_CANCELLED when the user cancels.
DWORD RasCreatePhonebookEntry(HWND hwnd, const char* lpszPhonebook);
DWORD RasEditPhonebookEntry(HWND hwnd, const char* lpszPhonebook, const char* lpszEntryName);

// Caption and class of the entry dialog.
inline constexpr const char* ZYN_RASENTRY_CLASS = "ZynRasEntryDialog";
inline constexpr const char* ZYN_RASENTRY_NEW = "New Dial-up Entry";
inline constexpr const char* ZYN_RASENTRY_EDIT = "Edit Dial-up Entry";

// ---------------------------------------------------------------------------------------------
// Control surface

// The default phone book, the credentials file and the session's connection folder.
String ZynRasDefaultPhonebook();
String ZynRasCredentialsFile();
String ZynRasConnectionFolder();
// The phone book a caller's path stands for (empty: the default one).
String ZynRasPhonebookPath(const char* lpszPhonebook);

// How a dial of an entry goes. A dial walks the states from RASCS_OpenPort to RASCS_Connected;
// with FailAt set it stops at that state (which its notifier gets with Error) and the
// connection stays, failed, until it is hung up.
struct TZynRasDialScript {
    bool Fails = false;
    DWORD FailAt = RASCS_Authenticate;
    DWORD Error = ERROR_AUTHENTICATION_FAILURE;
    DWORD StepMs = 10;  // the time each state takes
};
void ZynRasSetDialScript(const String& Entry, const TZynRasDialScript& Script);
TZynRasDialScript ZynRasDialScript(const String& Entry);
void ZynRasClearDialScripts();

// One connection of the session.
struct TZynRasConnection {
    HRASCONN Handle = nullptr;
    String Entry;
    String Phonebook;
    DWORD State = RASCS_OpenPort;
    DWORD Error = 0;
    DWORD OwnerProcess = 0;
    Int64 Opened = 0;  // when it was opened, microseconds of the wall clock
};
std::vector<TZynRasConnection> ZynRasConnections();
// Opens a connection as another program of the session would (already connected, no thread).
HRASCONN ZynRasOpenExternal(const String& Entry, const String& Phonebook = String());
// Hangs up every connection of the entry; the number hung up.
int ZynRasHangUpEntry(const String& Entry);
// The state names the model uses in listings ("Connected", "Authenticate", ...).
String ZynRasStateName(DWORD State);

// The dial states a successful dial passes, in order.
const std::vector<DWORD>& ZynRasDialStates();

namespace RasDetail {
// Creates Path (and its folder) when missing and makes it readable by its owner only.
bool MakePrivateFile(const String& Path);
// The current permission bits of a file, or -1.
int FileMode(const String& Path);
}  // namespace RasDetail
