#include "mail/zynlinecoding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZYN_CODING_VECTOR 1
#endif

namespace zyncoding {
namespace {

// The widest vector code the processor has, and a lower cap set through CapVectorLevel.
extern const TVectorLevel ProcessorLevel;
std::atomic<TVectorLevel> LevelCap{TVectorLevel::AVX512};

TVectorLevel Level() {
    return std::min(ProcessorLevel, LevelCap.load(std::memory_order_relaxed));
}

// Bits of a decoding table entry besides the 6-bit value.
constexpr unsigned char NotInAlphabet = 0x80;
constexpr unsigned char PadBit = 0x40;

struct TAlphabet {
    const char* Chars;  // the 64 characters by value
    // Per character code: its value, NotInAlphabet for a character outside the alphabet (UU
    // still gives it (code - 32) mod 64), and PadBit besides for the base64 "=".
    std::array<unsigned char, 256> Values;
};

constexpr TAlphabet MakeAlphabet(TFamily Family, const char* Chars) {
    TAlphabet A{Chars, {}};
    for (int C = 0; C < 256; ++C)
        A.Values[C] = Family == TFamily::UU ? ((C - 32) & 63) | NotInAlphabet : NotInAlphabet;
    for (int V = 0; V < 64; ++V) A.Values[static_cast<unsigned char>(Chars[V])] = V;
    if (Family == TFamily::UU) A.Values[' '] = 0;  // old encoders wrote blanks for zero bits
    if (Family == TFamily::Base64) A.Values['='] = NotInAlphabet | PadBit;
    return A;
}

constexpr TAlphabet Alphabets[] = {
    MakeAlphabet(TFamily::UU, "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"),
    MakeAlphabet(TFamily::XX, "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
    MakeAlphabet(TFamily::Base64,
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
};

const TAlphabet& AlphabetOf(TFamily Family) {
    return Alphabets[static_cast<int>(Family)];
}

// --- Scalar code ---

// A last group of one or two bytes is filled up to four characters with Pad, as the decoders of
// other programs expect.
char* EncodeGroupsScalar(const char* Chars, const unsigned char* In, size_t Count, char* Out,
                         char Pad) {
    size_t I = 0;
    for (; I + 3 <= Count; I += 3, Out += 4) {
        const unsigned V = (In[I] << 16) | (In[I + 1] << 8) | In[I + 2];
        Out[0] = Chars[V >> 18];
        Out[1] = Chars[(V >> 12) & 63];
        Out[2] = Chars[(V >> 6) & 63];
        Out[3] = Chars[V & 63];
    }
    if (I == Count) return Out;
    const unsigned B1 = In[I], B2 = Count - I > 1 ? In[I + 1] : 0;
    *Out++ = Chars[B1 >> 2];
    *Out++ = Chars[((B1 & 3) << 4) | (B2 >> 4)];
    if (Count - I > 1) *Out++ = Chars[(B2 & 15) << 2];
    return std::fill_n(Out, 4 - (Count - I + 1), Pad);
}

// Decodes whole groups of four and a last group of two or three characters; the NotInAlphabet
// bits of the characters seen are or-ed into Seen.
unsigned char* DecodeGroupsScalar(const TAlphabet& A, const unsigned char* In, size_t Count,
                                  unsigned char* Out, unsigned& Seen) {
    size_t I = 0;
    for (; I + 4 <= Count; I += 4, Out += 3) {
        const unsigned V0 = A.Values[In[I]], V1 = A.Values[In[I + 1]], V2 = A.Values[In[I + 2]],
                       V3 = A.Values[In[I + 3]];
        Seen |= V0 | V1 | V2 | V3;
        const unsigned V = ((V0 & 63) << 18) | ((V1 & 63) << 12) | ((V2 & 63) << 6) | (V3 & 63);
        Out[0] = static_cast<unsigned char>(V >> 16);
        Out[1] = static_cast<unsigned char>(V >> 8);
        Out[2] = static_cast<unsigned char>(V);
    }
    unsigned V = 0;
    const size_t Rest = Count - I;
    for (size_t K = 0; K < Rest; ++K) {
        Seen |= A.Values[In[I + K]];
        V |= (A.Values[In[I + K]] & 63u) << (18 - 6 * K);
    }
    for (size_t K = 0; K + 1 < Rest; ++K) *Out++ = static_cast<unsigned char>(V >> (16 - 8 * K));
    return Out;
}

// --- Runs of whole lines ---

inline char* PutBreak(char* Out, std::string_view Break) {
    for (char C : Break) *Out++ = C;
    return Out;
}

// The shape of the lines a run decodes: a length character (UU, XX: the one of 45 bytes) and a
// fixed number of characters, each line ended by LF or CR LF.
struct TRunShape {
    size_t Lead = 0;  // 1 when a length character comes first
    size_t Chars = 0;
    char LeadChar = 0;
    size_t MaxLines = SIZE_MAX;
};

// Base64 lines longer than this are left to the caller's line path.
constexpr size_t MaxRunChars = 1024;

// UU and XX runs are of full lines (45 bytes, 60 characters); base64 runs of lines as long as
// the first, which must be a multiple of four characters. False when Text cannot start a run.
bool RunShape(TFamily Family, std::string_view Text, TRunShape& Shape) {
    if (Family != TFamily::Base64) {
        Shape = {1, 60, AlphabetOf(Family).Chars[45], SIZE_MAX};
        return true;
    }
    const void* Break = std::memchr(Text.data(), '\n', std::min(Text.size(), MaxRunChars + 2));
    if (!Break) return false;
    size_t Chars = static_cast<size_t>(static_cast<const char*>(Break) - Text.data());
    if (Chars > 0 && Text[Chars - 1] == '\r') --Chars;
    Shape = {0, Chars, 0, SIZE_MAX};
    return Chars > 0 && Chars % 4 == 0;
}

// The size of the line of the run's shape at P, its break included; 0 for any other line.
inline size_t RunLine(const TRunShape& Shape, const char* P, const char* End) {
    const size_t Body = Shape.Lead + Shape.Chars, Left = static_cast<size_t>(End - P);
    if (Left <= Body || (Shape.Lead && P[0] != Shape.LeadChar)) return 0;
    if (P[Body] == '\n') return Body + 1;
    return P[Body] == '\r' && Left > Body + 1 && P[Body + 1] == '\n' ? Body + 2 : 0;
}

// --- Vector code (AVX-512, AVX2 or SSSE3), chosen when the processor has it ---

#ifdef ZYN_CODING_VECTOR

// Asked once when the library loads; the processor model is filled in first, as this may run
// before the constructors that would do it.
const TVectorLevel ProcessorLevel = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
        return TVectorLevel::AVX512;
    if (__builtin_cpu_supports("avx2")) return TVectorLevel::AVX2;
    return __builtin_cpu_supports("ssse3") ? TVectorLevel::SSSE3 : TVectorLevel::Scalar;
}();

// The decoding tables (first 128 entries) and the alphabets in rows of 16 bytes, each row xor-ed
// with the one before: a byte looked up in every row with its index lowered by 16 per row (a
// shuffle gives 0 for an index below 0) then gets the entry of its own row from the xor of the
// rows up to it.
struct alignas(16) TVectorTables {
    unsigned char Decode[3][8][16];
    unsigned char Encode[3][4][16];
};

template <size_t Rows>
void ChainRows(unsigned char (&To)[Rows][16], const unsigned char* From) {
    for (size_t R = 0; R < Rows; ++R)
        for (size_t I = 0; I < 16; ++I)
            To[R][I] = From[R * 16 + I] ^ (R ? From[R * 16 - 16 + I] : 0);
}

const TVectorTables& VectorTables() {
    static const TVectorTables Tables = [] {
        TVectorTables T{};
        for (int F = 0; F < 3; ++F) {
            ChainRows(T.Decode[F], Alphabets[F].Values.data());
            ChainRows(T.Encode[F], reinterpret_cast<const unsigned char*>(Alphabets[F].Chars));
        }
        return T;
    }();
    return Tables;
}

__attribute__((target("ssse3"))) inline __m128i Lookup(const unsigned char (*Rows)[16], int Count,
                                                       __m128i Index) {
    __m128i R = _mm_setzero_si128();
    for (int Row = 0; Row < Count; ++Row) {
        const __m128i Entries = _mm_load_si128(reinterpret_cast<const __m128i*>(Rows[Row]));
        R = _mm_xor_si128(R, _mm_shuffle_epi8(Entries, Index));
        Index = _mm_sub_epi8(Index, _mm_set1_epi8(16));
    }
    return R;
}

__attribute__((target("avx2"))) inline __m256i Lookup(const unsigned char (*Rows)[16], int Count,
                                                      __m256i Index) {
    __m256i R = _mm256_setzero_si256();
    for (int Row = 0; Row < Count; ++Row) {
        const __m256i Entries = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(Rows[Row])));
        R = _mm256_xor_si256(R, _mm256_shuffle_epi8(Entries, Index));
        Index = _mm256_sub_epi8(Index, _mm256_set1_epi8(16));
    }
    return R;
}

// Three bytes per 32-bit lane (spread by the caller's shuffle) to four 6-bit values.
__attribute__((target("ssse3"))) inline __m128i SplitValues(__m128i V) {
    const __m128i Hi =
        _mm_mulhi_epu16(_mm_and_si128(V, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
    const __m128i Lo =
        _mm_mullo_epi16(_mm_and_si128(V, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
    return _mm_or_si128(Hi, Lo);
}

__attribute__((target("avx2"))) inline __m256i SplitValues(__m256i V) {
    const __m256i Hi = _mm256_mulhi_epu16(_mm256_and_si256(V, _mm256_set1_epi32(0x0fc0fc00)),
                                          _mm256_set1_epi32(0x04000040));
    const __m256i Lo = _mm256_mullo_epi16(_mm256_and_si256(V, _mm256_set1_epi32(0x003f03f0)),
                                          _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(Hi, Lo);
}

// Four 6-bit values per 32-bit lane to three bytes at the lane's first places.
__attribute__((target("ssse3"))) inline __m128i JoinValues(__m128i V) {
    const __m128i Pairs = _mm_maddubs_epi16(V, _mm_set1_epi32(0x01400140));
    const __m128i Triples = _mm_madd_epi16(Pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(Triples,
                            _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

__attribute__((target("avx2"))) inline __m256i JoinValues(__m256i V) {
    const __m256i Pairs = _mm256_maddubs_epi16(V, _mm256_set1_epi32(0x01400140));
    const __m256i Triples = _mm256_madd_epi16(Pairs, _mm256_set1_epi32(0x00011000));
    return _mm256_shuffle_epi8(
        Triples, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0,
                                  6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// The bytes of one 12-byte group spread over 16 places, three bytes to four.
#define ZYN_SPREAD 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10

// The blocks of Step units run over Count units; the last block overlaps the one before it when
// Count is not a multiple of Step (the units written twice come out the same).
#define ZYN_FOR_BLOCKS(I, Count, Step)                              \
    for (size_t I = 0, Last_ = (Count) - (Step), Done_ = 0; !Done_; \
         Done_ = I == Last_, I = std::min(I + (Step), Last_))

// Count (a multiple of 3, at least 12; 24 with AVX2) bytes to characters. Reads Count + 4 bytes.
__attribute__((target("ssse3"))) void EncodeSSSE3(const unsigned char (*Rows)[16],
                                                  const unsigned char* In, size_t Count,
                                                  char* Out) {
    ZYN_FOR_BLOCKS(I, Count, 12) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + I));
        const __m128i Values = SplitValues(_mm_shuffle_epi8(V, _mm_setr_epi8(ZYN_SPREAD)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + I / 3 * 4), Lookup(Rows, 4, Values));
    }
}

__attribute__((target("avx2"))) void EncodeAVX2(const unsigned char (*Rows)[16],
                                                const unsigned char* In, size_t Count, char* Out) {
    ZYN_FOR_BLOCKS(I, Count, 24) {
        const __m256i V = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(In + I))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + I + 12)), 1);
        const __m256i Values =
            SplitValues(_mm256_shuffle_epi8(V, _mm256_setr_epi8(ZYN_SPREAD, ZYN_SPREAD)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + I / 3 * 4), Lookup(Rows, 4, Values));
    }
}

char* EncodeVector(TFamily Family, const unsigned char* In, size_t Count, char* Out) {
    const auto* Rows = VectorTables().Encode[static_cast<int>(Family)];
    if (Level() >= TVectorLevel::AVX2 && Count >= 24)
        EncodeAVX2(Rows, In, Count, Out);
    else
        EncodeSSSE3(Rows, In, Count, Out);
    return Out + Count / 3 * 4;
}

// Count (a multiple of 4, at least 16) characters to bytes; False, with Out's contents undefined,
// when a character lies outside the alphabet (bit 7 of its entry or of the character itself).
__attribute__((target("ssse3"))) bool DecodeSSSE3(const unsigned char (*Rows)[16],
                                                  const unsigned char* In, size_t Count,
                                                  unsigned char* Out) {
    __m128i Bad = _mm_setzero_si128();
    ZYN_FOR_BLOCKS(I, Count, 16) {
        const __m128i C = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + I));
        const __m128i V = Lookup(Rows, 8, C);
        Bad = _mm_or_si128(Bad, _mm_or_si128(V, C));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + I / 4 * 3), JoinValues(V));
    }
    return _mm_movemask_epi8(Bad) == 0;
}

