// The class library's basic types, mapped onto C++.
#pragma once

#include <cstdint>
#include <string>

using Integer = int32_t;
using Cardinal = uint32_t;
using Word = uint16_t;
using Byte = uint8_t;
using ShortInt = int8_t;
using SmallInt = int16_t;
using LongInt = int32_t;
using LongWord = uint32_t;
using DWORD = uint32_t;
using Int64 = int64_t;
using Boolean = bool;
using Char = char;
using Double = double;
using Extended = double;
using String = std::string;       // single-byte strings, counted from 1 by the rtl helpers
using AnsiString = std::string;
using TDateTime = double;         // days since 1899-12-30, time of day as the fraction
using TColor = int32_t;           // 0x00BBGGRR, or 0xFF0000nn for a system colour
using Pointer = void*;
