// Parsing retrieved messages: the header values, multipart bodies and their parts, and the
// lines of a message.
#include "mail/zyntiemails.h"
#include "mail/zyntiemails_shared.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/rtl/format.h"
#include "platform/vcl/application.h"

namespace zyntiemails_shared {

// The line at Pos in Text, up to its CR LF, LF or CR, with Pos moved past the break. False when
// Text holds no further line, or (unless AtEnd) when the line's break is not known yet: a CR
// that ends Text may be the first half of a CR LF.
bool NextLine(std::string_view Text, size_t& Pos, std::string_view& Line, bool AtEnd) {
    if (Pos >= Text.size()) return false;
    const char* const P = Text.data() + Pos;
    const char* const End = Text.data() + Text.size();
    const void* LF = std::memchr(P, '\n', static_cast<size_t>(End - P));
    const char* Stop = LF ? static_cast<const char*>(LF) : End;
    const void* CR = std::memchr(P, '\r', static_cast<size_t>(Stop - P));
    const char* Break = CR ? static_cast<const char*>(CR) : Stop;
    if (!AtEnd && (Break == End || (*Break == '\r' && Break + 1 == End))) return false;
    Line = std::string_view(P, static_cast<size_t>(Break - P));
    if (Break < End && *Break == '\r') ++Break;
    if (Break < End && *Break == '\n') ++Break;
    Pos = static_cast<size_t>(Break - Text.data());
    return true;
}

// The lines of Text, split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view Text) {
    std::vector<std::string_view> Lines;
    Lines.reserve(Text.size() / 64 + 1);
    size_t Pos = 0;
    for (std::string_view Line; NextLine(Text, Pos, Line, true);) Lines.push_back(Line);
    return Lines;
}

// Whether a line may begin a UU block: it starts with "begin" in any case.
bool StartsWithBegin(std::string_view Line) {
    constexpr std::string_view Word = "begin";
    if (Line.size() < Word.size()) return false;
    for (size_t I = 0; I < Word.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(Line[I])) != Word[I]) return false;
    return true;
}

}  // namespace zyntiemails_shared

using namespace zyntiemails_shared;

namespace {

bool IsBlankLine(std::string_view Line) {
    for (char C : Line)
        if (static_cast<unsigned char>(C) > ' ') return false;
    return true;
}

// Appends the lines to List.
void AddLines(TStrings* List, std::span<const std::string_view> Lines) {
    List->BeginUpdate();
    List->SetCapacity(List->GetCount() + static_cast<Integer>(Lines.size()));
    // One string serves every line on its way into the list, which keeps its own copy.
    String Line;
    for (std::string_view L : Lines) {
        Line.assign(L);
        List->Add(Line);
    }
    List->EndUpdate();
}

}  // namespace

// --- Parsing -----------------------------------------------------------------------------------

bool TZYNPOPMail::FindInHeaders(const String& Text, TStrings* List, Integer& Index) {
    for (Integer I = 0; I < List->GetCount(); ++I) {
        if (UpperCase(Copy(List->Get(I), 1, Length(Text))) == Text) {
            Index = I;
            return true;
        }
    }
    return false;
}

bool TZYNPOPMail::FindInStringList(const String& Text, TStrings* List, Integer& Position,
                                   Integer& Index) {
    for (Integer I = 0; I < List->GetCount(); ++I) {
        const Integer P = Pos(Text, UpperCase(List->Get(I)));
        if (P > 0) {
            Position = P;
            Index = I;
            return true;
        }
    }
    return false;
}

bool TZYNPOPMail::FindInStringListCS(const String& Text, TStrings* List, Integer&, Integer& Index) {
    for (Integer I = 0; I < List->GetCount(); ++I) {
        if (Pos(Text, List->Get(I)) > 0) {
            Index = I;
            return true;
        }
    }
    return false;
}

namespace {

// The content type of a header list: upper case, without its parameters.
String ContentType(TStrings* Headers) {
    Integer I;
    if (!TZYNPOPMail::FindInHeaders("CONTENT-TYPE:", Headers, I)) return String();
    String Type = UpperCase(Trim(Copy(Headers->Get(I), 15, 72)));
    const Integer Semicolon = Pos(";", Type);
    return Semicolon > 0 ? Trim(Copy(Type, 1, Semicolon - 1)) : Type;
}

// A parameter value: quoted, the text between the quotes; else up to a ";" or a blank.
String ParameterValue(const String& Text) {
    const String T = Trim(Text);
    if (!T.empty() && T[0] == '"') {
        const Integer Close = PosEx("\"", T, 2);
        return Close > 0 ? Copy(T, 2, Close - 2) : Copy(T, 2, Length(T));
    }
    Integer End = Length(T) + 1;
    for (const char* Stop : {";", " ", "\t"}) {
        const Integer P = Pos(Stop, T);
        if (P > 0 && P < End) End = P;
    }
    return Copy(T, 1, End - 1);
}

}  // namespace

