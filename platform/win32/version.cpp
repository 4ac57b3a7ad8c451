// Version records: finding them in PE and ELF files, converting the wide record to the
// single-byte layout, and walking that layout.
#include "platform/win32/version.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "platform/rtl/strings.h"
#include "platform/rtl/utf8.h"
#include "platform/win32/kernelobject.h"

namespace {

// Little-endian reads that fail instead of reading past the end.
struct TBytes {
    const Byte* Data;
    size_t Size;
    // Checking Off against Size first and then comparing Count with the room left keeps Off +
    // Count from overflowing; with Size 10, Off 8 and Count 4, 4 <= 2 fails.
    bool Has(size_t Off, size_t Count) const { return Off <= Size && Count <= Size - Off; }
    bool U16(size_t Off, uint32_t& V) const {
        if (!Has(Off, 2)) return false;
        // The low byte comes first: bytes 0x34, 0x12 give 0x1234.
        V = Data[Off] | (Data[Off + 1] << 8);
        return true;
    }
    bool U32(size_t Off, uint32_t& V) const {
        if (!Has(Off, 4)) return false;
        // The top byte is widened to uint32_t before its shift by 24, so a byte of 0x80 or more is
        // not shifted into the sign bit of an int.
        V = static_cast<uint32_t>(Data[Off]) | (Data[Off + 1] << 8) | (Data[Off + 2] << 16) |
            (static_cast<uint32_t>(Data[Off + 3]) << 24);
        return true;
    }
    bool U64(size_t Off, uint64_t& V) const {
        uint32_t Lo, Hi;
        if (!U32(Off, Lo) || !U32(Off + 4, Hi)) return false;
        // The DWORD at Off is the low half and the one at Off + 4 the high half.
        V = (static_cast<uint64_t>(Hi) << 32) | Lo;
        return true;
    }
};

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
size_t Align4(size_t N) {
    return (N + 3) & ~size_t(3);
}

// One node of a record: a key, a value (a text or bytes) and children.
struct TNode {
    String Key;
    // When set, Value holds the text as UTF-8 bytes; otherwise it holds the raw value bytes.
    bool Text = false;
    std::vector<Byte> Value;  // a text without its zero
    std::vector<TNode> Children;
};

// A zero-terminated UTF-16 text from Off up to End, as UTF-8; Next is just past its zero (or
// End when it has none). Unpaired surrogates become U+FFFD.
String WideText(const TBytes& B, size_t Off, size_t End, size_t& Next) {
    String Out;
    uint32_t U = 0;
    // Off + 2 <= End stops at the node's end even when the buffer goes on; U16 still guards the
    // buffer itself.
    while (Off + 2 <= End && B.U16(Off, U)) {
        Off += 2;
        if (U == 0) {
            Next = Off;
            return Out;
        }
        uint32_t Low = 0;
        // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (U >= 0xD800 && U < 0xDC00 && Off + 2 <= End && B.U16(Off, Low) && Low >= 0xDC00 &&
            Low < 0xE000) {
            Off += 2;
            AppendUtf8(Out, 0x10000 + ((U - 0xD800) << 10) + (Low - 0xDC00));
        } else {
            // A high surrogate with no low one after it, or a lone low surrogate, becomes U+FFFD;
            // any other unit is taken as is.
            AppendUtf8(Out, (U >= 0xD800 && U < 0xE000) ? 0xFFFD : U);
        }
    }
    // No zero before End: the text runs to End.
    Next = End;
    return Out;
}

// Deeper nesting makes the whole parse fail, which bounds the recursion of ParseWide.
constexpr int MaxDepth = 8;

