// Phone books, dial credentials and error texts of the remote-access model.
#include <algorithm>
#include <cstring>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/profile.h"
#include "platform/win32/profilefolder.h"
#include "platform/win32/ras.h"
#include "platform/win32/ras_internal.h"
#include "platform/win32/winerror.h"

namespace {

// Only the two RASENTRY layout tags pass; callers answer any other dwSize with ERROR_INVALID_SIZE.
bool KnownEntrySize(DWORD Size) {
    return Size == RASENTRY_SIZE_V400 || Size == RASENTRY_SIZE_V401;
}

bool KnownDialParamsSize(DWORD Size) {
    return Size == RASDIALPARAMS_SIZE_V400 || Size == RASDIALPARAMS_SIZE_V401;
}

// Tab passes because the profile format treats it as a blank; any other byte below 0x20 cuts a
// value on reading and refuses a write.
bool IsControl(char C) {
    return static_cast<unsigned char>(C) < 0x20 && C != '\t';
}

// Reads one value of a phone-book section; values longer than any field are cut, and so is a
// value at a control character (a damaged file), which no field can hold.
String ReadValue(const String& Book, const String& Entry, const char* Key) {
    // 1024 exceeds every field (the widest holds 259 characters), so a longer value comes back cut
    // to 1023 characters and CopyField cuts it further.
    char Buffer[1024];
    GetPrivateProfileString(Entry.c_str(), Key, "", Buffer, sizeof Buffer, Book.c_str());
    String Value = Buffer;
    // Everything from the first control byte on is dropped, so 555, a control byte and 12 read as
    // 555.
    const auto Bad = std::find_if(Value.begin(), Value.end(), IsControl);
    Value.erase(Bad, Value.end());
    return Value;
}

// A decimal number of a phone book: anything else reads as 0 (the file comes from outside).
DWORD ReadNumber(const String& Book, const String& Entry, const char* Key) {
    // Ten digits at most keep the sum within uint64_t, and the check below then rejects what a
    // DWORD cannot hold: 4294967295 stays, 4294967296 reads as 0. A sign gives 0.
    const String V = Trim(ReadValue(Book, Entry, Key));
    if (V.empty() || V.size() > 10) return 0;
    uint64_t N = 0;
    for (char C : V) {
        if (C < '0' || C > '9') return 0;
        N = N * 10 + static_cast<uint64_t>(C - '0');
    }
    return N > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(N);
}

// "a.b.c.d" with each part 0..255; anything else is 0.0.0.0.
RASIPADDR ReadAddress(const String& Book, const String& Entry, const char* Key) {
    const String V = Trim(ReadValue(Book, Entry, Key));
    BYTE Parts[4] = {0, 0, 0, 0};
    size_t Part = 0, Digits = 0;
    unsigned Value = 0;
    for (size_t I = 0; I <= V.size(); ++I) {
        const char C = I < V.size() ? V[I] : '.';
        // Digits < 3 sends a fourth digit to the failure branch, so 0001 fails and Value stays
        // within 999 before the 255 check; Part < 4 rejects a fifth part.
        if (C >= '0' && C <= '9' && Digits < 3) {
            Value = Value * 10 + static_cast<unsigned>(C - '0');
            ++Digits;
        } else if (C == '.' && Digits > 0 && Value <= 255 && Part < 4) {
            Parts[Part++] = static_cast<BYTE>(Value);
            Value = 0;
            Digits = 0;
        } else {
            return RASIPADDR{0, 0, 0, 0};
        }
    }
    if (Part != 4) return RASIPADDR{0, 0, 0, 0};
    return RASIPADDR{Parts[0], Parts[1], Parts[2], Parts[3]};
}

String AddressText(const RASIPADDR& A) {
    return IntToStr(A.a) + "." + IntToStr(A.b) + "." + IntToStr(A.c) + "." + IntToStr(A.d);
}

template <size_t N>
void CopyField(char (&Field)[N], const String& Value) {
    const size_t Count = std::min(Value.size(), N - 1);
    std::memcpy(Field, Value.data(), Count);
    Field[Count] = '\0';
}

// A field of a caller's record, which may lack its terminator.
template <size_t N>
String FieldText(const char (&Field)[N]) {
    // strnlen stops at N, so an unterminated full field yields all N characters and nothing beyond
    // it.
    return String(Field, strnlen(Field, N));
}

// A value as a section line must hold it: quoted when reading would otherwise change it
// (blanks at either end, or quotes around it).
String Quoted(const String& V) {
    if (V.empty()) return V;
    const bool Enclosed = V.size() >= 2 && (V[0] == '"' || V[0] == '\'') && V.back() == V[0];
    const auto Blank = [](char C) { return C == ' ' || C == '\t'; };
    // Reading strips the outer blanks and one pair of matching quotes. So a value with a blank at
    // either end, or already enclosed in matching quotes, gets one more pair of double quotes and
    // reads back unchanged; an empty value stays empty.
    if (Enclosed || Blank(V.front()) || Blank(V.back())) return '"' + V + '"';
    return V;
}

// Line breaks and other control characters cannot be kept in a value line.
bool HasControl(const String& S) {
    return std::any_of(S.begin(), S.end(), IsControl);
}

// The phone-book lines of an entry, one "Name=Value" each.
std::vector<String> EntryLines(const RASENTRYA& E) {
    auto Num = [](const char* Key, DWORD V) {
        // The cast to Int64 keeps every DWORD non-negative, so 0xFFFFFFFF is written as 4294967295
        // and ReadNumber reads it back.
        return String(Key) + "=" + IntToStr(static_cast<Int64>(V));
    };
    auto Text = [](const char* Key, const String& V) { return String(Key) + "=" + Quoted(V); };
    // The keys must match those ReadEntry reads; WriteEntry takes the text before each '=' as the
    // set of keys it replaces in an existing section.
    return {Num("Options", E.dwfOptions),
            Num("CountryID", E.dwCountryID),
            Num("CountryCode", E.dwCountryCode),
            Text("AreaCode", FieldText(E.szAreaCode)),
            Text("PhoneNumber", FieldText(E.szLocalPhoneNumber)),
            Text("IpAddress", AddressText(E.ipaddr)),
            Text("IpDnsAddress", AddressText(E.ipaddrDns)),
            Text("IpDns2Address", AddressText(E.ipaddrDnsAlt)),
            Text("IpWinsAddress", AddressText(E.ipaddrWins)),
            Text("IpWins2Address", AddressText(E.ipaddrWinsAlt)),
            Num("FrameSize", E.dwFrameSize),
            Num("NetProtocols", E.dwfNetProtocols),
            Num("FramingProtocol", E.dwFramingProtocol),
            Text("Script", FieldText(E.szScript)),
            Text("AutodialDll", FieldText(E.szAutodialDll)),
            Text("AutodialFunc", FieldText(E.szAutodialFunc)),
            Text("DeviceType", FieldText(E.szDeviceType)),
            Text("DeviceName", FieldText(E.szDeviceName)),
            Text("X25PadType", FieldText(E.szX25PadType)),
            Text("X25Address", FieldText(E.szX25Address)),
            Text("X25Facilities", FieldText(E.szX25Facilities)),
            Text("X25UserData", FieldText(E.szX25UserData)),
            Num("Channels", E.dwChannels)};
}

// The lines of an entry's section as the file has them.
std::vector<String> ExistingLines(const String& Book, const String& Entry) {
    std::vector<String> Lines;
    if (!FileExists(Book)) return Lines;
    // A result of size - 2 is what the profile functions give for a list that does not fit, so the
    // buffer doubles (8192, 16384, ...) until the result is smaller.
    std::vector<char> Buffer(8192);
    while (GetPrivateProfileSection(Entry.c_str(), Buffer.data(), static_cast<DWORD>(Buffer.size()),
                                    Book.c_str()) == Buffer.size() - 2)
        Buffer.resize(Buffer.size() * 2);
    // The vector starts zero-filled, so an empty section ends the walk at once; otherwise each
    // line runs to its zero, until the final extra zero.
    for (const char* P = Buffer.data(); *P; P += std::strlen(P) + 1) Lines.push_back(P);
    return Lines;
}

// The credentials of an entry are a section of their own per phone book and entry.
String CredentialSection(const String& Book, const String& Entry) {
    // Entry Work of /a/rasphone.pbk gives the section Work|/a/rasphone.pbk, so one entry name in
    // two phone books keeps two sets of credentials.
    return Entry + "|" + Book;
}

}  // namespace

