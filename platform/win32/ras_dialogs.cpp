// The dial-up entry dialogs: a new entry, or the settings of an existing one, with the dial
// credentials that go to the credentials file.
#include "platform/rtl/strings.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/fielddialog.h"
#include "platform/win32/ras.h"
#include "platform/win32/ras_internal.h"
#include "platform/win32/stdctrls.h"

using namespace RasDetail;

namespace {

// Indices into Fields in RunEntryDialog; they must follow the order of that vector's initialiser
// list, since Check and the write-back read the fields by these numbers.
enum { fName, fPhone, fDevice, fUser, fPassword };

// Copies at most N - 1 characters and always ends the array with a nul, so a longer value is cut
// short: with N = 4, "abcdef" is stored as "abc".
template <size_t N>
void Put(char (&Field)[N], const String& Value) {
    const size_t Count = std::min(Value.size(), N - 1);
    std::copy(Value.begin(), Value.begin() + static_cast<std::ptrdiff_t>(Count), Field);
    Field[Count] = '\0';
}

// Runs the dialog and writes what it was given: the entry, then the credentials.
DWORD RunEntryDialog(HWND Owner, const String& Book, const String& Existing) {
    // An empty Existing name selects creation. The same flag picks the dialog title, keeps the
    // name read-only when editing and limits the checks in Check to new entries.
    const bool Creating = Existing.empty();
    RASENTRYA Entry{};
    // The size tag is set before ReadEntry, which fills every field but this one.
    Entry.dwSize = RASENTRY_SIZE_V401;
    TCredentials Credentials;
    // A new entry starts as IP over PPP on the modem; only the phone number and the device are
    // taken from the dialog.
    if (Creating) {
        Entry.dwfNetProtocols = RASNP_Ip;
        Entry.dwFramingProtocol = RASFP_Ppp;
        Put(Entry.szDeviceType, "modem");
        Put(Entry.szDeviceName, "Standard Modem");
    } else {
        ReadEntry(Book, Existing, Entry);
        Credentials = ReadCredentials(Book, Existing);
    }
    std::vector<TZynDialogField> Fields{
        {"Entry name:", Existing, Creating ? DWORD{0} : ES_READONLY},
        {"Phone number:", Entry.szLocalPhoneNumber},
        {"Device:", Entry.szDeviceName},
        {"User name:", Credentials.UserName},
        {"Password:", Credentials.Password, ES_PASSWORD},
    };
    // Returns an empty string to accept the fields, or the message that refuses them. When
    // editing, the name field is read-only, so nothing is checked.
    const auto Check = [&](const std::vector<TZynDialogField>& F) -> String {
        const String& Name = F[fName].Value;
        if (!Creating) return String();
        if (!ValidEntryName(Name)) return "The entry name must not be empty, nor hold brackets.";
        if (EntryExists(Book, Name)) return "An entry of this name exists already.";
        return String();
    };
    const int Answer = ZynFieldDialog(
        Owner, ZYN_RASENTRY_CLASS, Creating ? ZYN_RASENTRY_NEW : ZYN_RASENTRY_EDIT, Fields, Check);
    // On cancel, neither the entry nor the credentials are written.
    if (Answer != IDOK) return ERROR_CANCELLED;
    const String Name = Creating ? Fields[fName].Value : Existing;
    Put(Entry.szLocalPhoneNumber, Fields[fPhone].Value);
    Put(Entry.szDeviceName, Fields[fDevice].Value);
    // The entry is written first; if that fails, the error is returned and the credentials file is
    // left as it was.
    if (const DWORD Error = WriteEntry(Book, Name, Entry)) return Error;
    Credentials.UserName = Fields[fUser].Value;
    Credentials.Password = Fields[fPassword].Value;
    // An emptied password field records that there is no password.
    Credentials.HasPassword = !Credentials.Password.empty();
    return WriteCredentials(Book, Name, Credentials);
}

}  // namespace

DWORD RasCreatePhonebookEntry(HWND hwnd, const char* lpszPhonebook) {
    // The empty existing name makes the dialog create an entry.
    return RunEntryDialog(hwnd, ZynRasPhonebookPath(lpszPhonebook), String());
}

DWORD RasEditPhonebookEntry(HWND hwnd, const char* lpszPhonebook, const char* lpszEntryName) {
    const String Book = ZynRasPhonebookPath(lpszPhonebook);
    // A null name or an entry the book lacks fails here, before any dialog is shown.
    if (!lpszEntryName || !EntryExists(Book, lpszEntryName))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // The section's own spelling of the name.
    String Name = lpszEntryName;
    // Each listed entry that SameText matches replaces Name, so the last match in file order
    // decides.
    for (const String& E : PhonebookEntries(Book))
        if (SameText(E, Name)) Name = E;
    return RunEntryDialog(hwnd, Book, Name);
}