// Parses one node of the wide layout (WORD length, WORD value length, WORD type, wide key,
// padding, value, padding, children) that starts at Off and must end by Limit.
bool ParseWide(const TBytes& B, size_t Off, size_t Limit, int Depth, TNode& Node) {
    uint32_t Length, ValueLength, Type;
    // Length must at least cover the three header words, and a node may not run past Limit, which
    // for a child is its parent's end.
    if (Depth > MaxDepth || !B.U16(Off, Length) || !B.U16(Off + 2, ValueLength) ||
        !B.U16(Off + 4, Type) || Length < 6 || Off + Length > Limit)
        return false;
    const size_t End = Off + Length;
    size_t Pos = 0;
    // The key starts after the 6-byte header; Pos comes back just past its zero.
    Node.Key = WideText(B, Off + 6, End, Pos);
    Pos = Align4(Pos);
    Node.Text = Type == 1;
    if (Node.Text) {
        // The length counts characters; some writers count bytes: the zero ends it either way.
        size_t After = 0;
        // ValueEnd is clipped to the node's end, so a length counted in bytes, which doubles the
        // span here, still stays inside the node.
        const size_t ValueEnd = std::min(End, Pos + size_t(ValueLength) * 2);
        // A zero ValueLength gives an empty text without reading anything.
        const String Value = ValueLength ? WideText(B, Pos, ValueEnd, After) : String();
        Node.Value.assign(Value.begin(), Value.end());
        // Pos moves to ValueEnd, not to just past the zero, so the children are looked for after
        // the whole value span.
        Pos = ValueEnd;
    } else {
        // A binary value must fit inside the node.
        if (Pos + ValueLength > End) return false;
        Node.Value.assign(B.Data + Pos, B.Data + Pos + ValueLength);
        Pos += ValueLength;
    }
    for (Pos = Align4(Pos); Pos + 6 <= End;) {
        TNode Child;
        uint32_t ChildLength = 0;
        // A zero length ends the list of children instead of failing the node.
        if (!B.U16(Pos, ChildLength) || ChildLength == 0) break;
        // A damaged child fails its parent and, in turn, the whole record.
        if (!ParseWide(B, Pos, End, Depth + 1, Child)) return false;
        Node.Children.push_back(std::move(Child));
        // The next child starts at the 4-aligned end of this one's declared length.
        Pos = Align4(Pos + ChildLength);
    }
    return true;
}

// Writes the low 16 bits little-endian into bytes that are already there.
void Put16(std::vector<Byte>& Out, size_t At, size_t V) {
    Out[At] = static_cast<Byte>(V);
    Out[At + 1] = static_cast<Byte>(V >> 8);
}

void Pad(std::vector<Byte>& Out) {
    Out.resize(Align4(Out.size()), 0);
}

// Writes a node in the single-byte layout; false when it outgrows the 16-bit lengths.
bool WriteNarrow(const TNode& Node, std::vector<Byte>& Out) {
    const size_t Start = Out.size();
    // The 4-byte header (length and value length, with no type word) is reserved now and filled in
    // at the end, once the size is known.
    Out.resize(Start + 4, 0);
    Out.insert(Out.end(), Node.Key.begin(), Node.Key.end());
    Out.push_back(0);
    Pad(Out);
    // The value length counts bytes; for a text it also counts the zero added below, while an
    // empty text gets no zero and a length of 0.
    size_t ValueLength = Node.Value.size();
    Out.insert(Out.end(), Node.Value.begin(), Node.Value.end());
    if (Node.Text && !Node.Value.empty()) {
        Out.push_back(0);
        ++ValueLength;
    }
    for (const TNode& Child : Node.Children) {
        Pad(Out);
        if (!WriteNarrow(Child, Out)) return false;
    }
    // Length runs from the header to the end of the last child; the node's own trailing padding is
    // added later by the caller or by Narrow. A "Translation" node with a 4-byte value gives 4 +
    // 12 (key and zero) + 4 = 20.
    const size_t Length = Out.size() - Start;
    // The lengths are checked after the children are written, so a child that fails makes every
    // ancestor fail.
    if (Length > 0xFFFF || ValueLength > 0xFFFF) return false;
    Put16(Out, Start, Length);
    Put16(Out, Start + 2, ValueLength);
    return true;
}

std::optional<std::vector<Byte>> Narrow(const TNode& Root) {
    std::vector<Byte> Out;
    if (!WriteNarrow(Root, Out)) return std::nullopt;
    // Pads the block to a whole number of DWORDs.
    Pad(Out);
    return Out;
}

