// Sending in the mail client model: a message is checked whole before anything is written,
// then stored as an RFC 5322 file and, when an SMTP server is set, handed to it.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/fielddialog.h"
#include "platform/win32/kernel.h"
#include "platform/win32/mapi_internal.h"
#include "platform/win32/profile.h"

using namespace MapiDetail;

namespace {

// One destination of the message. Fax marks an address whose type was FAX. Such a recipient goes
// to the fax outbox and is left out of the mail headers and the SMTP recipient list.
struct TRecipient {
    ULONG Class = MAPI_TO;
    String Name;
    String Address;  // the mail address, or the fax number
    bool Fax = false;
};

// Name is the name the attachment carries in the message. Data is the whole content of the file
// read from its path.
struct TAttachment {
    String Name;
    String Data;
};

// The caller's message after it passed every check, holding only what delivery needs.
struct TOutgoing {
    String Subject;
    String Note;
    bool Receipt = false;
    std::vector<TRecipient> Recipients;
    std::vector<TAttachment> Files;
};

// A null pointer reads as the empty string, so absent optional fields need no separate checks.
String Text(const char* P) {
    return P ? String(P) : String();
}

// A CR, LF or NUL in a name or address would end or break the header line it is written into.
bool HasControl(const String& S) {
    return std::any_of(S.begin(), S.end(), [](char C) { return C == '\r' || C == '\n' || C == 0; });
}

// Accepts digits and the characters " +-()/." only, and needs at least one non-blank character.
// For example, "+49 (30) 123-45" passes and "12a" does not.
bool ValidFaxNumber(const String& N) {
    if (Trim(N).empty()) return false;
    return std::all_of(N.begin(), N.end(),
                       [](char C) { return (C >= '0' && C <= '9') || std::strchr(" +-()/.", C); });
}

// Turns one recipient descriptor into where the message goes.
ULONG TakeRecipient(const MapiRecipDesc& R, TRecipient& Out) {
    // Only To, Cc and Bcc are accepted. MAPI_ORIG (0) and any class above MAPI_BCC give
    // MAPI_E_BAD_RECIPTYPE.
    if (R.ulRecipClass < MAPI_TO || R.ulRecipClass > MAPI_BCC) return MAPI_E_BAD_RECIPTYPE;
    Out.Class = R.ulRecipClass;
    Out.Name = Trim(Text(R.lpszName));
    String Address = Trim(Text(R.lpszAddress));
    if (HasControl(Out.Name) || HasControl(Address)) return MAPI_E_INVALID_RECIPS;
    // A recipient given only as a name that is itself a valid address, such as "ann@host", uses
    // that name as its address.
    if (Address.empty() && ValidMailAddress(Out.Name)) Address = Out.Name;
    // Otherwise the name is looked up in the address book. An empty name ends with
    // MAPI_E_UNKNOWN_RECIPIENT, and a found entry replaces the name with the book's display name.
    if (Address.empty()) {
        ULONG Error = MAPI_E_UNKNOWN_RECIPIENT;
        String Display;
        if (Out.Name.empty() || !LookUp(Out.Name, Display, Address, Error)) return Error;
        Out.Name = Display;
    }
    // The address, whether from the descriptor or the book, may carry a type. "FAX:+1 555 0100"
    // becomes a fax recipient with the number "+1 555 0100". "SMTP:ann@host" or a plain "ann@host"
    // becomes a mail recipient, and any other type is refused.
    String Kind;
    const String Plain = SplitAddressType(Address, Kind);
    if (SameText(Kind, "FAX")) {
        Out.Fax = true;
        Out.Address = Trim(Plain);
        return ValidFaxNumber(Out.Address) ? SUCCESS_SUCCESS : MAPI_E_INVALID_RECIPS;
    }
    if (!Kind.empty() && !SameText(Kind, "SMTP")) return MAPI_E_INVALID_RECIPS;
    Out.Address = Plain;
    return ValidMailAddress(Plain) ? SUCCESS_SUCCESS : MAPI_E_INVALID_RECIPS;
}

// Reads the whole file into Data in 64 KiB chunks. An empty or missing path gives
// MAPI_E_ATTACHMENT_NOT_FOUND, and a failed open or read gives MAPI_E_ATTACHMENT_OPEN_FAILURE.
ULONG TakeAttachment(const MapiFileDesc& F, TAttachment& Out) {
    const String Path = Text(F.lpszPathName);
    if (Path.empty() || !FileExists(Path)) return MAPI_E_ATTACHMENT_NOT_FOUND;
    const Integer H = FileOpen(Path, fmOpenRead);
    if (H < 0) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    char Buffer[65536];
    Integer N;
    while ((N = FileRead(H, Buffer, sizeof Buffer)) > 0)
        Out.Data.append(Buffer, static_cast<size_t>(N));
    FileClose(H);
    if (N < 0) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    Out.Name = Text(F.lpszFileName);
    // The name falls back to the file part of the path when the caller gave none, or gave one that
    // would break a header.
    if (Out.Name.empty() || HasControl(Out.Name)) Out.Name = ExtractFileName(Path);
    return SUCCESS_SUCCESS;
}

// Lists the mail addresses of one class separated by "; ", the form the send dialog's check splits
// again on ';' or ','. Fax recipients are left out.
String Joined(const std::vector<TRecipient>& Recipients, ULONG Class) {
    String S;
    for (const TRecipient& R : Recipients)
        if (R.Class == Class && !R.Fax) S += (S.empty() ? "" : "; ") + R.Address;
    return S;
}

// The send dialog: the recipients and subject as the user leaves them.
ULONG SendDialog(ULONG_PTR UIParam, TOutgoing& M) {
    std::vector<TZynDialogField> Fields{{"To:", Joined(M.Recipients, MAPI_TO)},
                                        {"Cc:", Joined(M.Recipients, MAPI_CC)},
                                        {"Bcc:", Joined(M.Recipients, MAPI_BCC)},
                                        {"Subject:", M.Subject}};
    std::vector<TRecipient> Chosen;
    // The dialog runs this on the user's entries and shows a non-empty result as the error. Chosen
    // is rebuilt on every call, and each part goes through TakeRecipient like a caller's
    // descriptor. For example, "ann@host; Bob" gives ann@host directly and Bob through the address
    // book.
    const auto Check = [&](const std::vector<TZynDialogField>& F) -> String {
        Chosen.clear();
        for (ULONG Class = MAPI_TO; Class <= MAPI_BCC; ++Class) {
            String Rest = F[Class - 1].Value;
            while (!Rest.empty()) {
                const auto Cut = Rest.find_first_of(";,");
                const String Part = Trim(Rest.substr(0, Cut));
                Rest = Cut == String::npos ? String() : Rest.substr(Cut + 1);
                if (Part.empty()) continue;
                MapiRecipDesc D{};
                D.ulRecipClass = Class;
                String Address = Part;
                D.lpszName = Address.data();
                // Only a valid address is passed as the address. Anything else stays a bare name,
                // so TakeRecipient resolves it through the book.
                if (ValidMailAddress(Part)) D.lpszAddress = Address.data();
                TRecipient R;
                if (TakeRecipient(D, R) != SUCCESS_SUCCESS) return "Unknown recipient: " + Part;
                Chosen.push_back(R);
            }
        }
        if (Chosen.empty()) return "Name at least one recipient.";
        return String();
    };
    String Note = M.Note;
    // The note is shown cut to its first 400 characters plus "...". M.Note itself is sent
    // unchanged.
    if (Note.size() > 400) Note = Note.substr(0, 400) + "...";
    if (ZynFieldDialog(reinterpret_cast<HWND>(UIParam), "ZynMailSend", ZYN_MAPI_SEND_CAPTION,
                       Fields, Check, Note, "Send") != IDOK)
        return MAPI_USER_ABORT;
    // Fax recipients are not shown and stay as they were.
    for (const TRecipient& R : M.Recipients)
        if (R.Fax) Chosen.push_back(R);
    // Recipients and subject are replaced only after the user confirmed; a cancel leaves M as it
    // was.
    M.Recipients = Chosen;
    M.Subject = Fields[3].Value;
    return SUCCESS_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// The message text

bool NeedsEncoding(const String& S) {
    // Bytes from 0x80 up and control characters, tab included, mark text that cannot go into a
    // header as it is.
    return std::any_of(S.begin(), S.end(), [](char C) {
        const auto U = static_cast<unsigned char>(C);
        return U >= 0x80 || U < 0x20;
    });
}

// An encoded word for header text outside ASCII, in pieces short enough for a header line.
String HeaderText(const String& S) {
    // For example, "Zoë" with ë as byte 0xEB becomes "=?ISO-8859-1?Q?Zo=EB?=". A space becomes
    // "_", letters and digits stay, and every other byte becomes =XX.
    if (!NeedsEncoding(S)) return S;
    String Out, Word;
    auto Flush = [&] {
        if (Word.empty()) return;
        Out += (Out.empty() ? "" : " ") + String("=?ISO-8859-1?Q?") + Word + "?=";
        Word.clear();
    };
    for (unsigned char C : S) {
        char Hex[4];
        if (C == ' ')
            Word += "_";
        else if ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'))
            Word += static_cast<char>(C);
        else {
            std::snprintf(Hex, sizeof Hex, "=%02X", C);
            Word += Hex;
        }
        // Once a word passes 45 characters it is closed. The rest goes into a further encoded word
        // after a space.
        if (Word.size() > 45) Flush();
    }
    Flush();
    return Out;
}

// For example, the name Ann "Boss" with address a@b gives "Ann \"Boss\"" <a@b>. No name, or a name
// equal to the address, gives the bare address.
String Mailbox(const String& Name, const String& Address) {
    if (Name.empty() || Name == Address) return Address;
    if (NeedsEncoding(Name)) return HeaderText(Name) + " <" + Address + ">";
    String Quoted;
    for (char C : Name) {
        if (C == '"' || C == '\\') Quoted += '\\';
        Quoted += C;
    }
    return "\"" + Quoted + "\" <" + Address + ">";
}

String AddressHeader(const char* Field, const std::vector<TRecipient>& Rs, ULONG Class) {
    String Line;
    for (const TRecipient& R : Rs)
        if (R.Class == Class && !R.Fax)
            Line += (Line.empty() ? String() : String(",\r\n ")) + Mailbox(R.Name, R.Address);
    return Line.empty() ? String() : String(Field) + ": " + Line + "\r\n";
}

// Quoted-printable, so that any text (long lines, 8-bit characters) travels unchanged.
String QuotedPrintable(const String& Note) {
    String Out, Line;
    // A space or tab at the end of a line becomes =20 or =09 so it survives transport. Hard
    // chooses a real line break over the soft "=" break that readers join again.
    auto EndLine = [&](bool Hard) {
        if (!Line.empty() && (Line.back() == ' ' || Line.back() == '\t')) {
            char Hex[4];
            std::snprintf(Hex, sizeof Hex, "=%02X", static_cast<unsigned char>(Line.back()));
            Line.pop_back();
            Line += Hex;
        }
        Out += Line + (Hard ? "\r\n" : "=\r\n");
        Line.clear();
    };
    for (size_t I = 0; I < Note.size(); ++I) {
        const auto C = static_cast<unsigned char>(Note[I]);
        // A CRLF pair counts as one line break; a lone CR or LF is a break of its own.
        if (C == '\r' && I + 1 < Note.size() && Note[I + 1] == '\n') continue;
        if (C == '\n' || C == '\r') {
            EndLine(true);
            continue;
        }
        String Piece(1, static_cast<char>(C));
        // '=', bytes from 0x7F up and control characters other than tab become =XX, so the text
        // part stays 7-bit.
        if (C == '=' || C >= 0x7F || (C < 0x20 && C != '\t')) {
            char Hex[4];
            std::snprintf(Hex, sizeof Hex, "=%02X", C);
            Piece = Hex;
        }
        // A soft break comes before the content passes 75 characters. For example, 80 letters give
        // 75, then "=" and CRLF, then the remaining 5.
        if (Line.size() + Piece.size() > 75) EndLine(false);
        Line += Piece;
    }
    if (!Line.empty()) EndLine(true);
    return Out;
}

// Standard base64 with '=' padding. For example, "Ma" gives V = 0x4D6100, so the output is "TWE=".
// A line is ended once it reaches 76 characters, every 19 groups.
String Base64Lines(const String& Data) {
    static const char* Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    String Out, Line;
    for (size_t I = 0; I < Data.size(); I += 3) {
        uint32_t V = static_cast<unsigned char>(Data[I]) << 16;
        if (I + 1 < Data.size()) V |= static_cast<unsigned char>(Data[I + 1]) << 8;
        if (I + 2 < Data.size()) V |= static_cast<unsigned char>(Data[I + 2]);
        Line += Digits[(V >> 18) & 63];
        Line += Digits[(V >> 12) & 63];
        Line += I + 1 < Data.size() ? Digits[(V >> 6) & 63] : '=';
        Line += I + 2 < Data.size() ? Digits[V & 63] : '=';
        if (Line.size() >= 76) {
            Out += Line + "\r\n";
            Line.clear();
        }
    }
    if (!Line.empty()) Out += Line + "\r\n";
    return Out;
}

// Process-wide counter, so two messages stamped in the same microsecond still get different ids.
std::atomic<unsigned> Sequence{0};

// Has the form "<microseconds since epoch>.<process id>.<counter>". It serves as the Message-ID
// local part, the MIME boundary suffix and the file name stem.
String UniqueStamp() {
    const auto Now = std::chrono::system_clock::now().time_since_epoch();
    return IntToStr(std::chrono::duration_cast<std::chrono::microseconds>(Now).count()) + "." +
           IntToStr(static_cast<Int64>(GetCurrentProcessId())) + "." + IntToStr(++Sequence);
}

// WithBcc puts a Bcc header into the stored copies only. The copy handed to the server leaves it
// out, so To and Cc recipients do not see the blind copies.
String Compose(const TZynMapiProfile& From, const TOutgoing& M, bool WithBcc, const String& Id) {
    String H = "From: " + Mailbox(From.DisplayName, From.Address) + "\r\n";
    H += AddressHeader("To", M.Recipients, MAPI_TO);
    H += AddressHeader("Cc", M.Recipients, MAPI_CC);
    if (WithBcc) H += AddressHeader("Bcc", M.Recipients, MAPI_BCC);
    H += "Subject: " + HeaderText(M.Subject) + "\r\n";
    H += "Date: " + MessageDate() + "\r\n";
    H += "Message-ID: <" + Id + "@zyn.invalid>\r\n";
    H += "MIME-Version: 1.0\r\n";
    // A read receipt is requested only when the profile has an address to send it to.
    if (M.Receipt && !From.Address.empty())
        H += "Disposition-Notification-To: " + Mailbox(From.DisplayName, From.Address) + "\r\n";
    const String TextPart =
        "Content-Type: text/plain; charset=ISO-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
        QuotedPrintable(M.Note);
    // Without attachments the message is a single text part. Otherwise it is multipart/mixed: the
    // text first, then one base64 part per file.
    if (M.Files.empty()) return H + TextPart;
    // The boundary begins with "=_", a pair that quoted-printable and base64 output cannot
    // contain, and it ends with the unique id.
    const String Boundary = "=_zyn_" + Id;
    String Body = "Content-Type: multipart/mixed; boundary=\"" + Boundary + "\"\r\n\r\n";
    Body += "--" + Boundary + "\r\n" + TextPart;
    for (const TAttachment& F : M.Files)
        Body += "--" + Boundary + "\r\nContent-Type: application/octet-stream; name=\"" +
                HeaderText(F.Name) + "\"\r\nContent-Transfer-Encoding: base64\r\n" +
                "Content-Disposition: attachment; filename=\"" + HeaderText(F.Name) + "\"\r\n\r\n" +
                Base64Lines(F.Data);
    return H + Body + "--" + Boundary + "--\r\n";
}

// Each fax number gets its own text-only message. To holds the recipient's name (or the number),
// X-Fax-Number holds the number, and no attachments are included.
String ComposeFax(const TZynMapiProfile& From, const TOutgoing& M, const TRecipient& To) {
    return "From: " + Mailbox(From.DisplayName, From.Address) +
           "\r\nTo: " + HeaderText(To.Name.empty() ? To.Address : To.Name) +
           "\r\nX-Fax-Number: " + To.Address + "\r\nSubject: " + HeaderText(M.Subject) +
           "\r\nDate: " + MessageDate() +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           QuotedPrintable(M.Note);
}

// Writes the file whole under a temporary name and renames it, so a reader never sees half.
bool Store(const String& Folder, const String& Name, const String& Data) {
    // The temporary file lies in the target folder itself, so the rename stays within one folder.
    // On a failed write or rename the temporary file is deleted and false is returned, which
    // callers report as MAPI_E_DISK_FULL.
    if (!ForceDirectories(Folder)) return false;
    const String Temp = Folder + "/." + Name + ".tmp";
    const Integer H = FileCreate(Temp);
    if (H < 0) return false;
    const bool Ok = FileWrite(H, Data.data(), static_cast<LongWord>(Data.size())) ==
                    static_cast<Integer>(Data.size());
    FileClose(H);
    if (!Ok || !RenameFile(Temp, Folder + "/" + Name)) {
        DeleteFile(Temp);
        return false;
    }
    return true;
}

// Reads a key of section [Client] in the settings file, trimmed, or "" when it is missing.
String SmtpSetting(const char* Key) {
    char Buffer[512];
    GetPrivateProfileString("Client", Key, "", Buffer, sizeof Buffer,
                            ZynMapiSettingsFile().c_str());
    return Trim(Buffer);
}

ULONG Deliver(const TZynMapiProfile& From, const TOutgoing& M) {
    // Faxes are written first, each to "<id>-<index in Recipients>.fax"; for example, the third
    // recipient gives "<id>-2.fax". The first failure returns MAPI_E_DISK_FULL, and faxes stored
    // before it stay.
    const String Id = UniqueStamp();
    bool AnyMail = false;
    for (const TRecipient& R : M.Recipients) {
        if (!R.Fax) {
            AnyMail = true;
            continue;
        }
        if (!Store(ZynMapiFaxOutbox(), Id + "-" + IntToStr(&R - M.Recipients.data()) + ".fax",
                   ComposeFax(From, M, R)))
            return MAPI_E_DISK_FULL;
    }
    // A message for fax numbers only ends here, without reading the SMTP settings or writing to
    // the outbox.
    if (!AnyMail) return SUCCESS_SUCCESS;
    const String Host = SmtpSetting("SmtpServer");
    const String File = Id + ".eml";
    if (Host.empty())
        return Store(ZynMapiOutbox(), File, Compose(From, M, true, Id)) ? SUCCESS_SUCCESS
                                                                        : MAPI_E_DISK_FULL;
    // Blind copies go to the server as recipients only; the copy kept in "sent" shows them.
    std::vector<String> To;
    for (const TRecipient& R : M.Recipients)
        if (!R.Fax) To.push_back(R.Address);
    String Error;
    // The port comes from SmtpPort, or 25 when that is missing or not a number. The sender is the
    // profile's address, and every mail recipient, Bcc included, goes into the recipient list.
    if (!SmtpSend(Host, StrToIntDef(SmtpSetting("SmtpPort"), 25), From.Address, To,
                  Compose(From, M, false, Id), Error))
        return MAPI_E_NETWORK_FAILURE;
    // The copy in "sent" is written only after the server accepted the message. Its result does
    // not change the success returned.
    Store(ZynMapiSentFolder(), File, Compose(From, M, true, Id));
    return SUCCESS_SUCCESS;
}

ULONG Collect(const MapiMessage& Message, TOutgoing& M) {
    // Counts and null arrays are checked before any element is read. Recipients, then files, are
    // taken in order, and the first failing one's error is returned.
    if (Message.nRecipCount > ZYN_MAPI_MAX_RECIPIENTS) return MAPI_E_TOO_MANY_RECIPIENTS;
    if (Message.nFileCount > ZYN_MAPI_MAX_FILES) return MAPI_E_TOO_MANY_FILES;
    if ((Message.nRecipCount && !Message.lpRecips) || (Message.nFileCount && !Message.lpFiles))
        return MAPI_E_INVALID_MESSAGE;
    M.Subject = Text(Message.lpszSubject);
    // A CR or LF in the subject becomes a space, so the subject stays one header line.
    for (char& C : M.Subject)
        if (C == '\r' || C == '\n') C = ' ';
    M.Note = Text(Message.lpszNoteText);
    // MAPI_RECEIPT_REQUESTED has the same value as MAPI_NEW_SESSION. Here it is read only from the
    // message's own flags.
    M.Receipt = Message.flFlags & MAPI_RECEIPT_REQUESTED;
    for (ULONG I = 0; I < Message.nRecipCount; ++I) {
        TRecipient R;
        if (const ULONG E = TakeRecipient(Message.lpRecips[I], R)) return E;
        M.Recipients.push_back(R);
    }
    for (ULONG I = 0; I < Message.nFileCount; ++I) {
        TAttachment F;
        if (const ULONG E = TakeAttachment(Message.lpFiles[I], F)) return E;
        M.Files.push_back(F);
    }
    return SUCCESS_SUCCESS;
}

}  // namespace

namespace MapiDetail {

String SplitAddressType(const String& Address, String& Kind) {
    Kind.clear();
    const auto Colon = Address.find(':');
    // For example, "fax:123" gives "123" with Kind "FAX". An address with no colon, or with a
    // leading one such as ":x", is returned whole with Kind "".
    if (Colon == String::npos || Colon == 0) return Address;
    const String Prefix = Address.substr(0, Colon);
    // Only letters and digits before the colon count as a type, so "a.b:c" stays whole.
    if (!std::all_of(Prefix.begin(), Prefix.end(),
                     [](char C) { return std::isalnum(static_cast<unsigned char>(C)); }))
        return Address;
    Kind = UpperCase(Prefix);
    return Address.substr(Colon + 1);
}

bool ValidMailAddress(const String& A) {
    const auto At = A.rfind('@');
    // Needs text on both sides of the last '@', at most 254 characters, and only printable ASCII
    // outside the listed specials. Because ':' is refused, a typed address such as "SMTP:a@b" is
    // not valid here.
    if (At == String::npos || At == 0 || At + 1 >= A.size() || A.size() > 254) return false;
    for (unsigned char C : A)
        if (C <= 0x20 || C >= 0x7F || std::strchr("<>()[]\\,;:\"", C)) return false;
    const String Domain = A.substr(At + 1);
    return Domain.find('@') == String::npos && Domain.front() != '.' && Domain.back() != '.';
}

}  // namespace MapiDetail

// Session 0 logs on through ImplicitLogon. The message is then collected and checked whole, the
// optional dialog runs, and only then is anything written.
ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage, FLAGS flFlags,
                   ULONG) {
    if (!lpMessage) return MAPI_E_INVALID_MESSAGE;
    String Profile;
    if (lhSession) {
        if (!ValidSession(lhSession, Profile)) return MAPI_E_INVALID_SESSION;
    } else if (const ULONG R = ImplicitLogon(ulUIParam, flFlags, Profile)) {
        return R;
    }
    TOutgoing M;
    if (const ULONG R = Collect(*lpMessage, M)) return R;
    if (flFlags & MAPI_DIALOG) {
        if (const ULONG R = SendDialog(ulUIParam, M)) return R;
    }
    // No recipients means a failure instead of a message: either none were given, or only faxes
    // were given with none left after the dialog.
    if (M.Recipients.empty()) return MAPI_E_INVALID_RECIPS;
    return Deliver(ProfileOf(Profile), M);
}
