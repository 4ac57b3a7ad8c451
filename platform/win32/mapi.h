// Simple mail of the OS model: the system's mail client, with profiles, logon sessions, an
// address book, and sending.
//
// The client keeps its settings in <profile>/mail/client.ini (readable by its owner only, for
// it holds the profiles' passwords): the SMTP server it sends through, the profiles and the
// address book. A message it accepts is written as an RFC 5322 file: into
// <profile>/mail/outbox when no SMTP server is set (it waits there for a transport), into
// <profile>/mail/sent once the SMTP server took it, and a fax into <profile>/mail/faxout.
// Whether mail is available at all is the registry's "MAPI" value, as on the real system.
// See docs/mapi.md.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/windef.h"

using LHANDLE = uintptr_t;
using FLAGS = ULONG;

struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass;
    char* lpszName;
    char* lpszAddress;
    ULONG ulEIDSize;
    void* lpEntryID;
};

struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;  // 0xFFFFFFFF: unspecified
    char* lpszPathName;
    char* lpszFileName;
    void* lpFileType;
};

struct MapiMessage {
    ULONG ulReserved;
    char* lpszSubject;
    char* lpszNoteText;
    char* lpszMessageType;
    char* lpszDateReceived;
    char* lpszConversationID;
    FLAGS flFlags;
    MapiRecipDesc* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    ULONG nFileCount;
    MapiFileDesc* lpFiles;
};

// Recipient classes.
inline constexpr ULONG MAPI_ORIG = 0;
inline constexpr ULONG MAPI_TO = 1;
inline constexpr ULONG MAPI_CC = 2;
inline constexpr ULONG MAPI_BCC = 3;
// Flags.
inline constexpr FLAGS MAPI_LOGON_UI = 0x00000001;
inline constexpr FLAGS MAPI_NEW_SESSION = 0x00000002;
inline constexpr FLAGS MAPI_DIALOG = 0x00000008;
inline constexpr FLAGS MAPI_RECEIPT_REQUESTED = 0x00000002;  // of a message

// Results.
inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_USER_ABORT = 1;
inline constexpr ULONG MAPI_E_FAILURE = 2;
inline constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
inline constexpr ULONG MAPI_E_DISK_FULL = 4;
inline constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
inline constexpr ULONG MAPI_E_TOO_MANY_FILES = 9;
inline constexpr ULONG MAPI_E_TOO_MANY_RECIPIENTS = 10;
inline constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
inline constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
inline constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
inline constexpr ULONG MAPI_E_NO_MESSAGES = 16;
inline constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
inline constexpr ULONG MAPI_E_INVALID_SESSION = 19;
inline constexpr ULONG MAPI_E_AMBIGUOUS_RECIPIENT = 21;
inline constexpr ULONG MAPI_E_NETWORK_FAILURE = 23;
inline constexpr ULONG MAPI_E_INVALID_RECIPS = 25;
inline constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

// The limits of one message.
inline constexpr ULONG ZYN_MAPI_MAX_RECIPIENTS = 1000;
inline constexpr ULONG ZYN_MAPI_MAX_FILES = 100;

ULONG MAPILogon(ULONG_PTR ulUIParam, const char* lpszProfileName, const char* lpszPassword,
                FLAGS flFlags, ULONG ulReserved, LHANDLE* lplhSession);
ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved);
// Session 0 logs on for the call: silently with the default profile when it has no password,
// else with the logon dialog when flFlags has MAPI_LOGON_UI.
ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage, FLAGS flFlags,
                   ULONG ulReserved);
// *lppRecip is a buffer of the client's that MAPIFreeBuffer releases.
ULONG MAPIResolveName(LHANDLE lhSession, ULONG_PTR ulUIParam, const char* lpszName, FLAGS flFlags,
                      ULONG ulReserved, MapiRecipDesc** lppRecip);
// MAPI_E_FAILURE for a pointer the client did not hand out (or released already).
ULONG MAPIFreeBuffer(void* pv);
// The client keeps no received mail: there is nothing to find, read or delete, and the
// address book and document dialogs are not offered.
ULONG MAPIFindNext(LHANDLE lhSession, ULONG_PTR ulUIParam, const char* lpszMessageType,
                   const char* lpszSeedMessageID, FLAGS flFlags, ULONG ulReserved,
                   char* lpszMessageID);
ULONG MAPIReadMail(LHANDLE lhSession, ULONG_PTR ulUIParam, const char* lpszMessageID, FLAGS flFlags,
                   ULONG ulReserved, MapiMessage** lppMessage);
ULONG MAPIDeleteMail(LHANDLE lhSession, ULONG_PTR ulUIParam, const char* lpszMessageID,
                     FLAGS flFlags, ULONG ulReserved);
ULONG MAPISaveMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage, FLAGS flFlags,
                   ULONG ulReserved, char* lpszMessageID);
ULONG MAPISendDocuments(ULONG_PTR ulUIParam, const char* lpszDelimChar, const char* lpszFilePaths,
                        const char* lpszFileNames, ULONG ulReserved);
ULONG MAPIDetails(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiRecipDesc* lpRecip, FLAGS flFlags,
                  ULONG ulReserved);
ULONG MAPIAddress(LHANDLE lhSession, ULONG_PTR ulUIParam, const char* lpszCaption,
                  ULONG nEditFields, const char* lpszLabels, ULONG nRecips, MapiRecipDesc* lpRecips,
                  FLAGS flFlags, ULONG ulReserved, ULONG* lpnNewRecips,
                  MapiRecipDesc** lppNewRecips);

// Captions of the client's dialogs.
inline constexpr const char* ZYN_MAPI_LOGON_CAPTION = "Mail Logon";
inline constexpr const char* ZYN_MAPI_SEND_CAPTION = "Send Message";

// ---------------------------------------------------------------------------------------------
// Control surface

// Configures the client: mail becomes available (the registry says so) and the settings
// file exists. Uninstalling takes the availability away; the settings stay.
void ZynMapiInstall();
void ZynMapiUninstall();
struct TZynMapiProfile {
    String Name;
    String Password;     // empty: none needed
    String Address;      // the sender's address
    String DisplayName;  // the sender's name
};
void ZynMapiSetProfile(const TZynMapiProfile& Profile);
// The profile the registry names as the default one ("" for none).
void ZynMapiSetDefaultProfile(const String& Name);
void ZynMapiAddContact(const String& DisplayName, const String& Address);
// The SMTP server the client sends through; an empty host sends nothing (mail stays in the
// outbox).
void ZynMapiSetSmtpServer(const String& Host, Integer Port);

String ZynMapiFolder();  // <profile>/mail
String ZynMapiOutbox();
String ZynMapiSentFolder();
String ZynMapiFaxOutbox();
String ZynMapiSettingsFile();

// The buffers MAPIResolveName handed out and nobody released yet.
int ZynMapiOpenBuffers();
// The message files of a folder, oldest first (full paths).
std::vector<String> ZynMapiMessages(const String& Folder);