__attribute__((target("avx2"))) bool DecodeAVX2(const unsigned char (*Rows)[16],
                                                const unsigned char* In, size_t Count,
                                                unsigned char* Out) {
    __m256i Bad = _mm256_setzero_si256();
    ZYN_FOR_BLOCKS(I, Count, 32) {
        const __m256i C = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + I));
        const __m256i V = Lookup(Rows, 8, C);
        Bad = _mm256_or_si256(Bad, _mm256_or_si256(V, C));
        const __m256i Bytes = JoinValues(V);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + I / 4 * 3),
                         _mm256_castsi256_si128(Bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + I / 4 * 3 + 12),
                         _mm256_extracti128_si256(Bytes, 1));
    }
    return _mm256_movemask_epi8(Bad) == 0;
}

// AVX-512 with byte permutes: a whole alphabet (64 characters) or decoding table (128 entries)
// fits one or two registers, so a block of 48 bytes or 64 characters takes a few instructions.
// Masked loads and stores cut the last block of a line to its bytes, so nothing is read or
// written past them.
#define ZYN_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The zero-masked forms with every lane kept: the plain permutes of some compilers' headers start
// from an undefined register and draw a warning about it.
constexpr __mmask64 AllLanes = ~__mmask64{0};

constexpr uint64_t MaskOf(size_t Bytes) {
    return Bytes >= 64 ? ~uint64_t{0} : (uint64_t{1} << Bytes) - 1;
}

