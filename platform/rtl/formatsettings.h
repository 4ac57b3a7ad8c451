// The class library's format settings: process-wide globals that the conversion routines
// (FloatToStr, Format, DateToStr, StrToDate, FormatDateTime, ...) read at the moment of each
// call. They start from the process's locale (see GetLocaleFormatSettings) and may be changed by
// the program at any time.
#pragma once

#include "platform/rtl/types.h"

// A Pascal array with bounds Low..High, indexed as the class library indexes it
// (ShortMonthNames[1] is January).
template <class T, int Low, int High>
struct TBoundedArray {
    T FItems[High - Low + 1];
    T& operator[](int Index) { return FItems[Index - Low]; }
    const T& operator[](int Index) const { return FItems[Index - Low]; }
    static constexpr int Lo() { return Low; }
    static constexpr int Hi() { return High; }
};

extern Byte CurrencyFormat;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
extern Byte NegCurrFormat;   // 0..15, the sixteen negative patterns of the class library
extern Byte CurrencyDecimals;
extern String CurrencyString;
extern Char ThousandSeparator;
extern Char DecimalSeparator;
extern Char DateSeparator;
extern Char TimeSeparator;
extern String ShortDateFormat;
extern String LongDateFormat;
extern String ShortTimeFormat;
extern String LongTimeFormat;
extern String TimeAMString;
extern String TimePMString;
extern TBoundedArray<String, 1, 12> ShortMonthNames;
extern TBoundedArray<String, 1, 12> LongMonthNames;
extern TBoundedArray<String, 1, 7> ShortDayNames;  // 1 = Sunday
extern TBoundedArray<String, 1, 7> LongDayNames;
extern Word TwoDigitYearCenturyWindow;
extern Char ListSeparator;

// Sets every format setting from the process's locale (LC_ALL / LC_* / LANG), falling back to
// the documented defaults for the C and POSIX locales. The process's C locale itself is left
// alone. Runs once when the library loads; tests call it to undo their changes.
void GetLocaleFormatSettings();

// The class library's date or time pattern for a C-library pattern of nl_langinfo
// ("%m/%d/%y" gives "mm/dd/yy", "%H:%M:%S" gives "hh:nn:ss"); exposed for tests.
String LocalePatternToFormat(const String& CPattern);
