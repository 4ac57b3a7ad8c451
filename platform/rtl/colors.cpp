/*
 * Converts TColor values to and from their identifiers by a linear search of the Colors table,
 * with Aliases consulted only when reading names. ColorToString and StringToColor fall back to
 * hexadecimal text and integer parsing when no identifier matches, and ColorToRGB resolves system
 * colours.
 */
#include "platform/rtl/colors.h"

#include "platform/rtl/strings.h"

namespace {

struct TIdentMapEntry {
    Integer Value;
    const char* Name;
};

// The order here is the order GetColorValues reports; ColorToIdent returns the first entry with a
// matching value, so a value listed twice would always get the earlier name.
const TIdentMapEntry Colors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// Accepted when read, never written.
const TIdentMapEntry Aliases[] = {{clLtGray, "clLtGray"}, {clDkGray, "clDkGray"}};

}  // namespace

bool ColorToIdent(Integer Color, String& Ident) {
    for (const auto& E : Colors)
        if (E.Value == Color) {
            Ident = E.Name;
            return true;
        }
    return false;
}

bool IdentToColor(const String& Ident, Integer& Color) {
    auto Lookup = [&](const auto& Table) {
        for (const auto& E : Table)
            if (SameText(Ident, E.Name)) {
                Color = E.Value;
                return true;
            }
        return false;
    };
    // Colors is searched before Aliases, and the || stops at the first table that matches.
    return Lookup(Colors) || Lookup(Aliases);
}

String ColorToString(TColor Color) {
    String Ident;
    if (ColorToIdent(Color, Ident)) return Ident;
    // Unnamed colours become eight hex digits, e.g. 0x00123456 gives "$00123456".
    return "$" + IntToHex(Color, 8);
}

TColor StringToColor(const String& S) {
    Integer Color;
    if (IdentToColor(S, Color)) return Color;
    return StrToInt(S);
}

void GetColorValues(const std::function<void(const String&)>& Proc) {
    for (const auto& E : Colors) Proc(E.Name);
}

Integer ColorToRGB(TColor Color) {
    // System colours carry 0xFF in the top byte, which makes them negative as a signed TColor; the
    // low byte is the index passed to GetSysColor, e.g. clBtnFace becomes
    // GetSysColor(COLOR_BTNFACE). clNone and clDefault are positive and come back unchanged.
    if (Color < 0) return static_cast<Integer>(GetSysColor(Color & 0xFF));
    return Color;
}