struct alignas(64) TPermutes {
    unsigned char Spread[64];   // lane k: bytes 3k+1, 3k, 3k+2, 3k+1, as in ZYN_SPREAD
    unsigned char Compact[64];  // the three bytes at each lane's start, lane after lane
};

constexpr TPermutes MakePermutes() {
    TPermutes P{};
    for (int K = 0; K < 16; ++K) {
        const int Order[4] = {1, 0, 2, 1};
        for (int B = 0; B < 4; ++B)
            P.Spread[4 * K + B] = static_cast<unsigned char>(3 * K + Order[B]);
    }
    for (int J = 0; J < 48; ++J) P.Compact[J] = static_cast<unsigned char>(4 * (J / 3) + 2 - J % 3);
    return P;
}
constexpr TPermutes Permutes = MakePermutes();

struct TEncoder512 {
    __m512i Alphabet, Spread;

    ZYN_AVX512 explicit TEncoder512(TFamily Family)
        : Alphabet(_mm512_loadu_si512(AlphabetOf(Family).Chars)),
          Spread(_mm512_load_si512(Permutes.Spread)) {}

    // The characters of the first 48 bytes (sixteen groups).
    ZYN_AVX512 __m512i Block(__m512i Bytes) const {
        // Each byte of a lane gets its six bits at the byte's start; the permute through the
        // alphabet looks at those six bits only.
        const __m512i Values = _mm512_maskz_multishift_epi64_epi8(
            AllLanes, _mm512_set1_epi64(0x3036242a1016040a),
            _mm512_maskz_permutexvar_epi8(AllLanes, Spread, Bytes));
        return _mm512_maskz_permutexvar_epi8(AllLanes, Values, Alphabet);
    }