// The version resource of a PE image: type 16, its first name, its first language.
std::optional<std::vector<Byte>> PeRecord(const TBytes& B) {
    uint32_t Lfanew, Signature, Sections, OptionalSize, Magic;
    // Offset 0x3C holds the offset of the PE header, which must begin with the signature "PE\0\0".
    if (!B.U32(0x3C, Lfanew) || !B.U32(Lfanew, Signature) || Signature != 0x00004550)
        return std::nullopt;
    // The COFF header follows the 4-byte signature and the optional header follows the 20-byte
    // COFF header; the section count is at +2 and the optional header's size at +16.
    const size_t Coff = size_t(Lfanew) + 4, Optional = Coff + 20;
    if (!B.U16(Coff + 2, Sections) || !B.U16(Coff + 16, OptionalSize) || !B.U16(Optional, Magic))
        return std::nullopt;
    const bool Plus = Magic == 0x20B;
    if (!Plus && Magic != 0x10B) return std::nullopt;
    uint32_t Directories, ResourceRva, ResourceSize;
    // 0x20B is PE32+ and 0x10B is PE32; the data directories start at 112 or 96, and the count of
    // directories sits just before them at 108 or 92.
    const size_t Dirs = Optional + (Plus ? 112 : 96);
    // The resource directory is the third entry (index 2), 16 bytes into the directories.
    if (!B.U32(Optional + (Plus ? 108 : 92), Directories) || Directories < 3 ||
        !B.U32(Dirs + 16, ResourceRva) || !B.U32(Dirs + 20, ResourceSize) || ResourceRva == 0)
        return std::nullopt;
    // The section table follows the optional header; each entry is 40 bytes long.
    const size_t Table = Optional + OptionalSize;
    auto FileOffset = [&](uint32_t Rva, size_t& Off) {
        for (uint32_t I = 0; I < Sections; ++I) {
            uint32_t VSize, Va, RawSize, Raw;
            const size_t S = Table + size_t(I) * 40;
            if (!B.U32(S + 8, VSize) || !B.U32(S + 12, Va) || !B.U32(S + 16, RawSize) ||
                !B.U32(S + 20, Raw))
                return false;
            // The section may cover the RVA up to the larger of its virtual and raw sizes. With Va
            // 0x3000, Raw 0x1400 and Rva 0x3010 the file offset is 0x1410.
            if (Rva >= Va && Rva - Va < std::max(VSize, RawSize)) {
                Off = size_t(Raw) + (Rva - Va);
                return true;
            }
        }
        return false;
    };
    size_t Root = 0;
    if (!FileOffset(ResourceRva, Root)) return std::nullopt;
    // Entry of a directory: the one with the given id, or the first when Id is negative.
    auto Find = [&](size_t Dir, long Id, uint32_t& Target) {
        uint32_t Named, Ids;
        // A resource directory has a 16-byte header with the counts of named and id entries at +12
        // and +14, followed by 8-byte entries.
        if (!B.U16(Dir + 12, Named) || !B.U16(Dir + 14, Ids)) return false;
        for (uint32_t I = 0; I < Named + Ids; ++I) {
            uint32_t Name, Off;
            if (!B.U32(Dir + 16 + size_t(I) * 8, Name) || !B.U32(Dir + 20 + size_t(I) * 8, Off))
                return false;
            // Entries whose name has the high bit set name a string, so they never match a numeric
            // Id.
            if (Id < 0 || (!(Name & 0x80000000u) && Name == static_cast<uint32_t>(Id))) {
                Target = Off;
                return true;
            }
        }
        return false;
    };
    uint32_t Level = 0;
    size_t Dir = Root;
    // Walks the type level (16), then the first name, then the first language; an offset with the
    // high bit set is a subdirectory, counted from the resource root.
    for (long Id : {16L, -1L, -1L}) {
        if (!Find(Dir, Id, Level)) return std::nullopt;
        // A name entry that leads straight to data ends the walk early.
        if (Id == -1L && !(Level & 0x80000000u)) break;  // a name with a single data entry
        if (!(Level & 0x80000000u)) return std::nullopt;
        Dir = Root + (Level & 0x7FFFFFFFu);
    }
    // What the walk ends on must be a data entry, not another directory.
    if (Level & 0x80000000u) return std::nullopt;
    uint32_t DataRva, DataSize;
    size_t Data = 0;
    // A data entry holds an RVA and a size; the RVA is mapped through the sections again rather
    // than taken from the root.
    if (!B.U32(Root + Level, DataRva) || !B.U32(Root + Level + 4, DataSize) ||
        !FileOffset(DataRva, Data) || !B.Has(Data, DataSize))
        return std::nullopt;
    return ZynConvertVersionRecord(B.Data + Data, DataSize);
}

void PutFixed(std::vector<Byte>& Value, const VS_FIXEDFILEINFO& Fixed) {
    // The root's value is the raw bytes of the fixed structure.
    Value.resize(sizeof Fixed);
    std::memcpy(Value.data(), &Fixed, sizeof Fixed);
}

