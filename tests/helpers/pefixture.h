// Small program files with a version record, built byte by byte in the published layouts, for
// tests of the version reader and the detail components.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pefixture {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& B, size_t At, uint32_t V) {
    B[At] = static_cast<uint8_t>(V);
    B[At + 1] = static_cast<uint8_t>(V >> 8);
}
inline void Put32(Bytes& B, size_t At, uint32_t V) {
    Put16(B, At, V & 0xFFFF);
    Put16(B, At + 2, V >> 16);
}
inline void Pad4(Bytes& B) {
    B.resize((B.size() + 3) & ~size_t(3), 0);
}
inline void Wide(Bytes& B, const std::string& Text) {  // ASCII texts only
    for (char C : Text) B.insert(B.end(), {static_cast<uint8_t>(C), 0});
    B.insert(B.end(), {0, 0});
}

// One node of the wide record: Type 1 for a text value, 0 for bytes.
struct Node {
    std::string Key;
    Bytes Value;
    int Type = 1;
    std::vector<Node> Children;
    Bytes Build() const {
        Bytes B(6, 0);
        Wide(B, Key);
        Pad4(B);
        uint32_t ValueLength = 0;
        if (Type == 1 && !Value.empty()) {
            Wide(B, std::string(Value.begin(), Value.end()));
            ValueLength = static_cast<uint32_t>(Value.size() + 1);
        } else if (Type == 0) {
            B.insert(B.end(), Value.begin(), Value.end());
            ValueLength = static_cast<uint32_t>(Value.size());
        }
        for (const Node& C : Children) {
            Pad4(B);
            const Bytes Child = C.Build();
            B.insert(B.end(), Child.begin(), Child.end());
        }
        Put16(B, 0, static_cast<uint32_t>(B.size()));
        Put16(B, 2, ValueLength);
        Put16(B, 4, static_cast<uint32_t>(Type));
        return B;
    }
};

inline Node Text(const std::string& Key, const std::string& Value) {
    return Node{Key, Bytes(Value.begin(), Value.end()), 1, {}};
}

struct Fixed {
    uint32_t FileVersionMS = 0x00010002, FileVersionLS = 0x00030004;
    uint32_t Flags = 0, FileOS = 0x00040004, FileType = 1, SubType = 0;
};

// A record with the fixed part, one string table per (name, texts) and the translation pairs.
inline Bytes Record(const Fixed& F, const std::vector<std::pair<std::string, std::vector<Node>>>& Tables,
                    const std::vector<std::pair<uint16_t, uint16_t>>& Translations) {
    Bytes FixedBytes(52, 0);
    const uint32_t Words[13] = {0xFEEF04BD, 0x00010000, F.FileVersionMS, F.FileVersionLS,
                                F.FileVersionMS, F.FileVersionLS, 0x3F, F.Flags, F.FileOS,
                                F.FileType, F.SubType, 0, 0};
    for (int I = 0; I < 13; ++I) Put32(FixedBytes, size_t(I) * 4, Words[I]);
    Node StringInfo{"StringFileInfo", {}, 1, {}};
    for (const auto& T : Tables) StringInfo.Children.push_back(Node{T.first, {}, 1, T.second});
    Bytes Pairs;
    for (const auto& P : Translations) {
        Pairs.resize(Pairs.size() + 4);
        Put16(Pairs, Pairs.size() - 4, P.first);
        Put16(Pairs, Pairs.size() - 2, P.second);
    }
    Node VarInfo{"VarFileInfo", {}, 1, {Node{"Translation", Pairs, 0, {}}}};
    return Node{"VS_VERSION_INFO", FixedBytes, 0, {StringInfo, VarInfo}}.Build();
}

// A PE32 image with one section holding a resource tree with the record as its only resource.
inline Bytes Image(const Bytes& Record) {
    Bytes B(0x200, 0);
    B[0] = 'M';
    B[1] = 'Z';
    Put32(B, 0x3C, 0x40);
    Put32(B, 0x40, 0x00004550);
    Put16(B, 0x44, 0x14C);  // machine
    Put16(B, 0x46, 1);      // sections
    Put16(B, 0x54, 224);    // optional header size
    const size_t Opt = 0x58;
    Put16(B, Opt, 0x10B);
    Put32(B, Opt + 92, 16);
    const uint32_t Rva = 0x1000, ResourceSize = static_cast<uint32_t>(0x58 + Record.size());
    Put32(B, Opt + 96 + 16, Rva);
    Put32(B, Opt + 96 + 20, ResourceSize);
    const size_t Section = Opt + 224;
    B[Section] = '.';
    B[Section + 1] = 'r';
    Put32(B, Section + 8, ResourceSize);
    Put32(B, Section + 12, Rva);
    Put32(B, Section + 16, ResourceSize);
    Put32(B, Section + 20, 0x200);
    Bytes R(0x58, 0);
    Put16(R, 0x0E, 1);  // type directory: one id entry
    Put32(R, 0x10, 16);
    Put32(R, 0x14, 0x80000000u | 0x18);
    Put16(R, 0x18 + 0x0E, 1);  // name directory
    Put32(R, 0x28, 1);
    Put32(R, 0x2C, 0x80000000u | 0x30);
    Put16(R, 0x30 + 0x0E, 1);  // language directory
    Put32(R, 0x40, 1033);
    Put32(R, 0x44, 0x48);
    Put32(R, 0x48, Rva + 0x58);  // data entry
    Put32(R, 0x4C, static_cast<uint32_t>(Record.size()));
    B.insert(B.end(), R.begin(), R.end());
    B.insert(B.end(), Record.begin(), Record.end());
    return B;
}

}  // namespace pefixture
