/*
 * Holds the locale-dependent formatting globals and fills them from the process's locale at
 * start-up. GetLocaleFormatSettings first resets everything to the built-in defaults. Then, for
 * each of the time, numeric and monetary categories whose locale is not C or POSIX, it reads that
 * category through nl_langinfo_l and overrides the matching globals. LocalePatternToFormat
 * converts the C library's date and time patterns into the class library's letters, and the
 * locale's separator is replaced by the '/' or ':' placeholder so the separators stay changeable.
 * A static object at the end runs this once while this file is initialized.
 */
#include "platform/rtl/formatsettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

Byte CurrencyFormat = 0;
Byte NegCurrFormat = 0;
Byte CurrencyDecimals = 2;
String CurrencyString = "$";
Char ThousandSeparator = ',';
Char DecimalSeparator = '.';
Char DateSeparator = '/';
Char TimeSeparator = ':';
String ShortDateFormat = "m/d/yyyy";
String LongDateFormat = "dddd, mmmm d, yyyy";
String ShortTimeFormat = "hh:nn";
String LongTimeFormat = "hh:nn:ss";
String TimeAMString = "AM";
String TimePMString = "PM";
TBoundedArray<String, 1, 12> ShortMonthNames;
TBoundedArray<String, 1, 12> LongMonthNames;
TBoundedArray<String, 1, 7> ShortDayNames;
TBoundedArray<String, 1, 7> LongDayNames;
Word TwoDigitYearCenturyWindow = 50;
Char ListSeparator = ',';