bool zyntiemails_shared::AnnouncesParts(TStrings* Headers) {
    const String Type = ContentType(Headers);
    return !Type.empty() && Pos("TEXT", Type) == 0 && Pos("MESSAGE", Type) == 0 &&
           Type != "MULTIPART/REPORT";
}

void TZYNPOPMail::ParseMessage(TStrings* Lines, Word Number) {
    std::vector<String> Text;
    Text.reserve(static_cast<size_t>(Lines->GetCount()));
    for (Integer I = 0; I < Lines->GetCount(); ++I) Text.push_back(Lines->Get(I));
    ParseLines(TLines(Text.begin(), Text.end()), Number);
}

bool TZYNPOPMail::ReadHeaders(TZYNMessage* Message, TStrings* Headers) {
    Integer I;
    String FromMail = Headers->GetCount() > 0 ? Copy(Headers->Get(0), 6, 72) : String();
    String FromName;
    if (FindInHeaders("FROM:", Headers, I)) {
        FromMail = Trim(Copy(Headers->Get(I), 7, 127));
        for (const String& C : Continuations(Headers, I)) FromMail += C;
        if (Pos("<", FromMail) == 0) {
            FromName = FromMail;
        } else {
            FromName = RemoveChars(Copy(FromMail, 1, Pos("<", FromMail) - 1), "\"");
            FromMail = Bracketed(FromMail);
        }
    }
    Message->SetFromMail(RemoveChars(FromMail, " \t"));
    Message->SetFromName(FromName);

    String ID;
    if (FindInHeaders("MESSAGE-ID:", Headers, I)) ID = Trim(Copy(Headers->Get(I), 13, 127));
    if (FRetrievedIDs->IndexOf(ID) >= 0) return false;  // a message retrieved before
    FRetrievedIDs->Add(ID);
    Message->SetMessageID(ID);

    if (FindInHeaders("IN-REPLY-TO:", Headers, I))
        Message->SetInReplyTo(Trim(Copy(Headers->Get(I), 14, 127)));
    if (FindInHeaders("REPLY-TO:", Headers, I)) {
        String ReplyTo = Copy(Headers->Get(I), 11, 127);
        for (const String& C : Continuations(Headers, I)) ReplyTo += C;
        Message->SetReplyTo(ReplyTo);
    } else {
        Message->SetReplyTo(Message->GetFromMail());
    }
    if (FindInHeaders("TO:", Headers, I)) {
        String SendTo = Trim(Copy(Headers->Get(I), 5, Length(Headers->Get(I))));
        for (const String& C : Continuations(Headers, I)) SendTo += " " + C;
        if (Pos("<", SendTo) > 0) SendTo = Bracketed(SendTo);
        Message->SetSendTo(RemoveChars(SendTo, " \t"));
    }
    if (FindInHeaders("DATE:", Headers, I)) Message->SetDate(Trim(Copy(Headers->Get(I), 7, 72)));
    if (FindInHeaders("SUBJECT:", Headers, I))
        Message->SetSubject(Trim(Copy(Headers->Get(I), 10, Length(Headers->Get(I)))));

    return true;
}

TZYNMessage* TZYNPOPMail::NewMessage(TStrings* Headers, Word Number) {
    TZYNMessage* Message = GetMessages()->Add();
    Message->SetAccount(FAccount.Get());
    Message->SetNumber(Number);
    if (ReadHeaders(Message, Headers)) return Message;
    delete Message;
    return nullptr;
}

void TZYNPOPMail::ParseLines(TLines Lines, Word Number) {
    // The header runs up to and including the first empty line; without one, all is body.
    const auto Empty = std::find_if(Lines.begin(), Lines.end(), [](auto L) { return L.empty(); });
    const auto BodyStart = Empty == Lines.end() ? Lines.begin() : Empty + 1;
    TStringList Headers;
    AddLines(&Headers, TLineSpan(Lines.begin(), BodyStart));
    for (auto It = BodyStart; It != Lines.end(); ++It)
        if (It->size() > 1 && (*It)[0] == '.') It->remove_prefix(1);
    const TLineSpan Body(BodyStart, Lines.end());
    TZYNMessage* Message = NewMessage(&Headers, Number);
    if (!Message) return;

    if (AnnouncesParts(&Headers)) {
        Integer I, Position;
        if (FindInStringList("BOUNDARY=", &Headers, Position, I)) {
            const String Boundary =
                ParameterValue(Copy(Headers.Get(I), Position + 9, Length(Headers.Get(I))));
            ParseMultipart(Message, Body, Copy(Boundary, 1, 72));
            if (FAfterRetrieve) FAfterRetrieve(this, Message);
            return;
        }
        // Without a boundary the parts cannot be told apart: the body is kept as text.
        HandleServerResponse("-ERR", sZYNInvalidMessageFormat, true);
    }
    TakePlainBody(Message, Body);
    if (FAfterRetrieve) FAfterRetrieve(this, Message);
}

