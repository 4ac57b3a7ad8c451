// File version records. A program file of the platform's own format (a PE image) carries its
// version record as a resource; the reader finds it and hands it out in the single-byte layout
// that VerQueryValue walks: nodes of (WORD total length, WORD value length, zero-terminated key,
// padding to four bytes, value, padding, children), the texts converted to UTF-8.
//
// The suite's own libraries and programs (ELF files) carry their record in a section named
// ".zynversion": lines "Key=Value", where FileVersion and ProductVersion ("1.2.3.4") also make
// the fixed record, FileType is "app" or "dll", and every other key becomes a text of the
// string table 040904E4 (English, United States; Western European code page).
#pragma once

#include <optional>
#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/kernel.h"

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;

inline constexpr DWORD VS_FF_DEBUG = 0x01;
inline constexpr DWORD VS_FF_PRERELEASE = 0x02;
inline constexpr DWORD VS_FF_PATCHED = 0x04;
inline constexpr DWORD VS_FF_PRIVATEBUILD = 0x08;
inline constexpr DWORD VS_FF_INFOINFERRED = 0x10;
inline constexpr DWORD VS_FF_SPECIALBUILD = 0x20;

// The system a file was built for: the high word names the base system, the low word the
// windowing layer on top of it.
inline constexpr DWORD VOS_UNKNOWN = 0x00000000;
inline constexpr DWORD VOS_DOS = 0x00010000;
inline constexpr DWORD VOS_OS216 = 0x00020000;
inline constexpr DWORD VOS_OS232 = 0x00030000;
inline constexpr DWORD VOS_NT = 0x00040000;
inline constexpr DWORD VOS__WINDOWS16 = 0x0001;
inline constexpr DWORD VOS__PM16 = 0x0002;
inline constexpr DWORD VOS__PM32 = 0x0003;
inline constexpr DWORD VOS__WINDOWS32 = 0x0004;

inline constexpr DWORD VFT_UNKNOWN = 0;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;
inline constexpr DWORD VFT_DRV = 3;
inline constexpr DWORD VFT_FONT = 4;
inline constexpr DWORD VFT_VXD = 5;
inline constexpr DWORD VFT_STATIC_LIB = 7;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The size of the record of a file, 0 when it has none (ERROR_RESOURCE_TYPE_NOT_FOUND) or
// cannot be read (ERROR_FILE_NOT_FOUND, ERROR_BAD_FORMAT). lpdwHandle, when given, is set to 0.
inline constexpr Integer ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
DWORD GetFileVersionInfoSize(const char* lptstrFilename, DWORD* lpdwHandle);
// Copies the record (at most dwLen bytes; FALSE when it needs more).
BOOL GetFileVersionInfo(const char* lptstrFilename, DWORD dwHandle, DWORD dwLen, void* lpData);
// Looks up a part of a record: "\" is the fixed record, "\VarFileInfo\Translation" the pairs
// of language and code page (WORD each), "\StringFileInfo\<lang><cp>\<name>" a text (puLen its
// length with the zero). Names compare case-insensitively. FALSE when the part is missing or
// the record is damaged.
BOOL VerQueryValue(const void* pBlock, const char* lpSubBlock, void** lplpBuffer, UINT* puLen);

// The record of a file image held in memory, in the layout above; nothing when the image has
// none or is damaged. Reads PE images and the suite's ELF files.
std::optional<std::vector<Byte>> ZynVersionRecordOf(const Byte* Data, size_t Size);
// The published wide record (as a PE resource holds it) converted to the layout above; nothing
// when it is damaged.
std::optional<std::vector<Byte>> ZynConvertVersionRecord(const Byte* Data, size_t Size);
// The record the ".zynversion" text of the suite's own files stands for; nothing when the text
// has no "Key=Value" line.
std::optional<std::vector<Byte>> ZynVersionRecordFromText(const String& Text);
// The names of the string tables of a record in the layout above ("040904E4", ...), in order.
std::vector<String> ZynVersionTables(const void* pBlock);