    // Count (a multiple of 3) bytes to characters.
    ZYN_AVX512 char* Encode(const unsigned char* In, size_t Count, char* Out) const {
        for (size_t I = 0; I < Count; I += 48) {
            const size_t N = std::min<size_t>(48, Count - I);
            const __m512i Chars = Block(_mm512_maskz_loadu_epi8(MaskOf(N), In + I));
            _mm512_mask_storeu_epi8(Out, MaskOf(N / 3 * 4), Chars);
            Out += N / 3 * 4;
        }
        return Out;
    }
};

struct TDecoder512 {
    __m512i Low, High, Compact;

    ZYN_AVX512 explicit TDecoder512(TFamily Family)
        : Low(_mm512_loadu_si512(AlphabetOf(Family).Values.data())),
          High(_mm512_loadu_si512(AlphabetOf(Family).Values.data() + 64)),
          Compact(_mm512_load_si512(Permutes.Compact)) {}

    // Up to 64 characters (the lanes of Load) to bytes (the lanes of Store); the lanes whose
    // characters lie outside the alphabet (bit 7 of the entry or of the character itself).
    ZYN_AVX512 __mmask64 Block(const unsigned char* In, __mmask64 Load, __mmask64 Store,
                               unsigned char* Out) const {
        const __m512i C = _mm512_maskz_loadu_epi8(Load, In);
        const __m512i V = _mm512_permutex2var_epi8(Low, C, High);
        const __m512i Pairs = _mm512_maddubs_epi16(V, _mm512_set1_epi32(0x01400140));
        const __m512i Triples = _mm512_madd_epi16(Pairs, _mm512_set1_epi32(0x00011000));
        _mm512_mask_storeu_epi8(Out, Store,
                                _mm512_maskz_permutexvar_epi8(AllLanes, Compact, Triples));
        return _mm512_movepi8_mask(_mm512_or_si512(V, C)) & Load;
    }

