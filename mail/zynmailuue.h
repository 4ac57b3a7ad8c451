// File coding: a whole file converted with UU, XX or base64 encoding or decoding (or copied),
// the result appended to a string list as one text with line breaks.
#pragma once

#include <functional>

#include "platform/classes/stringlist.h"
#include "platform/rtl/exceptions.h"

enum TAlgorithm { filecopy, uuencode, uudecode, xxencode, xxdecode, base64encode, base64decode };

enum TUnixCRLF { CRLF, LF };

using TProgressEvent = std::function<void(Word Percent)>;

ZYN_EXCEPTION(EUUCode, Exception);

// The mode written into a "begin" framing line ("begin 0644 name"): read and write for the
// owner, read for the others, which is what a decoding program should give the file.
inline constexpr Integer ZYNUUFileMode = 644;

// Reads InputFileName whole and appends its conversion to Output. Encoders write lines of 45
// (UU, XX) or 57 (base64) input bytes, framed by "begin ..." and "end" when Framing is set;
// decoders need that framing to find the data. Progress receives percentages of the input
// consumed and 100 at the end. Raises EUUCode for an empty input or output file name and the
// file-stream error when the file cannot be opened.
void ZYNTransformCode(const String& InputFileName, TAlgorithm Algorithm, bool Framing,
                      TUnixCRLF LineBreak, const TProgressEvent& Progress, TStringList* Output);

// The conversion itself, on bytes in memory; FileName is the input's name as ZYNTransformCode
// uses it for the framing line (encoders) and for the output name (decoders).
String ZYNTransformBytes(const String& Input, const String& FileName, TAlgorithm Algorithm,
                         bool Framing, TUnixCRLF LineBreak, const TProgressEvent& Progress);