namespace {

const char* const CShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const CLongMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const CShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const CLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// An absent or empty name also counts as the C locale, as does any name beginning with "C.", such
// as "C.UTF-8".
bool IsCLocaleName(const char* Name) {
    if (!Name || !*Name) return true;
    return std::strcmp(Name, "C") == 0 || std::strcmp(Name, "POSIX") == 0 ||
           std::strncmp(Name, "C.", 2) == 0;
}

// Mirrors the initializers above. It also fills the month and day name arrays, which have no
// initializer, and it makes every load start from the same state.
void SetDefaults() {
    CurrencyFormat = 0;
    NegCurrFormat = 0;
    CurrencyDecimals = 2;
    CurrencyString = "$";
    ThousandSeparator = ',';
    DecimalSeparator = '.';
    DateSeparator = '/';
    TimeSeparator = ':';
    ShortDateFormat = "m/d/yyyy";
    LongDateFormat = "dddd, mmmm d, yyyy";
    ShortTimeFormat = "hh:nn";
    LongTimeFormat = "hh:nn:ss";
    TimeAMString = "AM";
    TimePMString = "PM";
    for (int I = 1; I <= 12; ++I) {
        ShortMonthNames[I] = CShortMonths[I - 1];
        LongMonthNames[I] = CLongMonths[I - 1];
    }
    for (int I = 1; I <= 7; ++I) {
        ShortDayNames[I] = CShortDays[I - 1];
        LongDayNames[I] = CLongDays[I - 1];
    }
    TwoDigitYearCenturyWindow = 50;
    ListSeparator = ',';
}

// The first character of a C pattern that is neither a conversion nor a blank: the separator.
Char SeparatorOf(const String& CPattern, Char Default) {
    // The character after each '%' is skipped as the conversion letter, so "%d.%m.%Y" gives '.'
    // and "%m/%d/%y" gives '/'. A pattern made only of conversions and blanks returns Default.
    for (size_t I = 0; I < CPattern.size(); ++I) {
        if (CPattern[I] == '%') {
            ++I;
            continue;
        }
        if (CPattern[I] != ' ') return CPattern[I];
    }
    return Default;
}

// Replaces every occurrence of the locale's separator character by the class library's
// placeholder, so that changing DateSeparator / TimeSeparator changes the texts.
String UsePlaceholder(const String& Format, Char Separator, Char Placeholder) {
    String Result;
    bool Quoted = false;
    for (char C : Format) {
        // Double quotes mark literal text written by LocalePatternToFormat, and separators inside
        // it are kept; "dd.mm.yyyy" with '.' becomes "dd/mm/yyyy", while a quoted "." stays.
        if (C == '"') Quoted = !Quoted;
        Result += (!Quoted && C == Separator) ? Placeholder : C;
    }
    return Result;
}

// Accepts printable ASCII punctuation only. Blanks, control characters, digits, letters and bytes
// of multi-byte characters are rejected.
bool IsUsableSeparator(Char C) {
    return C > ' ' && static_cast<unsigned char>(C) < 0x80 && !(C >= '0' && C <= '9') &&
           !((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'));
}

// A C pattern whose literal texts are words or multi-byte characters ("%Y年%m月%d日") cannot
// be parsed back with one separator: keep its fields in order, joined by the separator (a blank
// next to an AM/PM field).
String PlainPattern(const String& CPattern, Char Separator) {
    String Result;
    bool PendingLiteral = false;
    char Previous = 0;
    for (size_t I = 0; I < CPattern.size(); ++I) {
        // Any character that is not a conversion, including a '%' at the very end, only marks that
        // a separator is due before the next field. Literal text is never copied, so "%Y年%m月%d日"
        // with '/' becomes "%Y/%m/%d" and its trailing literal is dropped.
        if (CPattern[I] != '%' || I + 1 >= CPattern.size()) {
            PendingLiteral = true;
            continue;
        }
        char F = CPattern[++I];
        if (F == 'n' || F == 't') {
            PendingLiteral = true;
            continue;
        }
        // A separator goes only between fields, never before the first one. Next to %p it is a
        // blank, so the AM/PM marker stays a separate word, as in "%I:%M:%S %p".
        if (!Result.empty() && PendingLiteral)
            Result +=
                (F == 'p' || F == 'P' || Previous == 'p' || Previous == 'P') ? ' ' : Separator;
        PendingLiteral = false;
        Result += '%';
        Result += F;
        Previous = F;
    }
    return Result;
}

String DropSeconds(const String& TimeFormat) {
    String Result = TimeFormat;
    // ":ss" is tried before the shorter forms so that the separator in front of the seconds is
    // removed with them: "hh:nn:ss AMPM" becomes "hh:nn AMPM". Only the first match is removed.
    for (const char* Part : {":ss", ":s", "ss", "s"}) {
        auto P = Result.find(Part);
        if (P != String::npos) {
            Result.erase(P, std::strlen(Part));
            break;
        }
    }
    return Result;
}

}  // namespace

String LocalePatternToFormat(const String& CPattern) {
    String Result;
    String Literal;
    // Literal text that contains a letter is quoted so its letters are not read as format letters;
    // punctuation and blanks are copied bare. For example, "%d de %B" becomes dd" de "mmmm.
    auto FlushLiteral = [&]() {
        if (Literal.empty()) return;
        bool HasLetter = false;
        for (char C : Literal)
            if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z')) HasLetter = true;
        Result += HasLetter ? "\"" + Literal + "\"" : Literal;
        Literal.clear();
    };
    auto Emit = [&](const char* Specifier) {
        FlushLiteral();
        Result += Specifier;
    };
    for (size_t I = 0; I < CPattern.size(); ++I) {
        char C = CPattern[I];
        // A '%' that ends the pattern is kept as literal text.
        if (C != '%' || I + 1 >= CPattern.size()) {
            Literal += C;
            continue;
        }
        char F = CPattern[++I];
        // Flags and field widths of glibc ("%-d", "%_H", "%Ey") do not change the field.
        while ((F == '-' || F == '_' || F == '0' || F == '^' || F == '#' || F == 'E' || F == 'O') &&
               I + 1 < CPattern.size())
            F = CPattern[++I];
        switch (F) {
            case 'd':
                Emit("dd");
                break;
            case 'e':
                Emit("d");
                break;
            case 'm':
                Emit("mm");
                break;
            case 'y':
                Emit("yy");
                break;
            case 'Y':
                Emit("yyyy");
                break;
            case 'b':
            case 'h':
                Emit("mmm");
                break;
            case 'B':
                Emit("mmmm");
                break;
            case 'a':
                Emit("ddd");
                break;
            case 'A':
                Emit("dddd");
                break;
            case 'H':
            case 'I':
                Emit("hh");
                break;
            case 'k':
            case 'l':
                Emit("h");
                break;
            case 'M':
                Emit("nn");
                break;
            case 'S':
                Emit("ss");
                break;
            case 'p':
            case 'P':
                Emit("AMPM");
                break;
            case 'r':
                Emit("hh:nn:ss AMPM");
                break;
            case 'T':
                Emit("hh:nn:ss");
                break;
            case 'R':
                Emit("hh:nn");
                break;
            case 'D':
                Emit("mm/dd/yy");
                break;
            case 'F':
                Emit("yyyy-mm-dd");
                break;
            case 'n':
            case 't':
                // %n and %t become a blank inside the literal run, so they are quoted together
                // with any letters next to them.
                Literal += ' ';
                break;
            case '%':
                Literal += '%';
                break;
            default:
                break;  // zones, week numbers and the like have no counterpart
        }
    }
    FlushLiteral();
    return Result;
}

void GetLocaleFormatSettings() {
    SetDefaults();
    // The empty name takes each category from the environment. If that locale cannot be created,
    // the defaults set just above remain.
    locale_t Loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (!Loc) return;
    // Each text is copied into a String at once, because the pointers nl_langinfo_l returns belong
    // to Loc, which is freed at the end.
    auto Info = [&](nl_item Item) { return String(nl_langinfo_l(Item, Loc)); };

    // Each category is checked on its own, so a process that sets only LC_NUMERIC to a real locale
    // keeps the default dates and times.
    if (!IsCLocaleName(nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), Loc))) {
        String DFmt = Info(D_FMT);
        String TFmt = Info(T_FMT);
        // T_FMT_AMPM is used when the locale gives no plain time pattern.
        if (TFmt.empty()) TFmt = Info(T_FMT_AMPM);
        DateSeparator = SeparatorOf(DFmt, '/');
        // For an unusable separator the pattern is rebuilt with the placeholder between its
        // fields, so the separator in it afterwards is the placeholder itself.
        if (!IsUsableSeparator(DateSeparator)) {
            DateSeparator = '/';
            DFmt = PlainPattern(DFmt, '/');
        }
        TimeSeparator = SeparatorOf(TFmt, ':');
        if (!IsUsableSeparator(TimeSeparator)) {
            TimeSeparator = ':';
            TFmt = PlainPattern(TFmt, ':');
        }
        // For example, D_FMT "%d.%m.%Y" gives the separator '.', then "dd.mm.yyyy", and finally
        // "dd/mm/yyyy" with DateSeparator '.'.
        ShortDateFormat = UsePlaceholder(LocalePatternToFormat(DFmt), DateSeparator, '/');
        LongTimeFormat = UsePlaceholder(LocalePatternToFormat(TFmt), TimeSeparator, ':');
        ShortTimeFormat = DropSeconds(LongTimeFormat);
        // No long date pattern in the C library: name the weekday and the month in the order
        // of the short date.
        auto PD = ShortDateFormat.find_first_of("dD");
        auto PM = ShortDateFormat.find_first_of("mM");
        auto PY = ShortDateFormat.find_first_of("yY");
        // find_first_of returns npos, the largest value, for a missing field, so that field sorts
        // last. "yyyy/mm/dd" puts the year first, "mm/dd/yyyy" the month and "dd/mm/yyyy" the day.
        if (PY < PM && PY < PD)
            LongDateFormat = "dddd, yyyy mmmm d";
        else if (PM < PD)
            LongDateFormat = "dddd, mmmm d, yyyy";
        else
            LongDateFormat = "dddd, d mmmm yyyy";
        String AMText = Info(AM_STR), PMText = Info(PM_STR);
        // Empty texts leave the default "AM" and "PM".
        if (!AMText.empty()) TimeAMString = AMText;
        if (!PMText.empty()) TimePMString = PMText;
        for (int I = 1; I <= 12; ++I) {
            // ABMON_1, MON_1, ABDAY_1 and DAY_1 start runs of consecutive items, January and
            // Sunday first, which match the 1-based arrays.
            ShortMonthNames[I] = Info(ABMON_1 + I - 1);
            LongMonthNames[I] = Info(MON_1 + I - 1);
        }
        for (int I = 1; I <= 7; ++I) {
            ShortDayNames[I] = Info(ABDAY_1 + I - 1);
            LongDayNames[I] = Info(DAY_1 + I - 1);
        }
    }

