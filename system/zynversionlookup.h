// The version texts of a file, as the file and version detail components read them.
#pragma once

#include <optional>
#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/version.h"

// A file's version record, read once; empty when the file has none.
class TZYNVersionRecord {
public:
    explicit TZYNVersionRecord(const String& FileName);
    bool Found() const { return !FData.empty(); }
    // The text Key of the string table the translation list picks (the first pair with the
    // language 1033, else the last pair; a file whose table is named otherwise has its first
    // table read); nothing when it is missing.
    std::optional<String> Text(const String& Key) const;
    // The fixed record; nothing when the file has none.
    std::optional<VS_FIXEDFILEINFO> Fixed() const;

private:
    String FPrefix;
    std::vector<Byte> FData;
};
