// What the parts of the mail session (zyntiemails*.cpp) share: text helpers for header values
// and commands, and the splitting of retrieved messages into lines. Not for other code.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/classes/stringlist.h"

namespace zyntiemails_shared {

// A single reply is never kept beyond this length: what comes after it is read as the next
// reply.
inline constexpr size_t MaxReply = 64 * 1024;

// --- zyntiemails.cpp

Integer RoundPercent(double Value);
// A value that goes into a header line or a command: its line breaks become blanks, so that it
// can neither add lines to the header nor commands to the session.
String OneLine(const String& S);
String RemoveChars(const String& S, const char* Chars);
// The text between the first "<" and the first ">" after it.
String Bracketed(const String& S);
// The continuation lines after Index (those that begin with a blank or a tab), each trimmed.
std::vector<String> Continuations(TStrings* List, Integer Index);
// The recipients of SendTo ("a@x; b@y"), cut at every ";", each trimmed and in angle brackets.
std::vector<String> RecipientPieces(const String& SendTo);

// --- zyntiemails_parse.cpp

// The line at Pos in Text, up to its CR LF, LF or CR, with Pos moved past the break. False when
// Text holds no further line, or (unless AtEnd) when the line's break is not known yet: a CR
// that ends Text may be the first half of a CR LF.
bool NextLine(std::string_view Text, size_t& Pos, std::string_view& Line, bool AtEnd);
// The lines of Text, split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view Text);
// Whether a line may begin a UU block: it starts with "begin" in any case.
bool StartsWithBegin(std::string_view Line);
// Whether a header announces a message of several parts.
bool AnnouncesParts(TStrings* Headers);

}  // namespace zyntiemails_shared