    if (!IsCLocaleName(nl_langinfo_l(_NL_LOCALE_NAME(LC_NUMERIC), Loc))) {
        String Radix = Info(RADIXCHAR);
        String Thou = Info(THOUSEP);
        // A multi-byte radix character cannot fit a Char, so the current DecimalSeparator stays.
        if (Radix.size() == 1) DecimalSeparator = Radix[0];
        // With no grouping character, the thousands separator is the opposite of the decimal
        // separator; a multi-byte one becomes a plain blank.
        if (Thou.size() == 1)
            ThousandSeparator = Thou[0];
        else if (Thou.empty())
            ThousandSeparator = DecimalSeparator == ',' ? '.' : ',';
        else
            ThousandSeparator = ' ';  // a multi-byte space (narrow no-break space)
        // With a decimal comma, lists use ';' so the two separators never clash.
        ListSeparator = DecimalSeparator == ',' ? ';' : ',';
    }

    if (!IsCLocaleName(nl_langinfo_l(_NL_LOCALE_NAME(LC_MONETARY), Loc))) {
        String Crncy = Info(CRNCYSTR);
        // The first character tells where the symbol goes and is dropped: '+' places it after the
        // value, anything else before. A one-character text carries no symbol and leaves the
        // defaults.
        if (Crncy.size() > 1) {
            CurrencyString = Crncy.substr(1);
            if (Crncy[0] == '+') {
                CurrencyFormat = 3;  // "1 $"
                NegCurrFormat = 8;   // "-1 $"
            } else {
                CurrencyFormat = 0;  // "$1"
                NegCurrFormat = 1;   // "-$1"
            }
        }
        const char* Frac = nl_langinfo_l(FRAC_DIGITS, Loc);
        // Only byte values from 0 to 4 are taken; a larger value leaves CurrencyDecimals at its
        // current value.
        if (Frac && static_cast<unsigned char>(Frac[0]) <= 4) CurrencyDecimals = Frac[0];
    }
    // Reached only when Loc was created; the early return above has nothing to free.
    freelocale(Loc);
}

namespace {
// Runs after the globals above, which are defined earlier in this file.
struct TFormatSettingsInit {
    TFormatSettingsInit() { GetLocaleFormatSettings(); }
} FormatSettingsInit;
}  // namespace