    // Count (a multiple of 4) characters to bytes; False, with Out's contents undefined, when a
    // character lies outside the alphabet.
    ZYN_AVX512 bool Decode(const unsigned char* In, size_t Count, unsigned char* Out) const {
        __mmask64 Bad = 0;
        for (size_t I = 0; I < Count; I += 64) {
            const size_t N = std::min<size_t>(64, Count - I);
            Bad |= Block(In + I, MaskOf(N), MaskOf(N / 4 * 3), Out + I / 4 * 3);
        }
        return Bad == 0;
    }
};

ZYN_AVX512 char* EncodeAVX512(TFamily Family, const unsigned char* In, size_t Count, char* Out) {
    return TEncoder512(Family).Encode(In, Count, Out);
}

ZYN_AVX512 bool DecodeAVX512(TFamily Family, const unsigned char* In, size_t Count,
                             unsigned char* Out) {
    return TDecoder512(Family).Decode(In, Count, Out);
}

// A full UU or XX line is 61 characters and its break, 62 or 63 bytes: one block of characters
// moved up a place between the length character and the break, and stored at once.
ZYN_AVX512 char* EncodeLengthLinesAVX512(const TEncoder512& Encoder, char Length,
                                         const unsigned char* In, size_t Lines,
                                         std::string_view Break, char* Out) {
    alignas(64) unsigned char Frame[64] = {}, Index[64];
    Frame[0] = static_cast<unsigned char>(Length);
    std::memcpy(Frame + 61, Break.data(), Break.size());
    for (int I = 0; I < 64; ++I)
        Index[I] = static_cast<unsigned char>(I >= 1 && I <= 60 ? I - 1 : 64 + I);
    const __m512i FrameBytes = _mm512_load_si512(Frame), Places = _mm512_load_si512(Index);
    const size_t Size = 61 + Break.size();
    for (size_t K = 0; K < Lines; ++K, In += 45, Out += Size) {
        const __m512i Chars = Encoder.Block(_mm512_maskz_loadu_epi8(MaskOf(45), In));
        _mm512_mask_storeu_epi8(Out, MaskOf(Size),
                                _mm512_permutex2var_epi8(Chars, Places, FrameBytes));
    }
    return Out;
}

