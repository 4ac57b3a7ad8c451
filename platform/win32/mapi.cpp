// The mail client's settings, logon sessions, address book and buffers.
#include "platform/win32/mapi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/fielddialog.h"
#include "platform/win32/mapi_internal.h"
#include "platform/win32/profile.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/ras.h"
#include "platform/win32/registry.h"
#include "platform/win32/stdctrls.h"

namespace {

// Under HKEY_LOCAL_MACHINE, ZynMapiInstall sets the value "MAPI" here and ZynMapiUninstall deletes
// it.
constexpr const char* MessagingKey = "SOFTWARE\\Microsoft\\Windows Messaging Subsystem";
// Under HKEY_CURRENT_USER, holding the REG_SZ value "DefaultProfile".
constexpr const char* ProfilesKey = "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles";

// One per process. Lock guards all three members. NextSession is incremented before use, so the
// first handle is 0x5E5511. Buffers holds each block NewRecipient handed out and not yet freed.
struct TClientState {
    std::mutex Lock;
    std::map<LHANDLE, String> Sessions;  // handle -> profile
    LHANDLE NextSession = 0x5E5510;
    std::set<void*> Buffers;
};

// Built on first use; the lock inside makes later access from several threads consistent.
TClientState& Client() {
    static TClientState S;
    return S;
}

// A missing settings file, section or key all give an empty string.
String Setting(const String& Section, const char* Key) {
    char Buffer[1024];
    GetPrivateProfileString(Section.c_str(), Key, "", Buffer, sizeof Buffer,
                            ZynMapiSettingsFile().c_str());
    return Buffer;
}

void PutSetting(const String& Section, const char* Key, const String& Value) {
    RasDetail::MakePrivateFile(ZynMapiSettingsFile());
    WritePrivateProfileString(Section.c_str(), Key, Value.c_str(), ZynMapiSettingsFile().c_str());
}

String ProfileSection(const String& Name) {
    return "Profile " + Name;
}

// The profile's own spelling when it exists (names compare without regard to case).
bool FindProfile(const String& Name, TZynMapiProfile& Profile) {
    // An empty name or a missing settings file means no profile.
    if (Name.empty() || !FileExists(ZynMapiSettingsFile())) return false;
    const String Section = ProfileSection(Name);
    // A section counts as a profile only when it has an Address key. The probe's default "\x01"
    // comes back alone only when that key is absent, so an empty Address still counts. The name is
    // stored as the caller spelled it.
    char Probe[8];
    if (GetPrivateProfileString(Section.c_str(), "Address", "\x01", Probe, sizeof Probe,
                                ZynMapiSettingsFile().c_str()) == 1 &&
        Probe[0] == '\x01')
        return false;
    Profile.Name = Name;
    Profile.Password = Setting(Section, "Password");
    Profile.Address = Setting(Section, "Address");
    Profile.DisplayName = Setting(Section, "DisplayName");
    return true;
}

LHANDLE OpenSession(const String& Profile) {
    TClientState& S = Client();
    std::lock_guard G(S.Lock);
    // Each logon gets a fresh handle, even for a profile that already has a session.
    const LHANDLE H = ++S.NextSession;
    S.Sessions[H] = Profile;
    return H;
}

// The logon dialog: a profile and its password, checked before the dialog closes.
ULONG LogonDialog(ULONG_PTR UIParam, const String& Suggested, String& Profile) {
    // Check runs while the dialog is open: a non-empty message keeps it open, and an empty string
    // lets it close. Any result other than IDOK becomes MAPI_USER_ABORT.
    std::vector<TZynDialogField> Fields{{"Profile:", Suggested}, {"Password:", "", ES_PASSWORD}};
    const auto Check = [](const std::vector<TZynDialogField>& F) -> String {
        TZynMapiProfile P;
        if (!FindProfile(F[0].Value, P) || P.Password != F[1].Value)
            return "The profile name or the password is not valid.";
        return String();
    };
    if (ZynFieldDialog(reinterpret_cast<HWND>(UIParam), "ZynMailLogon", ZYN_MAPI_LOGON_CAPTION,
                       Fields, Check) != IDOK)
        return MAPI_USER_ABORT;
    TZynMapiProfile P;
    // The fields already passed Check, so the profile is read again only to fill Profile.
    FindProfile(Fields[0].Value, P);
    Profile = P.Name;
    return SUCCESS_SUCCESS;
}

struct TAddress {
    String Name;
    String Address;
};

std::vector<TAddress> AddressBook() {
    std::vector<TAddress> Book;
    if (!FileExists(ZynMapiSettingsFile())) return Book;
    // The section arrives as zero-separated "name=address" strings ending with an empty one,
    // within 64 KB. Entries without '=' are skipped, and file order is kept.
    std::vector<char> Buffer(65536);
    GetPrivateProfileSection("Address Book", Buffer.data(), static_cast<DWORD>(Buffer.size()),
                             ZynMapiSettingsFile().c_str());
    for (const char* P = Buffer.data(); *P; P += std::strlen(P) + 1) {
        const String Line = P;
        const auto Eq = Line.find('=');
        if (Eq != String::npos)
            Book.push_back({Trim(Line.substr(0, Eq)), Trim(Line.substr(Eq + 1))});
    }
    return Book;
}

void* NewRecipient(const String& Name, const String& Address) {
    // A single block holds the record followed by both strings, so one delete[] in MAPIFreeBuffer
    // releases everything. "Ann" and "SMTP:ann@host" add 4 + 14 bytes. The block is zero-filled,
    // so fields not set here are 0.
    const size_t Size = sizeof(MapiRecipDesc) + Name.size() + 1 + Address.size() + 1;
    char* Block = new char[Size]();
    auto* R = reinterpret_cast<MapiRecipDesc*>(Block);
    char* Text = Block + sizeof(MapiRecipDesc);
    std::memcpy(Text, Name.c_str(), Name.size() + 1);
    R->lpszName = Text;
    Text += Name.size() + 1;
    std::memcpy(Text, Address.c_str(), Address.size() + 1);
    R->lpszAddress = Text;
    R->ulRecipClass = MAPI_TO;
    TClientState& S = Client();
    std::lock_guard G(S.Lock);
    S.Buffers.insert(Block);
    return Block;
}

}  // namespace

