// What the parts of the mail client model share.
#pragma once

#include <vector>

#include "platform/win32/mapi.h"

namespace MapiDetail {

// The profile a session was opened with; false for an unknown session.
bool ValidSession(LHANDLE Session, String& Profile);
// A logon for one call without a session: the default profile when it needs no password, or
// the logon dialog when Flags allow it.
ULONG ImplicitLogon(ULONG_PTR UIParam, FLAGS Flags, String& Profile);
TZynMapiProfile ProfileOf(const String& Name);
// The default profile the registry names, or "".
String DefaultProfile();
// Finds a name in the address book: its display name or address exactly, or else the one
// display name that contains it. Error: MAPI_E_UNKNOWN_RECIPIENT or MAPI_E_AMBIGUOUS_RECIPIENT.
bool LookUp(const String& Name, String& DisplayName, String& Address, ULONG& Error);
// "SMTP:ann@host" gives "ann@host" with Kind "SMTP"; an address without a type has Kind "".
String SplitAddressType(const String& Address, String& Kind);
// local@domain with no blanks, controls, brackets, quotes, commas or semicolons.
bool ValidMailAddress(const String& Address);
// The date as a message header gives it, now.
String MessageDate();
// Sends one message to an SMTP server; false with Error when the server refused or could not
// be reached.
bool SmtpSend(const String& Host, Integer Port, const String& From, const std::vector<String>& To,
              const String& Data, String& Error);

}  // namespace MapiDetail
