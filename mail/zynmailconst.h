// The mail package's user-visible texts, in one place so that they can be translated.
#pragma once

// The caption every mail component shows as its About text.
inline constexpr const char* sZYNMailCaption = "(ZYN Mail Components)";

// Session failures and preconditions.
inline constexpr const char* sZYNCannotConnect = "Can not connect to server";
inline constexpr const char* sZYNNoAccountInfo = "No account information available";
inline constexpr const char* sZYNNotConnectedSMTP = "Not Connected";
inline constexpr const char* sZYNNotConnected = "Not connected";
inline constexpr const char* sZYNUserNotConnected = "Invalid Operation. User not connected";
inline constexpr const char* sZYNFromNameNeeded = "\"FromName\" must be specified";
inline constexpr const char* sZYNSendToNeeded = "\"SendTo\" must be specified";
inline constexpr const char* sZYNServerTimeOut = "The server did not answer in time";
inline constexpr const char* sZYNConnectionClosed = "The server closed the connection";

// Message format.
inline constexpr const char* sZYNInvalidMessageFormat = "Invalid Message Format";
inline constexpr const char* sZYNInvalidOperation = "Invalid Operation";
inline constexpr const char* sZYNOutgoingMessage = "Outgoing Message";
inline constexpr const char* sZYNIncomingMessage = "Incoming Message";
inline constexpr const char* sZYNAttachment = "Attachment";
inline constexpr const char* sZYNDefaultMimeType = "application/octet-stream";
// The name of an attachment whose name is empty once unsafe characters are removed.
inline constexpr const char* sZYNNamelessAttachment = "_Cosa_";

// File coding.
inline constexpr const char* sZYNInputFileNameEmpty = "InputFileName is empty";
inline constexpr const char* sZYNOutputFileNameEmpty = "OutputFileName is empty";

// Simple mail through the system's mail client.
inline constexpr const char* sZYNMapiLibrary = "mapi32.dll";
inline constexpr const char* sZYNMapiDllError = "GetProcAddress for MAPI DLL function(s) failed";
inline constexpr const char* sZYNMapiUnavailable = "MAPI services are not available on this system";
inline constexpr const char* sZYNOutgoingMail = "Outgoing Mail";
inline constexpr const char* sZYNMapiMessagingKey = "SOFTWARE\\Microsoft\\Windows Messaging Subsystem";
inline constexpr const char* sZYNMapiNTProfilesKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
inline constexpr const char* sZYNMapiProfilesKey =
    "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles";
inline constexpr const char* sZYNMapiDefaultProfileValue = "DefaultProfile";
inline constexpr const char* sZYNMapiFaxPrefix = "Fax:";
inline constexpr const char* sZYNMapiSmtpPrefix = "smtp:";
// The contact a new quick mail is addressed to: a reserved domain, so that a mail sent without
// changing it can never reach anyone.
inline constexpr const char* sZYNQuickMailName = "ZYN Mail Components";
inline constexpr const char* sZYNQuickMailAddress = "components@zyn.invalid";
