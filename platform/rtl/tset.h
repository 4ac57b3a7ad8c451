// A Pascal set over an enumeration: bit n stands for the value with ordinal n.
#pragma once

#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
public:
    constexpr TSet() = default;
    // Each value sets the bit of its ordinal, so duplicates collapse and an empty list gives the
    // empty set.
    constexpr TSet(std::initializer_list<E> Values) {
        for (E V : Values) Include(V);
    }
    // The bits are taken as they are, and ToInt returns them unchanged.
    static constexpr TSet FromInt(uint64_t Bits) {
        TSet S;
        S.FBits = Bits;
        return S;
    }
    constexpr uint64_t ToInt() const { return FBits; }

    constexpr bool Contains(E V) const { return (FBits & Bit(V)) != 0; }
    constexpr TSet& Include(E V) { FBits |= Bit(V); return *this; }
    constexpr TSet& Exclude(E V) { FBits &= ~Bit(V); return *this; }
    constexpr bool Empty() const { return FBits == 0; }

    constexpr TSet operator+(TSet O) const { return FromInt(FBits | O.FBits); }
    // Difference: keeps the bits of this set that are absent from O, e.g. {0,1} - {1} is 0b11 &
    // ~0b10 = 0b01.
    constexpr TSet operator-(TSet O) const { return FromInt(FBits & ~O.FBits); }
    constexpr TSet operator*(TSet O) const { return FromInt(FBits & O.FBits); }
    constexpr TSet& operator+=(TSet O) { FBits |= O.FBits; return *this; }
    constexpr TSet& operator-=(TSet O) { FBits &= ~O.FBits; return *this; }
    // Defaulted equality compares FBits only, so equal bit patterns are equal sets.
    constexpr bool operator==(const TSet&) const = default;
    // Subset test, as Pascal's "<=".
    constexpr bool operator<=(TSet O) const { return (FBits & ~O.FBits) == 0; }

private:
    // Ordinals must lie in 0..63, the width of FBits; ordinal 3 gives the mask 8.
    static constexpr uint64_t Bit(E V) { return uint64_t(1) << static_cast<unsigned>(V); }
    uint64_t FBits = 0;
};