// "1.2.3.4" as the two DWORDs of a version (missing parts are 0).
void ParseVersion(const String& Text, DWORD& MS, DWORD& LS) {
    DWORD Parts[4] = {};
    std::istringstream In(Text);
    String Part;
    for (int I = 0; I < 4 && std::getline(In, Part, '.'); ++I)
        Parts[I] = static_cast<DWORD>(StrToIntDef(Trim(Part), 0)) & 0xFFFF;
    MS = (Parts[0] << 16) | Parts[1];
    LS = (Parts[2] << 16) | Parts[3];
}

// The record an ELF file of the suite carries as text in its ".zynversion" section.
std::optional<std::vector<Byte>> ElfRecord(const TBytes& B) {
    // Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and byte 5 the data encoding;
    // ZynVersionRecordOf has already checked that 64 bytes are there to read.
    const bool Wide = B.Data[4] == 2;
    if ((B.Data[4] != 1 && !Wide) || B.Data[5] != 1) return std::nullopt;  // little-endian only
    uint64_t SectionTable = 0;
    uint32_t EntrySize, Count, Names;
    if (Wide) {
        // The 64-bit header holds the section table offset, the entry size, the count and the
        // index of the name table at 0x28, 0x3A, 0x3C and 0x3E; the 32-bit header holds them at
        // 0x20, 0x2E, 0x30 and 0x32.
        if (!B.U64(0x28, SectionTable) || !B.U16(0x3A, EntrySize) || !B.U16(0x3C, Count) ||
            !B.U16(0x3E, Names))
            return std::nullopt;
    } else {
        uint32_t Off32;
        if (!B.U32(0x20, Off32) || !B.U16(0x2E, EntrySize) || !B.U16(0x30, Count) ||
            !B.U16(0x32, Names))
            return std::nullopt;
        SectionTable = Off32;
    }
    auto Section = [&](uint32_t I, uint32_t& Name, uint64_t& Off, uint64_t& Size) {
        const size_t S = static_cast<size_t>(SectionTable) + size_t(I) * EntrySize;
        // A 64-bit section entry has its offset at 0x18 and its size at 0x20; a 32-bit one has
        // them at 0x10 and 0x14.
        if (Wide) return B.U32(S, Name) && B.U64(S + 0x18, Off) && B.U64(S + 0x20, Size);
        uint32_t O, Z;
        if (!B.U32(S, Name) || !B.U32(S + 0x10, O) || !B.U32(S + 0x14, Z)) return false;
        Off = O;
        Size = Z;
        return true;
    };
    uint32_t Unused;
    uint64_t NamesOff, NamesSize;
    if (SectionTable >= B.Size || Names >= Count || !Section(Names, Unused, NamesOff, NamesSize) ||
        !B.Has(NamesOff, NamesSize))
        return std::nullopt;
    for (uint32_t I = 0; I < Count; ++I) {
        uint32_t Name;
        uint64_t Off, Size;
        if (!Section(I, Name, Off, Size)) return std::nullopt;
        static const char Wanted[] = ".zynversion";
        // The comparison includes the terminating zero, so only a section named exactly
        // ".zynversion" matches, and the name must lie inside the name table.
        if (Name >= NamesSize || NamesSize - Name < sizeof Wanted ||
            std::memcmp(B.Data + NamesOff + Name, Wanted, sizeof Wanted) != 0)
            continue;
        if (!B.Has(Off, Size)) return std::nullopt;
        const char* Text = reinterpret_cast<const char*>(B.Data + Off);
        // The text stops at its first zero or at the section's end.
        return ZynVersionRecordFromText(String(Text, strnlen(Text, Size)));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<Byte>> ZynVersionRecordFromText(const String& Text) {
    VS_FIXEDFILEINFO Fixed{};
    Fixed.dwSignature = VS_FFI_SIGNATURE;
    Fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    // The fixed info starts as a 32-bit Windows application; only FileType, FileVersion and
    // ProductVersion change it.
    Fixed.dwFileFlagsMask = 0x3F;
    Fixed.dwFileOS = VOS_NT | VOS__WINDOWS32;
    Fixed.dwFileType = VFT_APP;
    // There is one string table; its name matches the Translation pair below, written
    // little-endian as 0x0409, 0x04E4.
    TNode Table{"040904E4", false, {}, {}};
    std::istringstream In(Text);
    String Line;
    while (std::getline(In, Line)) {
        const auto Eq = Line.find('=');
        // Lines without '=' or starting with it are skipped.
        if (Eq == String::npos || Eq == 0) continue;
        const String Key = Trim(Line.substr(0, Eq)), Value = Trim(Line.substr(Eq + 1));
        if (SameText(Key, "FileType")) {
            // Any FileType other than "dll" gives an application, and the key is not kept as a
            // string.
            Fixed.dwFileType = SameText(Value, "dll") ? VFT_DLL : VFT_APP;
            continue;
        }
        if (SameText(Key, "FileVersion")) ParseVersion(Value, Fixed.dwFileVersionMS, Fixed.dwFileVersionLS);
        if (SameText(Key, "ProductVersion"))
            ParseVersion(Value, Fixed.dwProductVersionMS, Fixed.dwProductVersionLS);
        // Each remaining line becomes a string in order, so a repeated key appears twice.
        Table.Children.push_back(TNode{Key, true, std::vector<Byte>(Value.begin(), Value.end()), {}});
    }
    // A text with no entries has no record.
    if (Table.Children.empty()) return std::nullopt;
    TNode Root{"VS_VERSION_INFO", false, {}, {}};
    PutFixed(Root.Value, Fixed);
    // These nodes are texts with no value, so WriteNarrow gives them a value length of 0 and no
    // zero.
    Root.Children.push_back(TNode{"StringFileInfo", true, {}, {std::move(Table)}});
    const std::vector<Byte> Pair{0x09, 0x04, 0xE4, 0x04};
    Root.Children.push_back(TNode{"VarFileInfo", true, {}, {TNode{"Translation", false, Pair, {}}}});
    return Narrow(Root);
}

std::optional<std::vector<Byte>> ZynConvertVersionRecord(const Byte* Data, size_t Size) {
    if (!Data) return std::nullopt;
    TNode Root;
    const TBytes B{Data, Size};
    uint32_t Length = 0;
    // The root must parse within Size and be keyed VS_VERSION_INFO, in any case.
    if (!B.U16(0, Length) || !ParseWide(B, 0, Size, 0, Root) || !SameText(Root.Key, "VS_VERSION_INFO"))
        return std::nullopt;
    return Narrow(Root);
}

std::optional<std::vector<Byte>> ZynVersionRecordOf(const Byte* Data, size_t Size) {
    const TBytes B{Data, Size};
    // 64 bytes at least, so the format checks may read header bytes directly.
    if (!Data || Size < 64) return std::nullopt;
    if (Data[0] == 'M' && Data[1] == 'Z') return PeRecord(B);
    if (std::memcmp(Data, "\x7F" "ELF", 4) == 0) return ElfRecord(B);
    return std::nullopt;
}

namespace {

// The record of a file, with the last error set when there is none.
std::optional<std::vector<Byte>> RecordOfFile(const char* FileName) {
    // A null name is handled like a file that does not open.
    const int Fd = FileName ? open(FileName, O_RDONLY | O_CLOEXEC) : -1;
    struct stat St {};
    if (Fd < 0 || fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        if (Fd >= 0) close(Fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    std::optional<std::vector<Byte>> Record;
    const auto Size = static_cast<size_t>(St.st_size);
    // An empty file is not mapped and ends up with no record.
    void* Map = Size ? mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0) : MAP_FAILED;
    // The mapping stays usable after the descriptor is closed.
    close(Fd);
    if (Map != MAP_FAILED) {
        Record = ZynVersionRecordOf(static_cast<const Byte*>(Map), Size);
        munmap(Map, Size);
    }
    // A readable file without a record sets ERROR_RESOURCE_TYPE_NOT_FOUND.
    if (!Record) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return Record;
}

// A node of the single-byte layout, read from a block whose size its root gives.
struct TView {
    // Value and Children are offsets into the block: the start of the value and of the first
    // child, each aligned to 4.
    size_t Off = 0, Length = 0, ValueLength = 0, Value = 0, Children = 0;
    const char* Key = nullptr;
};

bool ViewAt(const TBytes& B, size_t Off, size_t Limit, TView& V) {
    uint32_t Length, ValueLength;
    // 5 bytes is the least a node can take: the 4-byte header and its key's zero.
    if (!B.U16(Off, Length) || !B.U16(Off + 2, ValueLength) || Length < 5 || Off + Length > Limit)
        return false;
    // The key's zero must lie inside the node.
    const void* Zero = std::memchr(B.Data + Off + 4, 0, Length - 4);
    if (!Zero) return false;
    V.Off = Off;
    V.Length = Length;
    V.ValueLength = ValueLength;
    V.Key = reinterpret_cast<const char*>(B.Data + Off + 4);
    V.Value = Align4(static_cast<const Byte*>(Zero) - B.Data + 1);
    if (V.Value + ValueLength > Off + Length) return false;
    V.Children = Align4(V.Value + ValueLength);
    return true;
}

}  // namespace

DWORD GetFileVersionInfoSize(const char* lptstrFilename, DWORD* lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    const auto Record = RecordOfFile(lptstrFilename);
    // The size is that of the converted record, which is what GetFileVersionInfo copies; both
    // calls read and convert the file anew.
    return Record ? static_cast<DWORD>(Record->size()) : 0;
}

BOOL GetFileVersionInfo(const char* lptstrFilename, DWORD, DWORD dwLen, void* lpData) {
    const auto Record = RecordOfFile(lptstrFilename);
    if (!Record) return FALSE;
    if (!lpData || dwLen < Record->size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpData, Record->data(), Record->size());
    return TRUE;
}

namespace {

// Calls Visit for each child of Node until it returns true; false when a child is damaged.
template <class F>
bool EachChild(const TBytes& B, const TView& Node, F Visit) {
    // A child needs at least 5 bytes. The loop returns true both when Visit accepts a child and
    // when all are seen, so a caller that looks for one must track it itself.
    for (size_t Pos = Node.Children; Pos + 5 <= Node.Off + Node.Length;) {
        TView Child;
        if (!ViewAt(B, Pos, Node.Off + Node.Length, Child)) return false;
        if (Visit(Child)) return true;
        Pos = Align4(Pos + Child.Length);
    }
    return true;
}

// The node a path names ("\\a\\b"), names compared without regard to case.
bool FindNode(const TBytes& B, const char* SubBlock, TView& Node) {
    // An empty or null path names the root; empty parts are skipped, so "\\\\a" is the same as
    // "\\a", and the first matching child wins.
    if (!ViewAt(B, 0, B.Size, Node)) return false;
    std::istringstream Path(SubBlock ? SubBlock : "");
    String Part;
    while (std::getline(Path, Part, '\\')) {
        if (Part.empty()) continue;
        bool Found = false;
        const bool Whole = EachChild(B, Node, [&](const TView& Child) {
            if (!SameText(Child.Key, Part)) return false;
            Node = Child;
            return Found = true;
        });
        if (!Whole || !Found) return false;
    }
    return true;
}

TBytes BlockOf(const void* pBlock) {
    const auto* Data = static_cast<const Byte*>(pBlock);
    // The block's size is read from its root's own length word.
    return TBytes{Data, static_cast<size_t>(Data[0] | (Data[1] << 8))};
}

}  // namespace

std::vector<String> ZynVersionTables(const void* pBlock) {
    std::vector<String> Names;
    if (!pBlock) return Names;
    const TBytes B = BlockOf(pBlock);
    TView Info;
    if (!FindNode(B, "\\StringFileInfo", Info)) return Names;
    EachChild(B, Info, [&](const TView& Table) {
        // Visit returns false so every table is listed; for a record made from text this is just
        // "040904E4".
        Names.emplace_back(Table.Key);
        return false;
    });
    return Names;
}

BOOL VerQueryValue(const void* pBlock, const char* lpSubBlock, void** lplpBuffer, UINT* puLen) {
    if (!pBlock || !lplpBuffer || !puLen) return FALSE;
    const TBytes B = BlockOf(pBlock);
    const Byte* Data = B.Data;
    TView Node;
    if (!FindNode(B, lpSubBlock, Node)) return FALSE;
    // The root is refused when it has no value, while any other node is found even with an empty
    // one.
    if (Node.ValueLength == 0 && Node.Off == 0) return FALSE;
    // An empty text points at the key's zero, so the caller still gets a text.
    *lplpBuffer = const_cast<Byte*>(Node.ValueLength ? Data + Node.Value
                                                     : reinterpret_cast<const Byte*>(Node.Key + std::strlen(Node.Key)));
    *puLen = static_cast<UINT>(Node.ValueLength);
    return TRUE;
}