namespace RasDetail {

// A name needs 1 to RAS_MaxEntryName characters, no leading '.', and no change under Trim. It also
// may hold no control byte, 0x7F, '[' or ']', which a section header could not hold.
bool ValidEntryName(const String& Name) {
    if (Name.empty() || Name.size() > RAS_MaxEntryName || Name[0] == '.') return false;
    if (Name != Trim(Name)) return false;
    for (unsigned char C : Name)
        if (C < 0x20 || C == '[' || C == ']' || C == 0x7F) return false;
    return true;
}

std::vector<String> PhonebookEntries(const String& Book) {
    if (!FileExists(Book)) return {};
    std::vector<char> Buffer(4096);
    DWORD N;
    while ((N = GetPrivateProfileSectionNames(Buffer.data(), static_cast<DWORD>(Buffer.size()),
                                              Book.c_str())) == Buffer.size() - 2)
        Buffer.resize(Buffer.size() * 2);
    std::vector<String> Names;
    for (const char* P = Buffer.data(); *P; P += std::strlen(P) + 1) {
        const String Name = P;
        // A section that cannot be an entry's (hand-edited files) is not one, and a name that
        // comes again is the same entry (the first section of a name is the one read).
        const bool Seen = std::any_of(Names.begin(), Names.end(),
                                      [&](const String& N) { return SameText(N, Name); });
        if (ValidEntryName(Name) && !Seen) Names.push_back(Name);
    }
    return Names;
}

// Goes through PhonebookEntries, so a section whose name fails ValidEntryName never counts, and
// the match ignores case.
bool EntryExists(const String& Book, const String& Entry) {
    for (const String& Name : PhonebookEntries(Book))
        if (SameText(Name, Entry)) return true;
    return false;
}

void ReadEntry(const String& Book, const String& Entry, RASENTRYA& E) {
    // The caller's version tag is saved and put back after the reset, so every field not read
    // below comes back zero.
    const DWORD Size = E.dwSize;
    E = RASENTRYA{};
    E.dwSize = Size;
    E.dwfOptions = ReadNumber(Book, Entry, "Options");
    E.dwCountryID = ReadNumber(Book, Entry, "CountryID");
    E.dwCountryCode = ReadNumber(Book, Entry, "CountryCode");
    CopyField(E.szAreaCode, ReadValue(Book, Entry, "AreaCode"));
    CopyField(E.szLocalPhoneNumber, ReadValue(Book, Entry, "PhoneNumber"));
    E.ipaddr = ReadAddress(Book, Entry, "IpAddress");
    E.ipaddrDns = ReadAddress(Book, Entry, "IpDnsAddress");
    E.ipaddrDnsAlt = ReadAddress(Book, Entry, "IpDns2Address");
    E.ipaddrWins = ReadAddress(Book, Entry, "IpWinsAddress");
    E.ipaddrWinsAlt = ReadAddress(Book, Entry, "IpWins2Address");
    E.dwFrameSize = ReadNumber(Book, Entry, "FrameSize");
    E.dwfNetProtocols = ReadNumber(Book, Entry, "NetProtocols");
    E.dwFramingProtocol = ReadNumber(Book, Entry, "FramingProtocol");
    CopyField(E.szScript, ReadValue(Book, Entry, "Script"));
    CopyField(E.szAutodialDll, ReadValue(Book, Entry, "AutodialDll"));
    CopyField(E.szAutodialFunc, ReadValue(Book, Entry, "AutodialFunc"));
    CopyField(E.szDeviceType, ReadValue(Book, Entry, "DeviceType"));
    CopyField(E.szDeviceName, ReadValue(Book, Entry, "DeviceName"));
    CopyField(E.szX25PadType, ReadValue(Book, Entry, "X25PadType"));
    CopyField(E.szX25Address, ReadValue(Book, Entry, "X25Address"));
    CopyField(E.szX25Facilities, ReadValue(Book, Entry, "X25Facilities"));
    CopyField(E.szX25UserData, ReadValue(Book, Entry, "X25UserData"));
    E.dwChannels = ReadNumber(Book, Entry, "Channels");
}

DWORD WriteEntry(const String& Book, const String& Entry, const RASENTRYA& E) {
    // Checked before any file is touched, so a refused name leaves the phone book as it was.
    if (!ValidEntryName(Entry)) return ERROR_INVALID_NAME;
    String Section;
    std::vector<String> Known;
    for (const String& Line : EntryLines(E)) {
        // A control character would break the line in the file; the first one found returns before
        // anything is written.
        if (HasControl(Line)) return ERROR_INVALID_PARAMETER;
        Known.push_back(Line.substr(0, Line.find('=')));
        Section += Line;
        Section.push_back('\0');
    }
    // Settings of the entry that this model does not know stay as they were.
    for (const String& Line : ExistingLines(Book, Entry)) {
        if (HasControl(Line)) continue;
        // Keys are trimmed and compared without regard to case, so an old line such as ' options =
        // 5' is replaced by the new Options line instead of kept beside it. A line with no '='
        // keys on its whole text.
        const String Key = Trim(Line.substr(0, Line.find('=')));
        if (std::none_of(Known.begin(), Known.end(),
                         [&](const String& K) { return SameText(K, Key); })) {
            Section += Line;
            Section.push_back('\0');
        }
    }
    Section.push_back('\0');
    // The folder is created first so that the first entry of a new phone book has somewhere to go.
    if (!ForceDirectories(ExtractFileDir(Book))) return ERROR_CANNOT_WRITE_PHONEBOOK;
    // Only ERROR_INVALID_PARAMETER, text the format refuses, passes through; any other failure is
    // reported as the phone book not being writable.
    if (!WritePrivateProfileSection(Entry.c_str(), Section.c_str(), Book.c_str()))
        return GetLastError() == static_cast<DWORD>(ERROR_INVALID_PARAMETER)
                   ? ERROR_INVALID_PARAMETER
                   : ERROR_CANNOT_WRITE_PHONEBOOK;
    return 0;
}

TCredentials ReadCredentials(const String& Book, const String& Entry) {
    TCredentials C;
    const String File = ZynRasCredentialsFile();
    // No credentials file means empty texts and HasPassword false.
    if (!FileExists(File)) return C;
    const String Section = CredentialSection(Book, Entry);
    // Holds one character more than RAS_MaxPassword, plus the terminator; CopyField cuts to the
    // caller's field later.
    char Buffer[RAS_MaxPassword + 2];
    auto Read = [&](const char* Key, String& Into) {
        // The default is a one-character marker that no stored value can equal, since
        // WriteCredentials refuses control characters. Getting it back (N == 1) marks the key as
        // missing, which an empty default could not tell from an empty value.
        const DWORD N = GetPrivateProfileString(Section.c_str(), Key, "\x01", Buffer, sizeof Buffer,
                                                File.c_str());
        if (N == 1 && Buffer[0] == '\x01') return false;
        Into = Buffer;
        return true;
    };
    Read("UserName", C.UserName);
    C.HasPassword = Read("Password", C.Password);
    Read("Domain", C.Domain);
    return C;
}

DWORD WriteCredentials(const String& Book, const String& Entry, const TCredentials& C) {
    if (HasControl(C.UserName) || HasControl(C.Password) || HasControl(C.Domain))
        return ERROR_INVALID_PARAMETER;
    const String File = ZynRasCredentialsFile();
    if (!MakePrivateFile(File)) return ERROR_ACCESS_DENIED;
    const String Section = CredentialSection(Book, Entry);
    // The Password line is left out when HasPassword is false. Since the write replaces the whole
    // section, an older password goes too, so ReadCredentials then reports none.
    String Lines = "UserName=" + Quoted(C.UserName) + '\0';
    if (C.HasPassword) Lines += "Password=" + Quoted(C.Password) + '\0';
    Lines += "Domain=" + Quoted(C.Domain) + '\0';
    Lines.push_back('\0');
    if (!WritePrivateProfileSection(Section.c_str(), Lines.c_str(), File.c_str()))
        return ERROR_INVALID_PARAMETER;
    return 0;
}

void DeleteCredentials(const String& Book, const String& Entry) {
    const String File = ZynRasCredentialsFile();
    // Checking first keeps the deletion from creating a credentials file that is not there.
    if (FileExists(File))
        WritePrivateProfileString(CredentialSection(Book, Entry).c_str(), nullptr, nullptr,
                                  File.c_str());
}

}  // namespace RasDetail