namespace MapiDetail {

bool ValidSession(LHANDLE Session, String& Profile) {
    TClientState& S = Client();
    std::lock_guard G(S.Lock);
    auto It = S.Sessions.find(Session);
    if (It == S.Sessions.end()) return false;
    Profile = It->second;
    return true;
}

// A default profile without a password logs on silently. Otherwise the dialog appears only with
// MAPI_LOGON_UI. No session handle is opened here.
ULONG ImplicitLogon(ULONG_PTR UIParam, FLAGS Flags, String& Profile) {
    TZynMapiProfile P;
    if (FindProfile(DefaultProfile(), P) && P.Password.empty()) {
        Profile = P.Name;
        return SUCCESS_SUCCESS;
    }
    if (!(Flags & MAPI_LOGON_UI)) return MAPI_E_LOGIN_FAILURE;
    return LogonDialog(UIParam, DefaultProfile(), Profile);
}

// An unknown name yields a default-constructed profile.
TZynMapiProfile ProfileOf(const String& Name) {
    TZynMapiProfile P;
    FindProfile(Name, P);
    return P;
}

String DefaultProfile() {
    HKEY Key{};
    if (RegOpenKeyEx(HKEY_CURRENT_USER, ProfilesKey, 0, KEY_READ, &Key) != ERROR_SUCCESS)
        return String();
    char Buffer[256] = {};
    // Reading at most 255 bytes into a zeroed 256-byte buffer keeps a terminating zero even if the
    // stored value has none. A value of another type gives an empty name.
    DWORD Size = sizeof Buffer - 1, Type = 0;
    const LONG R = RegQueryValueEx(Key, "DefaultProfile", nullptr, &Type,
                                   reinterpret_cast<BYTE*>(Buffer), &Size);
    RegCloseKey(Key);
    return R == ERROR_SUCCESS && Type == REG_SZ ? String(Buffer) : String();
}

// First pass: an exact, case-insensitive match of the entry's name or address, and the first match
// wins. Second pass: entries whose name contains the query, compared upper-cased. With "Ann Smith"
// and "Ann Jones", "smith" resolves, while "ann" fails as ambiguous. Error is set only on failure.
bool LookUp(const String& Name, String& DisplayName, String& Address, ULONG& Error) {
    const std::vector<TAddress> Book = AddressBook();
    for (const TAddress& A : Book)
        if (SameText(A.Name, Name) || SameText(A.Address, Name)) {
            DisplayName = A.Name;
            Address = A.Address;
            return true;
        }
    std::vector<const TAddress*> Partial;
    for (const TAddress& A : Book)
        if (Pos(UpperCase(Name), UpperCase(A.Name)) > 0) Partial.push_back(&A);
    if (Partial.size() == 1) {
        DisplayName = Partial[0]->Name;
        Address = Partial[0]->Address;
        return true;
    }
    Error = Partial.empty() ? MAPI_E_UNKNOWN_RECIPIENT : MAPI_E_AMBIGUOUS_RECIPIENT;
    return false;
}

}  // namespace MapiDetail