void TZYNPOPMail::TakePlainBody(TZYNMessage* Message, TLineSpan Body) {
    // The lines go straight into the message unless one of them may begin a UU block.
    if (FRetrieveHeaderOnly || std::none_of(Body.begin(), Body.end(), StartsWithBegin)) {
        AddLines(Message->GetMessage(), Body);
        return;
    }
    TStringList Lines;
    AddLines(&Lines, Body);
    GetUUAttachments(Message, &Lines);
    Message->GetMessage()->AddStrings(&Lines);
}

void TZYNPOPMail::ParseMultipart(TZYNMessage* Message, TLineSpan Body, const String& Boundary) {
    if (FRetrieveHeaderOnly) return;
    const String Separator = "--" + Boundary;
    const String EndMarker = Separator + "--";
    const auto First = std::find_if(Body.begin(), Body.end(), [&](std::string_view L) {
        return L.find(Separator) != std::string_view::npos;
    });
    if (Boundary.empty() || First == Body.end()) {
        HandleServerResponse("-ERR", sZYNInvalidMessageFormat, true);
        AddLines(Message->GetMessage(), Body);
        return;
    }
    // The parts lie between the separator lines, up to the end marker.
    std::vector<TLineSpan> Parts;
    size_t Start = static_cast<size_t>(First - Body.begin()) + 1, L = Start;
    for (; L < Body.size() && Body[L] != EndMarker; ++L) {
        if (Body[L] != Separator) continue;
        Parts.push_back(Body.subspan(Start, L - Start));
        Start = L + 1;
    }
    Parts.push_back(Body.subspan(Start, L - Start));
    for (TLineSpan Part : Parts) AddPart(Message, Part);
}

void TZYNPOPMail::AddPart(TZYNMessage* Message, TLineSpan Part) {
    size_t HeaderCount = 0;
    while (HeaderCount < Part.size() && !Part[HeaderCount].empty()) ++HeaderCount;
    TStringList Headers;
    AddLines(&Headers, Part.first(HeaderCount));

    Integer I, Position;
    String Encoding;
    if (FindInHeaders("CONTENT-TRANSFER-ENCODING:", &Headers, I))
        Encoding = UpperCase(Trim(Copy(Headers.Get(I), 28, 20)));
    const String Type = ContentType(&Headers);
    String Name;
    if (FindInStringList("FILENAME=", &Headers, Position, I))
        Name = ParameterValue(
            Copy(Copy(Headers.Get(I), Position + 9, Length(Headers.Get(I))), 1, 127));
    else if (FindInStringList("NAME=", &Headers, Position, I))
        Name = ParameterValue(Copy(Headers.Get(I), Position + 5, Length(Headers.Get(I))));

    const bool Base64 = Encoding == "BASE64", UU = Encoding == "X-UUENCODE";
    if (!Base64 && !UU && Name.empty() && Type != "TEXT/HTML") {
        // Text: its header and the empty line after it are dropped.
        AddLines(Message->GetMessage(), Part.subspan(std::min(HeaderCount + 1, Part.size())));
        return;
    }
    if (Name.empty()) Name = Trim(Message->GetSubject());
    Name = ZYNCleanAttachmentName(Name);
    if (Type == "TEXT/HTML") Name += ".html";
    TZYNAttachment* Attachment = Message->GetAttachments()->Add(Name);

    size_t L = HeaderCount;
    if (Base64 || UU) {
        while (L < Part.size() && IsBlankLine(Part[L])) ++L;
        AddLines(Attachment->GetEncoded(), Part.subspan(L));
        if (Base64)
            Base64Decode(Attachment);
        else
            UUDecode(Attachment);
        return;
    }
    // Any other encoding: the lines as they are, after the empty line that ends the header and
    // without the empty line before the separator.
    ++L;
    String Text;
    for (const size_t Last = Part.empty() ? 0 : Part.size() - 1; L < Last; ++L) {
        if (!Text.empty() || L > HeaderCount + 1) Text += "\r\n";
        Text += Part[L];
    }
    Attachment->GetData()->Clear();
    Attachment->GetData()->Write(Text.data(), Length(Text));
    Attachment->GetData()->SetPosition(0);
}