// A full base64 line is 76 characters and its break: a block of 64 characters from 48 bytes,
// then 12 characters from 9 bytes with the break after them.
ZYN_AVX512 char* EncodeBase64LinesAVX512(const TEncoder512& Encoder, const unsigned char* In,
                                         size_t Lines, std::string_view Break, char* Out) {
    alignas(64) unsigned char Frame[64] = {};
    std::memcpy(Frame + 12, Break.data(), Break.size());
    const __m512i FrameBytes = _mm512_load_si512(Frame);
    const __mmask64 BreakLanes = MaskOf(12 + Break.size()) & ~MaskOf(12);
    const size_t Size = 76 + Break.size();
    for (size_t K = 0; K < Lines; ++K, In += 57, Out += Size) {
        _mm512_storeu_si512(Out, Encoder.Block(_mm512_maskz_loadu_epi8(MaskOf(48), In)));
        const __m512i Tail = Encoder.Block(_mm512_maskz_loadu_epi8(MaskOf(9), In + 48));
        _mm512_mask_storeu_epi8(Out + 64, MaskOf(12 + Break.size()),
                                _mm512_mask_blend_epi8(BreakLanes, Tail, FrameBytes));
    }
    return Out;
}

ZYN_AVX512 char* EncodeLinesAVX512(TFamily Family, const unsigned char* In, size_t Lines,
                                   std::string_view Break, char* Out) {
    const TEncoder512 Encoder(Family);
    if (Break.size() <= 2) {
        if (Family == TFamily::Base64)
            return EncodeBase64LinesAVX512(Encoder, In, Lines, Break, Out);
        return EncodeLengthLinesAVX512(Encoder, AlphabetOf(Family).Chars[45], In, Lines, Break,
                                       Out);
    }
    const size_t N = LineBytes(Family);
    const bool HasLength = Family != TFamily::Base64;
    for (size_t K = 0; K < Lines; ++K, In += N) {
        if (HasLength) *Out++ = AlphabetOf(Family).Chars[N];
        Out = PutBreak(Encoder.Encode(In, N, Out), Break);
    }
    return Out;
}