using namespace MapiDetail;

// The mail folders and the settings file all sit under the profile folder's "mail".
String ZynMapiFolder() {
    return ZynProfileFolder() + "/mail";
}
String ZynMapiOutbox() {
    return ZynMapiFolder() + "/outbox";
}
String ZynMapiSentFolder() {
    return ZynMapiFolder() + "/sent";
}
String ZynMapiFaxOutbox() {
    return ZynMapiFolder() + "/faxout";
}
String ZynMapiSettingsFile() {
    return ZynMapiFolder() + "/client.ini";
}

void ZynMapiInstall() {
    RasDetail::MakePrivateFile(ZynMapiSettingsFile());
    // The stored size 2 covers "1" and its zero.
    RegSetKeyValue(HKEY_LOCAL_MACHINE, MessagingKey, "MAPI", REG_SZ, "1", 2);
}

void ZynMapiUninstall() {
    HKEY Key{};
    // Only the value goes; the key itself stays.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, MessagingKey, 0, KEY_WRITE, &Key) == ERROR_SUCCESS) {
        RegDeleteValue(Key, "MAPI");
        RegCloseKey(Key);
    }
}

// The section is named after Profile.Name. FindProfile recognises a profile by the Address key
// written here.
void ZynMapiSetProfile(const TZynMapiProfile& Profile) {
    const String Section = ProfileSection(Profile.Name);
    PutSetting(Section, "Password", Profile.Password);
    PutSetting(Section, "Address", Profile.Address);
    PutSetting(Section, "DisplayName", Profile.DisplayName);
}

void ZynMapiSetDefaultProfile(const String& Name) {
    RegSetKeyValue(HKEY_CURRENT_USER, ProfilesKey, "DefaultProfile", REG_SZ, Name.c_str(),
                   static_cast<DWORD>(Name.size() + 1));
}

void ZynMapiAddContact(const String& DisplayName, const String& Address) {
    // The display name is the key, so adding an existing name again writes over its address.
    PutSetting("Address Book", DisplayName.c_str(), Address);
}

void ZynMapiSetSmtpServer(const String& Host, Integer Port) {
    PutSetting("Client", "SmtpServer", Host);
    // The port is stored as decimal text.
    PutSetting("Client", "SmtpPort", IntToStr(Port));
}

// Counts recipient blocks handed out by MAPIResolveName and not yet given back to MAPIFreeBuffer.
int ZynMapiOpenBuffers() {
    TClientState& S = Client();
    std::lock_guard G(S.Lock);
    return static_cast<int>(S.Buffers.size());
}

