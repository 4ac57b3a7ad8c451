// The line coders shared by the file coder and the mail session: UU, XX and base64 lines,
// encoded and decoded a line at a time. Whole lines run through vector code where the processor
// has it and through table lookups of four characters at a time elsewhere; both give the same
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/types.h"

namespace zyncoding {

enum class TFamily { UU, XX, Base64 };

// The vector code in use, narrowest first: the widest the processor has unless capped.
enum class TVectorLevel { Scalar, SSSE3, AVX2, AVX512 };

// Uses no wider code than Level from now on (the processor's own limit still applies) and
// returns the cap before; all levels give the same bytes, which tests compare.
TVectorLevel CapVectorLevel(TVectorLevel Level);

// Input bytes per full line: 45 for UU and XX (60 characters after the length character), 57
// for base64 (76 characters).
constexpr size_t LineBytes(TFamily Family) {
    return Family == TFamily::Base64 ? 57 : 45;
}

// The longest encoded line a call to EncodeLine writes (length character included).
constexpr size_t MaxEncodedLine = 1 + 76;

// Bytes a caller leaves writable after the decoded bytes' end: the vector code stores whole
// blocks and the caller cuts them to the bytes the line holds.
constexpr size_t DecodeSlack = 16;

// Encodes Count bytes (at most LineBytes) as one line without its line break: for UU and XX the
// length character first; a last group of one or two bytes gives two or three characters filled
// up to four with the character for 0 (UU, XX) or "=" (base64). Readable is how many bytes from In
// may be read (at least Count); reading a little past Count lets the vector code take whole blocks.
// Returns the end.
char* EncodeLine(TFamily Family, const unsigned char* In, size_t Count, size_t Readable, char* Out);

// Encodes Lines full lines (LineBytes each) from In, each followed by Break, and returns the
// end. Readable is how many bytes from In may be read (at least the lines' bytes).
char* EncodeLines(TFamily Family, const unsigned char* In, size_t Lines, size_t Readable,
                  std::string_view Break, char* Out);

// Decodes the lines at Text's start while they have the common full shape and returns the
// characters they took (breaks included); Out moves past their bytes. The shape: for UU and XX
// the length character of 45 bytes and 60 characters of the alphabet; for base64 as many
// characters of the alphabet (no pad) as the first line has, a multiple of four; each line ended
// by LF or CR LF. Such lines decode as DecodeLengthLine and TBase64Decoder (with no group
// pending) decode them, and are never end lines; the first other line (shorter, longer, another
// break, a character outside the alphabet, no break before Text's end) is left to the caller.
// Out has room for three quarters of Text's size plus DecodeSlack. At most MaxLines are taken.
size_t DecodeLines(TFamily Family, std::string_view Text, unsigned char*& Out,
                   size_t MaxLines = SIZE_MAX);

// A line that ends the data of a "begin" block: "end", and for base64 also the "====" that
// closes the "begin-base64" format; blanks after it do not count. Data lines that merely start
// with "end" are data.
bool IsEndLine(TFamily Family, std::string_view Line);

// Decodes one UU or XX line (its length character first, no line break) into Out and returns
// the number of bytes written: as many as the length character says, never more than the
// characters present carry (each four give three bytes, a last two or three give one or two).
// Invalid is set when a character lies outside the family's alphabet; such a character counts
// as (code - 32) mod 64 in UU and as 0 in XX. Out has room for 48 + DecodeSlack bytes per 64
// characters.
size_t DecodeLengthLine(TFamily Family, std::string_view Line, unsigned char* Out, bool& Invalid);

// Base64 decoding of text given in pieces (lines): groups of four characters run across the
// pieces. Characters outside the alphabet are skipped; a pad "=" closes the group it is in,
// which then gives the bytes its characters carry (two characters one byte, three two bytes).
class TBase64Decoder {
public:
    // Decodes Text into Out (room for three quarters of Text's size plus DecodeSlack) and
    // returns the end of the bytes written.
    unsigned char* Decode(std::string_view Text, unsigned char* Out);
    // The bytes of a group cut short at the end of the data.
    unsigned char* Finish(unsigned char* Out);
    // No group begun: the next character starts one.
    bool Idle() const { return FFilled == 0; }

private:
    unsigned char* Put(unsigned Value, unsigned char* Out);
    unsigned char* Close(unsigned char* Out);

    unsigned FGroup[4] = {0, 0, 0, 0};
    int FFilled = 0;
};

}  // namespace zyncoding