using namespace RasDetail;

String ZynRasDefaultPhonebook() {
    return ZynProfileFolder() + "/ras/rasphone.pbk";
}

String ZynRasCredentialsFile() {
    return ZynProfileFolder() + "/ras/credentials";
}

String ZynRasPhonebookPath(const char* lpszPhonebook) {
    if (!lpszPhonebook || !*lpszPhonebook) return ZynRasDefaultPhonebook();
    return ExpandFileName(lpszPhonebook);
}

DWORD RasEnumEntries(const char* reserved, const char* lpszPhonebook, RASENTRYNAMEA* lprasentryname,
                     DWORD* lpcb, DWORD* lpcEntries) {
    if (reserved || !lpcb || !lpcEntries) return ERROR_INVALID_PARAMETER;
    if (lprasentryname && lprasentryname->dwSize != RASENTRYNAME_SIZE) return ERROR_INVALID_SIZE;
    const String Book = ZynRasPhonebookPath(lpszPhonebook);
    // Only a named phone book that is missing is an error; a missing default one just has no
    // entries.
    if (lpszPhonebook && *lpszPhonebook && !FileExists(Book)) return ERROR_CANNOT_OPEN_PHONEBOOK;
    const std::vector<String> Names = PhonebookEntries(Book);
    // sizeof(RASENTRYNAMEA) is 264 with padding, equal to RASENTRYNAME_SIZE; three entries need
    // 792 bytes.
    const DWORD Needed = static_cast<DWORD>(Names.size() * sizeof(RASENTRYNAMEA));
    *lpcEntries = static_cast<DWORD>(Names.size());
    if (!lprasentryname || *lpcb < Needed) {
        *lpcb = Needed;
        return ERROR_BUFFER_TOO_SMALL;
    }
    *lpcb = Needed;
    for (size_t I = 0; I < Names.size(); ++I) {
        lprasentryname[I].dwSize = RASENTRYNAME_SIZE;
        CopyField(lprasentryname[I].szEntryName, Names[I]);
    }
    return 0;
}