ULONG MAPILogon(ULONG_PTR ulUIParam, const char* lpszProfileName, const char* lpszPassword,
                FLAGS flFlags, ULONG, LHANDLE* lplhSession) {
    // The handle is zeroed first, so every failure leaves 0 in it. A null password counts as
    // empty.
    if (!lplhSession) return MAPI_E_FAILURE;
    *lplhSession = 0;
    const String Name = lpszProfileName ? lpszProfileName : "";
    TZynMapiProfile P;
    String Profile;
    if (FindProfile(Name, P) && P.Password == (lpszPassword ? lpszPassword : "")) {
        Profile = P.Name;
    } else if (flFlags & MAPI_LOGON_UI) {
        // The dialog suggests the given name, or the default profile when none was given. A
        // profile found with a wrong password ends here too, or with MAPI_E_LOGIN_FAILURE without
        // the UI flag.
        const String Suggested = Name.empty() ? DefaultProfile() : Name;
        if (const ULONG R = LogonDialog(ulUIParam, Suggested, Profile)) return R;
    } else {
        return MAPI_E_LOGIN_FAILURE;
    }
    *lplhSession = OpenSession(Profile);
    return SUCCESS_SUCCESS;
}

ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR, FLAGS, ULONG) {
    TClientState& S = Client();
    std::lock_guard G(S.Lock);
    // An unknown handle, or one already logged off, gives MAPI_E_INVALID_SESSION.
    return S.Sessions.erase(lhSession) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

ULONG MAPIResolveName(LHANDLE lhSession, ULONG_PTR, const char* lpszName, FLAGS, ULONG,
                      MapiRecipDesc** lppRecip) {
    if (!lppRecip || !lpszName) return MAPI_E_FAILURE;
    *lppRecip = nullptr;
    String Profile;
    // Session 0 is accepted without a logon; any other handle must be open.
    if (lhSession && !ValidSession(lhSession, Profile)) return MAPI_E_INVALID_SESSION;
    const String Name = Trim(lpszName);
    String Display, Address;
    ULONG Error = MAPI_E_UNKNOWN_RECIPIENT;
    if (!LookUp(Name, Display, Address, Error)) {
        // Not in the address book: an address written out ("ann@host", "[SMTP:ann@host]")
        // stands for itself.
        String Bare = Name;
        if (Bare.size() > 2 && Bare.front() == '[' && Bare.back() == ']')
            Bare = Bare.substr(1, Bare.size() - 2);
        String Kind;
        const String Plain = SplitAddressType(Bare, Kind);
        // An ambiguous address-book match stays an error even when the text is a valid address.
        // Text that is not a valid address keeps MAPI_E_UNKNOWN_RECIPIENT.
        if (Error == MAPI_E_AMBIGUOUS_RECIPIENT || !ValidMailAddress(Plain)) return Error;
        Display = Plain;
        Address = "SMTP:" + Plain;
    }
    *lppRecip = static_cast<MapiRecipDesc*>(NewRecipient(Display, Address));
    return SUCCESS_SUCCESS;
}

ULONG MAPIFreeBuffer(void* pv) {
    // A null pointer is accepted. Only blocks registered by NewRecipient are deleted, so freeing
    // the same block twice, or a foreign pointer, returns MAPI_E_FAILURE instead of deleting. The
    // erase happens under the lock; the delete happens after it.
    if (!pv) return SUCCESS_SUCCESS;
    TClientState& S = Client();
    {
        std::lock_guard G(S.Lock);
        if (!S.Buffers.erase(pv)) return MAPI_E_FAILURE;
    }
    delete[] static_cast<char*>(pv);
    return SUCCESS_SUCCESS;
}

ULONG MAPIFindNext(LHANDLE, ULONG_PTR, const char*, const char*, FLAGS, ULONG, char*) {
    return MAPI_E_NO_MESSAGES;
}

ULONG MAPIReadMail(LHANDLE, ULONG_PTR, const char*, FLAGS, ULONG, MapiMessage** lppMessage) {
    if (lppMessage) *lppMessage = nullptr;
    return MAPI_E_INVALID_MESSAGE;
}

ULONG MAPIDeleteMail(LHANDLE, ULONG_PTR, const char*, FLAGS, ULONG) {
    return MAPI_E_INVALID_MESSAGE;
}

ULONG MAPISaveMail(LHANDLE, ULONG_PTR, MapiMessage*, FLAGS, ULONG, char*) {
    return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPISendDocuments(ULONG_PTR, const char*, const char*, const char*, ULONG) {
    return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPIDetails(LHANDLE, ULONG_PTR, MapiRecipDesc*, FLAGS, ULONG) {
    return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPIAddress(LHANDLE, ULONG_PTR, const char*, ULONG, const char*, ULONG, MapiRecipDesc*, FLAGS,
                  ULONG, ULONG* lpnNewRecips, MapiRecipDesc** lppNewRecips) {
    // The out-parameters are cleared before refusing, so a caller reading them sees no recipients.
    if (lpnNewRecips) *lpnNewRecips = 0;
    if (lppNewRecips) *lppNewRecips = nullptr;
    return MAPI_E_NOT_SUPPORTED;
}

std::vector<String> ZynMapiMessages(const String& Folder) {
    std::vector<String> Files;
    TSearchRec F;
    // Only ".eml" and ".fax" files count, in any letter case, and names starting with a dot are
    // skipped. A missing folder gives an empty list. Sorting the full paths byte-wise gives a
    // stable order.
    if (FindFirst(Folder + "/*", 0, F) == 0) {
        do {
            const String Ext = LowerCase(ExtractFileExt(F.Name));
            if ((Ext == ".eml" || Ext == ".fax") && F.Name[0] != '.')
                Files.push_back(Folder + "/" + F.Name);
        } while (FindNext(F) == 0);
        FindClose(F);
    }
    std::sort(Files.begin(), Files.end());
    return Files;
}