ZYN_AVX512 size_t DecodeLinesAVX512(TFamily Family, const TRunShape& Shape, std::string_view Text,
                                    unsigned char*& Out) {
    const TDecoder512 Decoder(Family);
    const char* P = Text.data();
    const char* End = P + Text.size();
    const size_t Bytes = Shape.Chars / 4 * 3;
    // UU and XX lines, and most base64 lines, are one block of characters.
    const bool OneBlock = Shape.Chars <= 64;
    const __mmask64 Load = MaskOf(Shape.Chars), Store = MaskOf(Bytes);
    for (size_t Length, K = 0; K < Shape.MaxLines && (Length = RunLine(Shape, P, End)) != 0;
         ++K, P += Length, Out += Bytes) {
        const auto* Chars = reinterpret_cast<const unsigned char*>(P) + Shape.Lead;
        if (OneBlock ? Decoder.Block(Chars, Load, Store, Out) != 0
                     : !Decoder.Decode(Chars, Shape.Chars, Out))
            break;
    }
    return static_cast<size_t>(P - Text.data());
}

bool DecodeVector(TFamily Family, const unsigned char* In, size_t Count, unsigned char* Out) {
    const auto* Rows = VectorTables().Decode[static_cast<int>(Family)];
    const TVectorLevel L = Level();
    if (L == TVectorLevel::AVX512) return DecodeAVX512(Family, In, Count, Out);
    if (L == TVectorLevel::AVX2 && Count >= 32) return DecodeAVX2(Rows, In, Count, Out);
    return DecodeSSSE3(Rows, In, Count, Out);
}

#else

const TVectorLevel ProcessorLevel = TVectorLevel::Scalar;
char* EncodeVector(TFamily, const unsigned char*, size_t, char* Out) {
    return Out;
}
bool DecodeVector(TFamily, const unsigned char*, size_t, unsigned char*) {
    return false;
}

#endif

bool VectorDecodes(size_t Count) {
    const TVectorLevel L = Level();
    return L != TVectorLevel::Scalar && Count % 4 == 0 &&
           (Count >= 16 || (L == TVectorLevel::AVX512 && Count > 0));
}

// Count (a multiple of 4) characters to bytes; False when one lies outside the alphabet.
bool DecodeWhole(TFamily Family, const unsigned char* In, size_t Count, unsigned char* Out) {
    if (VectorDecodes(Count)) return DecodeVector(Family, In, Count, Out);
    unsigned Seen = 0;
    DecodeGroupsScalar(AlphabetOf(Family), In, Count, Out, Seen);
    return !(Seen & NotInAlphabet);
}

}  // namespace

TVectorLevel CapVectorLevel(TVectorLevel Level) {
    return LevelCap.exchange(Level, std::memory_order_relaxed);
}

char* EncodeLine(TFamily Family, const unsigned char* In, size_t Count, size_t Readable,
                 char* Out) {
    const char* Chars = AlphabetOf(Family).Chars;
    if (Family != TFamily::Base64) *Out++ = Chars[Count];
    const TVectorLevel L = Level();
#ifdef ZYN_CODING_VECTOR
    if (L == TVectorLevel::AVX512 && Count % 3 == 0) return EncodeAVX512(Family, In, Count, Out);
#endif
    if (L != TVectorLevel::Scalar && Count >= 12 && Count % 3 == 0 && Readable >= Count + 4)
        return EncodeVector(Family, In, Count, Out);
    return EncodeGroupsScalar(Chars, In, Count, Out, Family == TFamily::Base64 ? '=' : Chars[0]);
}

char* EncodeLines(TFamily Family, const unsigned char* In, size_t Lines, size_t Readable,
                  std::string_view Break, char* Out) {
#ifdef ZYN_CODING_VECTOR
    if (Level() == TVectorLevel::AVX512) return EncodeLinesAVX512(Family, In, Lines, Break, Out);
#endif
    const size_t N = LineBytes(Family);
    for (size_t K = 0; K < Lines; ++K, In += N, Readable -= N)
        Out = PutBreak(EncodeLine(Family, In, N, Readable, Out), Break);
    return Out;
}