DWORD RasGetEntryProperties(const char* lpszPhonebook, const char* lpszEntry, RASENTRYA* lpRasEntry,
                            DWORD* lpdwEntryInfoSize, BYTE*, DWORD* lpdwDeviceInfoSize) {
    if (!lpdwEntryInfoSize) return ERROR_INVALID_PARAMETER;
    if (lpdwDeviceInfoSize) *lpdwDeviceInfoSize = 0;
    if (!lpRasEntry) {
        *lpdwEntryInfoSize = RASENTRY_SIZE_V401;
        return ERROR_BUFFER_TOO_SMALL;
    }
    if (!KnownEntrySize(lpRasEntry->dwSize)) return ERROR_INVALID_SIZE;
    // The buffer size the caller states must cover the layout its tag names; otherwise that size
    // is returned.
    if (*lpdwEntryInfoSize < lpRasEntry->dwSize) {
        *lpdwEntryInfoSize = lpRasEntry->dwSize;
        return ERROR_BUFFER_TOO_SMALL;
    }
    const String Book = ZynRasPhonebookPath(lpszPhonebook);
    if (lpszPhonebook && *lpszPhonebook && !FileExists(Book)) return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (!lpszEntry || !EntryExists(Book, lpszEntry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    ReadEntry(Book, lpszEntry, *lpRasEntry);
    return 0;
}

DWORD RasSetEntryProperties(const char* lpszPhonebook, const char* lpszEntry, RASENTRYA* lpRasEntry,
                            DWORD dwEntryInfoSize, BYTE*, DWORD) {
    if (!lpRasEntry || !lpszEntry) return ERROR_INVALID_PARAMETER;
    if (!KnownEntrySize(lpRasEntry->dwSize) || dwEntryInfoSize < lpRasEntry->dwSize)
        return ERROR_INVALID_SIZE;
    // The phone book need not exist: WriteEntry creates it with its folder.
    return WriteEntry(ZynRasPhonebookPath(lpszPhonebook), lpszEntry, *lpRasEntry);
}

DWORD RasDeleteEntry(const char* lpszPhonebook, const char* lpszEntry) {
    const String Book = ZynRasPhonebookPath(lpszPhonebook);
    // A missing phone book has no entries, so it too gives ERROR_CANNOT_FIND_PHONEBOOK_ENTRY.
    if (!lpszEntry || !EntryExists(Book, lpszEntry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    if (!WritePrivateProfileString(lpszEntry, nullptr, nullptr, Book.c_str()))
        return ERROR_CANNOT_WRITE_PHONEBOOK;
    // Credentials go only once the entry is gone, so a later entry of the same name in this phone
    // book does not inherit them.
    DeleteCredentials(Book, lpszEntry);
    return 0;
}

DWORD RasGetEntryDialParams(const char* lpszPhonebook, RASDIALPARAMSA* lprasdialparams,
                            BOOL* lpfPassword) {
    if (!lprasdialparams || !lpfPassword) return ERROR_INVALID_PARAMETER;
    if (!KnownDialParamsSize(lprasdialparams->dwSize)) return ERROR_INVALID_SIZE;
    const String Book = ZynRasPhonebookPath(lpszPhonebook);
    const String Entry = FieldText(lprasdialparams->szEntryName);
    if (!EntryExists(Book, Entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    const TCredentials C = ReadCredentials(Book, Entry);
    CopyField(lprasdialparams->szUserName, C.UserName);
    CopyField(lprasdialparams->szPassword, C.HasPassword ? C.Password : String());
    CopyField(lprasdialparams->szDomain, C.Domain);
    *lpfPassword = C.HasPassword ? TRUE : FALSE;
    return 0;
}

DWORD RasSetEntryDialParams(const char* lpszPhonebook, RASDIALPARAMSA* lprasdialparams,
                            BOOL fRemovePassword) {
    if (!lprasdialparams) return ERROR_INVALID_PARAMETER;
    if (!KnownDialParamsSize(lprasdialparams->dwSize)) return ERROR_INVALID_SIZE;
    const String Book = ZynRasPhonebookPath(lpszPhonebook);
    const String Entry = FieldText(lprasdialparams->szEntryName);
    if (!EntryExists(Book, Entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    TCredentials C;
    C.UserName = FieldText(lprasdialparams->szUserName);
    C.Domain = FieldText(lprasdialparams->szDomain);
    // fRemovePassword leaves out the Password line, so a later read reports no password.
    C.HasPassword = !fRemovePassword;
    if (C.HasPassword) C.Password = FieldText(lprasdialparams->szPassword);
    return WriteCredentials(Book, Entry, C);
}

namespace {

struct TErrorText {
    DWORD Code;
    const char* Text;
};

const TErrorText ErrorTexts[] = {
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_INVALID_NAME, "The entry name is not valid."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_CANCELLED, "The operation was cancelled by the user."},
    {PENDING, "An operation is pending."},
    {ERROR_INVALID_PORT_HANDLE, "The port handle is invalid."},
    {ERROR_BUFFER_TOO_SMALL, "The buffer is too small."},
    {ERROR_CANNOT_OPEN_PHONEBOOK, "The phone book file cannot be opened."},
    {ERROR_CANNOT_LOAD_PHONEBOOK, "The phone book file cannot be loaded."},
    {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "The phone book entry cannot be found."},
    {ERROR_CANNOT_WRITE_PHONEBOOK, "The phone book file cannot be written."},
    {ERROR_CORRUPT_PHONEBOOK, "The phone book file holds invalid information."},
    {ERROR_USER_DISCONNECTION, "The connection was closed by the user."},
    {ERROR_INVALID_SIZE, "The size of a structure is not valid."},
    {ERROR_PORT_NOT_AVAILABLE, "The modem is already in use or not configured for dialling out."},
    {ERROR_NO_CONNECTION, "The connection was lost."},
    {ERROR_LINE_BUSY, "The line is busy."},
    {ERROR_NO_ANSWER, "There was no answer."},
    {ERROR_NO_CARRIER, "No carrier was detected."},
    {ERROR_NO_DIALTONE, "There is no dial tone."},
    {ERROR_AUTHENTICATION_FAILURE,
     "The user name or password is not valid on this remote access server."},
};

}  // namespace

DWORD RasGetErrorString(UINT uErrorValue, char* lpszErrorString, DWORD cBufSize) {
    if (!lpszErrorString) return ERROR_INVALID_PARAMETER;
    for (const TErrorText& E : ErrorTexts)
        if (E.Code == uErrorValue) {
            const size_t Len = std::strlen(E.Text);
            // The buffer must hold the text and its terminator: The line is busy. has 17
            // characters and needs a cBufSize of 18; otherwise nothing is copied.
            if (cBufSize <= Len) return ERROR_INSUFFICIENT_BUFFER;
            std::memcpy(lpszErrorString, E.Text, Len + 1);
            return 0;
        }
    return ERROR_INVALID_PARAMETER;
}
