// What the parts of the remote-access model share.
#pragma once

#include <vector>

#include "platform/win32/ras.h"

namespace RasDetail {

// An entry name the phone book can keep: 1 to 256 characters, no control characters, no
// brackets, no blanks at either end, not starting with '.'.
bool ValidEntryName(const String& Name);
// The entry names of a phone book in file order (none when it does not exist).
std::vector<String> PhonebookEntries(const String& Book);
bool EntryExists(const String& Book, const String& Entry);
// Fills every field of E but its size tag from the phone book (the entry must exist).
void ReadEntry(const String& Book, const String& Entry, RASENTRYA& E);
// Writes (or creates) the entry in one replacement of the file; 0 or the RAS error.
DWORD WriteEntry(const String& Book, const String& Entry, const RASENTRYA& E);

struct TCredentials {
    String UserName;
    String Password;
    String Domain;
    bool HasPassword = false;
};
TCredentials ReadCredentials(const String& Book, const String& Entry);
DWORD WriteCredentials(const String& Book, const String& Entry, const TCredentials& C);
void DeleteCredentials(const String& Book, const String& Entry);

}  // namespace RasDetail