size_t DecodeLines(TFamily Family, std::string_view Text, unsigned char*& Out, size_t MaxLines) {
    TRunShape Shape;
    if (!RunShape(Family, Text, Shape)) return 0;
    Shape.MaxLines = MaxLines;
#ifdef ZYN_CODING_VECTOR
    if (Level() == TVectorLevel::AVX512) return DecodeLinesAVX512(Family, Shape, Text, Out);
#endif
    const char* P = Text.data();
    const char* End = P + Text.size();
    for (size_t Length, K = 0; K < Shape.MaxLines && (Length = RunLine(Shape, P, End)) != 0;
         ++K, P += Length) {
        const auto* Chars = reinterpret_cast<const unsigned char*>(P) + Shape.Lead;
        if (!DecodeWhole(Family, Chars, Shape.Chars, Out)) break;
        Out += Shape.Chars / 4 * 3;
    }
    return static_cast<size_t>(P - Text.data());
}

bool IsEndLine(TFamily Family, std::string_view Line) {
    // Data lines almost never start like an end line: decide those at the first character.
    if (Line.empty() || (Line[0] != 'e' && Line[0] != '=')) return false;
    const size_t Last = Line.find_last_not_of(" \t");
    if (Last == std::string_view::npos) return false;
    Line = Line.substr(0, Last + 1);
    return Line == "end" || (Family == TFamily::Base64 && Line == "====");
}

size_t DecodeLengthLine(TFamily Family, std::string_view Line, unsigned char* Out, bool& Invalid) {
    if (Line.empty()) return 0;
    const TAlphabet& A = AlphabetOf(Family);
    const auto* Chars = reinterpret_cast<const unsigned char*>(Line.data()) + 1;
    const size_t Count = Line.size() - 1;
    unsigned Seen = A.Values[static_cast<unsigned char>(Line[0])];
    const size_t Said = Seen & 63;
    // Four characters carry three bytes, a last two or three characters one or two.
    const size_t Carried = Count / 4 * 3 + (Count % 4 > 1 ? Count % 4 - 1 : 0);
    if (!VectorDecodes(Count) || !DecodeVector(Family, Chars, Count, Out))
        DecodeGroupsScalar(A, Chars, Count, Out, Seen);
    if (Seen & NotInAlphabet) Invalid = true;
    return std::min(Said, Carried);
}

unsigned char* TBase64Decoder::Decode(std::string_view Text, unsigned char* Out) {
    const auto* In = reinterpret_cast<const unsigned char*>(Text.data());
    const size_t Count = Text.size();
    if (FFilled == 0 && VectorDecodes(Count) && DecodeVector(TFamily::Base64, In, Count, Out))
        return Out + Count / 4 * 3;
    const TAlphabet& A = AlphabetOf(TFamily::Base64);
    for (size_t I = 0; I < Count;) {
        if (FFilled == 0 && I + 4 <= Count) {
            unsigned Seen = 0;
            DecodeGroupsScalar(A, In + I, 4, Out, Seen);
            if (!(Seen & NotInAlphabet)) {
                I += 4;
                Out += 3;
                continue;
            }
        }
        const unsigned char V = A.Values[In[I++]];
        if (V & PadBit)
            Out = Close(Out);
        else if (!(V & NotInAlphabet))
            Out = Put(V, Out);
    }
    return Out;
}

unsigned char* TBase64Decoder::Put(unsigned Value, unsigned char* Out) {
    FGroup[FFilled++] = Value;
    return FFilled == 4 ? Close(Out) : Out;
}

unsigned char* TBase64Decoder::Close(unsigned char* Out) {
    const unsigned V = (FGroup[0] << 18) | (FGroup[1] << 12) | (FGroup[2] << 6) | FGroup[3];
    for (int K = 0; K + 1 < FFilled; ++K) *Out++ = static_cast<unsigned char>(V >> (16 - 8 * K));
    FFilled = 0;
    std::fill_n(FGroup, 4, 0u);
    return Out;
}

unsigned char* TBase64Decoder::Finish(unsigned char* Out) {
    return Close(Out);
}

}  // namespace zyncoding
