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
