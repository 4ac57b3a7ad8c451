// Fonts and text over FreeType with the DejaVu fonts: font creation and family mapping, glyph
// rendering and caching, TextOut/ExtTextOut, measuring, text metrics and DrawText.
//
// Advances are whole pixels (the hinted advance of each glyph, no kerning), so that a measured
// string is exactly as wide as the drawn one.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/strings.h"
#include "platform/win32/gdi_internal.h"

using namespace GdiDetail;

namespace {

// FileOf builds every system font path from this folder plus the family and style.
const char* const FontFolder = "/usr/share/fonts/truetype/dejavu/";

// A rendered glyph. Left and Top place the bitmap from the pen at the baseline, with Top counted
// upward. Alpha holds Width * Rows coverage values 0..255, row by row, and Advance is in whole
// pixels.
struct TGlyph {
    int Left = 0, Top = 0, Width = 0, Rows = 0, Advance = 0;
    std::vector<Byte> Alpha;
};

// Allocated and never freed, so the mutex is still usable while static objects are torn down.
std::mutex& FtLock() {
    static auto* M = new std::mutex;
    return *M;
}

FT_Library Library() {
    static FT_Library L = [] {
        FT_Library Lib = nullptr;
        FT_Init_FreeType(&Lib);
        return Lib;
    }();
    return L;
}

// The DejaVu family that stands for a face name: serif faces, fixed-pitch faces, and the sans
// family for everything else (the usual dialog and system faces included).
String FamilyOf(const LOGFONT& Log) {
    const String Name = LowerCase(Log.lfFaceName);
    static const char* const Serif[] = {"times new roman", "times",       "serif",
                                        "georgia",         "ms serif",    "book antiqua",
                                        "garamond",        "dejavu serif"};
    static const char* const Mono[] = {"courier new", "courier",         "fixedsys",
                                       "terminal",    "lucida console",  "consolas",
                                       "monospace",   "dejavu sans mono"};
    for (const char* S : Serif)
        if (Name == S) return "DejaVuSerif";
    for (const char* M : Mono)
        if (Name == M) return "DejaVuSansMono";
    if (Name.empty() && (Log.lfPitchAndFamily & 0x03) == FIXED_PITCH) return "DejaVuSansMono";
    if (Name.empty() && (Log.lfPitchAndFamily & 0xF0) == FF_ROMAN) return "DejaVuSerif";
    if (Name.empty() && (Log.lfPitchAndFamily & 0xF0) == FF_MODERN) return "DejaVuSansMono";
    return "DejaVuSans";
}

// Weight FW_SEMIBOLD or above counts as bold. Bold italic Times gives DejaVuSerif-BoldItalic.ttf,
// while bold italic Arial gives DejaVuSans-BoldOblique.ttf.
String FileOf(const LOGFONT& Log) {
    const String Family = FamilyOf(Log);
    const bool Bold = Log.lfWeight >= FW_SEMIBOLD;
    const bool Italic = Log.lfItalic != 0;
    String Style;
    if (Bold && Italic)
        Style = Family == "DejaVuSerif" ? "-BoldItalic" : "-BoldOblique";
    else if (Bold)
        Style = "-Bold";
    else if (Italic)
        Style = Family == "DejaVuSerif" ? "-Italic" : "-Oblique";
    return String(FontFolder) + Family + Style + ".ttf";
}

}  // namespace

namespace GdiDetail {

// One FreeType face at one pixel size, shared by every font with the same key. Metrics are whole
// pixels and Glyphs fills lazily, so callers hold FtLock around Glyph.
struct TFontFace {
    FT_Face Face = nullptr;
    int Ppem = 0;
    int Ascent = 0, Descent = 0;
    int AveChar = 0, MaxChar = 0;
    bool Mono = false;
    bool Fixed = false;
    String Family;
    std::map<uint32_t, TGlyph> Glyphs;

    const TGlyph& Glyph(uint32_t Code);
};

// Caches each code point on first use. A character the face lacks is drawn as its '?' glyph but
// cached under its own code. With no face, or a failed load, an empty glyph with advance 0 is
// cached.
const TGlyph& TFontFace::Glyph(uint32_t Code) {
    auto It = Glyphs.find(Code);
    if (It != Glyphs.end()) return It->second;
    TGlyph G;
    if (Face) {
        FT_UInt Index = FT_Get_Char_Index(Face, Code);
        if (!Index) Index = FT_Get_Char_Index(Face, '?');
        const FT_Int32 Flags =
            Mono ? FT_LOAD_RENDER | FT_LOAD_TARGET_MONO : FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL;
        if (FT_Load_Glyph(Face, Index, Flags) == 0) {
            FT_GlyphSlot Slot = Face->glyph;
            const FT_Bitmap& B = Slot->bitmap;
            G.Left = Slot->bitmap_left;
            G.Top = Slot->bitmap_top;
            G.Width = static_cast<int>(B.width);
            G.Rows = static_cast<int>(B.rows);
            // Rounds the 26.6 fixed-point advance to the nearest pixel: 448 (7.0 px) gives 7 and
            // 480 (7.5 px) gives 8.
            G.Advance = static_cast<int>((Slot->advance.x + 32) >> 6);
            G.Alpha.resize(static_cast<size_t>(G.Width) * G.Rows);
            for (int y = 0; y < G.Rows; ++y) {
                const unsigned char* Row = B.buffer + y * B.pitch;
                for (int x = 0; x < G.Width; ++x)
                    G.Alpha[static_cast<size_t>(y) * G.Width + x] =
                        B.pixel_mode == FT_PIXEL_MODE_MONO
                            ? ((Row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0)
                            : Row[x];
            }
        }
    }
    // std::map keeps element references valid across later inserts, so a returned glyph stays
    // usable while more are cached.
    return Glyphs.emplace(Code, std::move(G)).first->second;
}

// The font for a DC with none selected: 11 pixels, and a face name that FamilyOf maps to
// DejaVuSans. The pointer is never freed.
std::shared_ptr<TFont> DefaultFont() {
    static std::shared_ptr<TFont>* F = [] {
        auto* P = new std::shared_ptr<TFont>(std::make_shared<TFont>());
        (*P)->Type = OBJ_FONT;
        (*P)->Log.lfHeight = -11;
        (*P)->Log.lfWeight = FW_NORMAL;
        std::strcpy((*P)->Log.lfFaceName, "MS Sans Serif");
        return P;
    }();
    return *F;
}

// Resolves once: a font that already has a face keeps it.
void ResolveFace(TFont& Font) {
    if (Font.Face) return;
    // A font a program added answers to its face name before the system's substitutes do.
    String File = AddedFontFile(Font.Log);
    if (File.empty()) File = FileOf(Font.Log);
    const bool Mono = Font.Log.lfQuality == NONANTIALIASED_QUALITY;
    std::lock_guard<std::mutex> G(FtLock());
    // Faces are shared by every font of the same file, pixel size and quality.
    static auto* Faces = new std::map<std::tuple<String, LONG, bool>, std::shared_ptr<TFontFace>>;
    // The key is lfHeight, not the pixel size, so -11 and a positive height that also gives 11
    // pixels get separate faces.
    auto& Slot = (*Faces)[{File, Font.Log.lfHeight, Mono}];
    if (!Slot) {
        auto F = std::make_shared<TFontFace>();
        F->Mono = Mono;
        F->Family = FamilyOf(Font.Log);
        F->Fixed = F->Family == "DejaVuSansMono";
        if (FT_New_Face(Library(), File.c_str(), 0, &F->Face) != 0) F->Face = nullptr;
        int Ppem = 11;
        if (Font.Log.lfHeight < 0) Ppem = -Font.Log.lfHeight;
        if (Font.Log.lfHeight > 0 && F->Face) {
            // A positive height is the cell height (ascent + descent).
            const int Cell = F->Face->ascender - F->Face->descender;
            // A positive height is scaled from cell height to em: lfHeight 20 with 2048 units per
            // em and a 2560-unit cell gives 20 * 2048 / 2560 = 16 pixels.
            Ppem = std::max(1, MulDiv(Font.Log.lfHeight, F->Face->units_per_EM, Cell));
        }
        // Caps the pixel size at 2000, whatever the asked height.
        F->Ppem = std::min(Ppem, 2000);
        if (F->Face) {
            FT_Set_Pixel_Sizes(F->Face, 0, static_cast<FT_UInt>(F->Ppem));
            const auto& M = F->Face->size->metrics;
            // The 26.6 metrics are rounded up to whole pixels, and the negative descender is
            // negated first.
            F->Ascent = static_cast<int>((M.ascender + 63) >> 6);
            F->Descent = static_cast<int>((-M.descender + 63) >> 6);
            F->MaxChar = static_cast<int>((M.max_advance + 63) >> 6);
            // Runs under FtLock, which Glyph's cache needs.
            F->AveChar = F->Glyph('x').Advance;
        } else {
            // Without a face the metrics are derived from the pixel size: 12 gives ascent 12,
            // descent 3 and widths 6.
            F->Ascent = F->Ppem;
            F->Descent = F->Ppem / 4;
            F->AveChar = F->MaxChar = F->Ppem / 2;
        }
        Slot = F;
    }
    Font.Face = Slot;
}

}  // namespace GdiDetail

namespace {

// The characters of a string: UTF-8 sequences where the bytes form one, otherwise each byte
// as its Latin-1 character, so that both single-byte texts and UTF-8 literals show.
std::vector<uint32_t> Decode(const char* S, int Count) {
    // C0, C1 and F5 or above stay single bytes. A 2-byte lead keeps 5 bits and a 3-byte lead 4, so
    // C3 A9 decodes to U+00E9, while a lone E9 followed by a plain byte stays 0xE9. A sequence cut
    // off by Count is taken byte by byte.
    std::vector<uint32_t> Out;
    const auto* P = reinterpret_cast<const unsigned char*>(S);
    int i = 0;
    while (i < Count) {
        const unsigned char C = P[i];
        int Len = C >= 0xF0 && C < 0xF5 ? 4 : C >= 0xE0 ? 3 : C >= 0xC2 && C < 0xE0 ? 2 : 1;
        if (C >= 0xF5) Len = 1;
        uint32_t Code = C;
        if (Len > 1 && i + Len <= Count) {
            Code = C & (0xFF >> (Len + 1));
            bool Ok = true;
            for (int k = 1; k < Len; ++k) {
                if ((P[i + k] & 0xC0) != 0x80) Ok = false;
                Code = (Code << 6) | (P[i + k] & 0x3F);
            }
            if (Ok) {
                Out.push_back(Code);
                i += Len;
                continue;
            }
        }
        Out.push_back(C);
        ++i;
    }
    return Out;
}

// A DC with no font selected gets the default font before its face is resolved.
TFontFace& FaceOf(TDC& DC) {
    if (!DC.S.Font) DC.S.Font = DefaultFont();
    ResolveFace(*DC.S.Font);
    return *DC.S.Font->Face;
}

int Advance(TFontFace& F, uint32_t Code) {
    return F.Glyph(Code).Advance;
}

// Holds FtLock because Advance may add glyphs to the shared cache.
int Width(TFontFace& F, const std::vector<uint32_t>& Text) {
    std::lock_guard<std::mutex> G(FtLock());
    int W = 0;
    for (uint32_t C : Text) W += Advance(F, C);
    return W;
}

// Mixes the three low 8-bit channels by A/255 with rounding, and the top byte comes out 0. D 0, T
// 255, A 128 gives (255 * 128 + 127) / 255 = 128.
uint32_t Blend(uint32_t D, uint32_t T, unsigned A) {
    if (A == 255) return T;
    uint32_t R = 0;
    for (int Shift = 0; Shift <= 16; Shift += 8) {
        const unsigned d = (D >> Shift) & 0xFF, t = (T >> Shift) & 0xFF;
        R |= ((d * (255 - A) + t * A + 127) / 255) << Shift;
    }
    return R;
}

// Fills R inside each clip rectangle; right and bottom edges are exclusive.
void FillSurfaceRect(TDC& DC, const std::vector<RECT>& Clips, RECT R, uint32_t Pixel) {
    for (const RECT& C : Clips) {
        const RECT I = Intersection(R, C);
        for (int y = I.top; y < I.bottom; ++y)
            std::fill(DC.Surface->Row(y) + I.left, DC.Surface->Row(y) + I.right, Pixel);
    }
}

// Draws a run of characters whose cell's top-left corner is (x, y) in surface coordinates.
// Opaque fills the cell first with the background colour. Returns the run's width.
int DrawRun(TDC& DC, int x, int y, const std::vector<uint32_t>& Text, const RECT* Clip, bool Opaque,
            const int* Dx) {
    // Sums the run's width first, so the opaque background covers the whole cell before any glyph
    // is drawn over it.
    TFontFace& F = FaceOf(DC);
    auto Clips = ClipRects(DC);
    if (Clip) Clips = IntersectAll(Clips, *Clip);
    TSurface& S = *DC.Surface;
    const int Height = F.Ascent + F.Descent;
    int W = 0;
    {
        std::lock_guard<std::mutex> G(FtLock());
        for (size_t i = 0; i < Text.size(); ++i) W += Dx ? Dx[i] : Advance(F, Text[i]);
    }
    // On a mono surface every colour goes through MonoOf.
    auto Mono = [&](uint32_t P) { return S.Mono ? MonoOf(P) : P; };
    if (Opaque)
        FillSurfaceRect(DC, Clips, RECT{x, y, x + W, y + Height}, Mono(ToPixel(DC.S.BkColor)));
    const uint32_t Ink = ToPixel(Resolve(DC.S.TextColor));
    const int Baseline = y + F.Ascent;
    int Pen = x;
    // Held for the whole glyph loop, because Gl refers into the shared glyph cache.
    std::lock_guard<std::mutex> G(FtLock());
    for (size_t i = 0; i < Text.size(); ++i) {
        const TGlyph& Gl = F.Glyph(Text[i]);
        const int gx = Pen + Gl.Left, gy = Baseline - Gl.Top;
        for (const RECT& C : Clips) {
            const RECT I = Intersection(RECT{gx, gy, gx + Gl.Width, gy + Gl.Rows}, C);
            for (int yy = I.top; yy < I.bottom; ++yy) {
                uint32_t* Row = S.Row(yy);
                const Byte* A = Gl.Alpha.data() + static_cast<size_t>(yy - gy) * Gl.Width;
                for (int xx = I.left; xx < I.right; ++xx) {
                    const unsigned a = A[xx - gx];
                    if (!a) continue;
                    // A mono surface takes the ink where coverage reaches 128 and leaves the pixel
                    // alone below that; a colour surface blends it.
                    Row[xx] = S.Mono ? (a >= 128 ? MonoOf(Ink) : Row[xx]) : Blend(Row[xx], Ink, a);
                }
            }
        }
        Pen += Dx ? Dx[i] : Gl.Advance;
    }
    const LOGFONT& L = DC.S.Font->Log;
    // Line thickness grows with size: 28 pixels give 2 and 11 give 1.
    const int Thick = std::max(1, F.Ppem / 14);
    if (L.lfUnderline)
        FillSurfaceRect(DC, Clips, RECT{x, Baseline + 1, x + W, Baseline + 1 + Thick}, Mono(Ink));
    if (L.lfStrikeOut) {
        // The strike-out line sits one third of the ascent above the baseline.
        const int sy = Baseline - F.Ascent / 3;
        FillSurfaceRect(DC, Clips, RECT{x, sy, x + W, sy + Thick}, Mono(Ink));
    }
    return W;
}

}  // namespace

// The face name is forced to end within the array, and height 0 takes the default font's -11.
HFONT CreateFontIndirect(const LOGFONT* lplf) {
    if (!lplf) return nullptr;
    auto F = std::make_shared<TFont>();
    F->Type = OBJ_FONT;
    F->Log = *lplf;
    F->Log.lfFaceName[LF_FACESIZE - 1] = 0;
    if (F->Log.lfHeight == 0) F->Log.lfHeight = DefaultFont()->Log.lfHeight;
    return static_cast<HFONT>(AddObject(F));
}

HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                 DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                 DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                 const char* pszFaceName) {
    LOGFONT L{};
    L.lfHeight = cHeight;
    L.lfWidth = cWidth;
    L.lfEscapement = cEscapement;
    L.lfOrientation = cOrientation;
    L.lfWeight = cWeight;
    L.lfItalic = static_cast<Byte>(bItalic != 0);
    L.lfUnderline = static_cast<Byte>(bUnderline != 0);
    L.lfStrikeOut = static_cast<Byte>(bStrikeOut != 0);
    L.lfCharSet = static_cast<Byte>(iCharSet);
    L.lfOutPrecision = static_cast<Byte>(iOutPrecision);
    L.lfClipPrecision = static_cast<Byte>(iClipPrecision);
    L.lfQuality = static_cast<Byte>(iQuality);
    L.lfPitchAndFamily = static_cast<Byte>(iPitchAndFamily);
    if (pszFaceName) std::strncpy(L.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&L);
}

// tmInternalLeading is the cell minus the pixel size: ascent 11 and descent 3 at 11 pixels give 3.
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* lptm) {
    auto DC = FindDC(hdc);
    if (!DC || !lptm) return FALSE;
    TFontFace& F = FaceOf(*DC);
    const LOGFONT& L = DC->S.Font->Log;
    TEXTMETRIC T{};
    T.tmAscent = F.Ascent;
    T.tmDescent = F.Descent;
    T.tmHeight = F.Ascent + F.Descent;
    T.tmInternalLeading = std::max(0, T.tmHeight - F.Ppem);
    T.tmAveCharWidth = F.AveChar;
    T.tmMaxCharWidth = F.MaxChar;
    T.tmWeight = L.lfWeight ? L.lfWeight : FW_NORMAL;
    T.tmDigitizedAspectX = T.tmDigitizedAspectY = 96;
    T.tmFirstChar = 0x20;
    T.tmLastChar = 0xFF;
    T.tmDefaultChar = '?';
    T.tmBreakChar = ' ';
    T.tmItalic = L.lfItalic;
    T.tmUnderlined = L.lfUnderline;
    T.tmStruckOut = L.lfStrikeOut;
    // As on the platform, the low bit set means a variable-pitch font.
    T.tmPitchAndFamily = static_cast<Byte>((F.Fixed ? 0 : 1) | (F.Family == "DejaVuSerif" ? FF_ROMAN
                                                                : F.Fixed ? FF_MODERN
                                                                          : FF_SWISS));
    T.tmCharSet = L.lfCharSet;
    *lptm = T;
    return TRUE;
}

// A null buffer gets the length needed, terminator included. Otherwise at most c-1 chars are
// copied and the count is returned without the terminator: "MS Sans Serif" with c 5 gives "MS S"
// and returns 4.
int GetTextFace(HDC hdc, int c, char* lpName) {
    auto DC = FindDC(hdc);
    if (!DC) return 0;
    if (!DC->S.Font) DC->S.Font = DefaultFont();
    const String Name = DC->S.Font->Log.lfFaceName;
    if (!lpName) return static_cast<int>(Name.size()) + 1;
    if (c <= 0) return 0;
    const size_t N = std::min(Name.size(), static_cast<size_t>(c - 1));
    std::memcpy(lpName, Name.data(), N);
    lpName[N] = 0;
    return static_cast<int>(N);
}

BOOL GetTextExtentPoint32(HDC hdc, const char* lpString, int c, SIZE* psizl) {
    auto DC = FindDC(hdc);
    if (!DC || !psizl || c < 0 || (c > 0 && !lpString)) return FALSE;
    TFontFace& F = FaceOf(*DC);
    psizl->cx = Width(F, Decode(lpString, c));
    // The height is the cell height whatever the text, and an empty string measures 0 wide.
    psizl->cy = F.Ascent + F.Descent;
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, const char* lpString,
                UINT c, const int* lpDx) {
    auto DC = FindDC(hdc);
    if (!DC || !DC->Surface || (c > 0 && !lpString)) return FALSE;
    TFontFace& F = FaceOf(*DC);
    const auto Text = Decode(lpString, static_cast<int>(c));
    // With explicit advances the text is counted in bytes; keep them only when they match.
    const int* Dx = lpDx && Text.size() == c ? lpDx : nullptr;
    RECT Clip{};
    // The rectangle is moved into surface coordinates by the DC's DX/DY offsets.
    if (lprect)
        Clip = RECT{lprect->left + DC->DX(), lprect->top + DC->DY(), lprect->right + DC->DX(),
                    lprect->bottom + DC->DY()};
    if (lprect && (options & ETO_OPAQUE)) {
        auto Clips = ClipRects(*DC);
        FillSurfaceRect(
            *DC, Clips, Clip,
            DC->Surface->Mono ? MonoOf(ToPixel(DC->S.BkColor)) : ToPixel(DC->S.BkColor));
    }
    int W = 0;
    if (!Dx)
        W = Width(F, Text);
    else
        for (size_t i = 0; i < Text.size(); ++i) W += Dx[i];
    const UINT Align = DC->S.TextAlign;
    POINT P{x, y};
    if (Align & TA_UPDATECP) P = DC->S.Pos;
    int sx = P.x + DC->DX(), sy = P.y + DC->DY();
    // TA_CENTER's bits include TA_RIGHT's, so centring needs the full comparison before the
    // right-alignment test; TA_BASELINE and TA_BOTTOM below work the same way.
    if ((Align & TA_CENTER) == TA_CENTER)
        sx -= W / 2;
    else if (Align & TA_RIGHT)
        sx -= W;
    if ((Align & TA_BASELINE) == TA_BASELINE)
        sy -= F.Ascent;
    else if (Align & TA_BOTTOM)
        sy -= F.Ascent + F.Descent;
    // When ETO_OPAQUE already filled the rectangle, the run is not filled a second time.
    const bool Opaque = DC->S.BkMode == OPAQUE && !(lprect && (options & ETO_OPAQUE));
    DrawRun(*DC, sx, sy, Text, lprect && (options & ETO_CLIPPED) ? &Clip : nullptr, Opaque, Dx);
    if (Align & TA_UPDATECP)
        DC->S.Pos.x = P.x + ((Align & TA_RIGHT) && !((Align & TA_CENTER) == TA_CENTER) ? -W : W);
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, const char* lpString, int c) {
    if (c < 0) return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

// --- DrawText -----------------------------------------------------------------------------------

namespace {

struct TLine {
    std::vector<uint32_t> Text;
    int Underline = -1;  // index of the character marked by the prefix, or -1
    int Width = 0;
};

// Takes out the prefix characters: "&x" marks x, "&&" is one "&".
TLine StripPrefix(const std::vector<uint32_t>& In, UINT Format) {
    TLine L;
    for (size_t i = 0; i < In.size(); ++i) {
        if (!(Format & DT_NOPREFIX) && In[i] == '&') {
            if (i + 1 < In.size() && In[i + 1] == '&') {
                L.Text.push_back('&');
                ++i;
                continue;
            }
            if (i + 1 < In.size() && !(Format & DT_HIDEPREFIX))
                L.Underline = static_cast<int>(L.Text.size());
            continue;
        }
        L.Text.push_back(In[i]);
    }
    return L;
}

// Tab stops fall at multiples of TabWidth: with 48, a tab at 50 goes to 96. Without expanded tabs
// a tab is as wide as a space. Stores the result in L.Width, which DrawText reads.
int LineWidth(TFontFace& F, TLine& L, int TabWidth) {
    std::lock_guard<std::mutex> G(FtLock());
    int W = 0;
    for (uint32_t C : L.Text)
        W = C == '\t' ? (TabWidth > 0 ? (W / TabWidth + 1) * TabWidth : W + Advance(F, ' '))
                      : W + Advance(F, C);
    L.Width = W;
    return W;
}

// Splits a line at spaces so that each piece fits Limit; a word longer than Limit keeps a
// line of its own (it is clipped, not broken).
std::vector<TLine> Wrap(TFontFace& F, const TLine& Line, int Limit, int TabWidth) {
    // Words are runs between spaces. A word's trailing spaces are added after the fit test, so
    // they never push it to the next line, and Flush trims them.
    std::vector<TLine> Out;
    TLine Cur;
    size_t i = 0;
    const auto& T = Line.Text;
    auto Flush = [&] {
        while (!Cur.Text.empty() && Cur.Text.back() == ' ') Cur.Text.pop_back();
        Out.push_back(Cur);
        Cur = TLine{};
    };
    while (i < T.size()) {
        size_t j = i;
        while (j < T.size() && T[j] != ' ') ++j;  // the word [i, j)
        size_t k = j;
        while (k < T.size() && T[k] == ' ') ++k;  // its trailing spaces [j, k)
        TLine Try = Cur;
        Try.Text.insert(Try.Text.end(), T.begin() + static_cast<long>(i),
                        T.begin() + static_cast<long>(j));
        // An empty line always takes the word, so a word wider than Limit stays whole on its own
        // line.
        if (!Cur.Text.empty() && LineWidth(F, Try, TabWidth) > Limit) {
            Flush();
            Cur.Text.assign(T.begin() + static_cast<long>(i), T.begin() + static_cast<long>(j));
        } else {
            Cur = Try;
        }
        // Moves the mark into Cur: after "Save " (5 chars), the word at i 10, j 12 with the mark
        // at 10 gives 5 + 2 - 12 + 10 = 5.
        if (Line.Underline >= static_cast<int>(i) && Line.Underline < static_cast<int>(k))
            Cur.Underline =
                static_cast<int>(Cur.Text.size()) - static_cast<int>(j) + Line.Underline;
        Cur.Text.insert(Cur.Text.end(), T.begin() + static_cast<long>(j),
                        T.begin() + static_cast<long>(k));
        i = k;
    }
    Flush();
    return Out;
}

// Shortens a line that is wider than Limit: the end gives way to "..." (end and word
// ellipsis), or the middle of a path does, keeping its last part (path ellipsis).
void Ellipsis(TFontFace& F, TLine& L, int Limit, UINT Format, int TabWidth) {
    if (LineWidth(F, L, TabWidth) <= Limit) return;
    const std::vector<uint32_t> Dots{'.', '.', '.'};
    std::vector<uint32_t> Tail;
    std::vector<uint32_t> Head = L.Text;
    if (Format & DT_PATH_ELLIPSIS) {
        auto It = std::find_if(Head.rbegin(), Head.rend(),
                               [](uint32_t C) { return C == '\\' || C == '/'; });
        if (It != Head.rend()) {
            const size_t Cut = static_cast<size_t>(Head.rend() - It) - 1;
            Tail.assign(Head.begin() + static_cast<long>(Cut), Head.end());
            Head.resize(Cut);
        }
    }
    while (true) {
        TLine Try;
        Try.Text = Head;
        Try.Text.insert(Try.Text.end(), Dots.begin(), Dots.end());
        Try.Text.insert(Try.Text.end(), Tail.begin(), Tail.end());
        if (Head.empty() || LineWidth(F, Try, TabWidth) <= Limit) {
            // A mark at or beyond the cut is dropped.
            if (L.Underline >= static_cast<int>(Head.size())) L.Underline = -1;
            L.Text = Try.Text;
            L.Width = Try.Width;
            return;
        }
        Head.pop_back();
    }
}

}  // namespace

int DrawText(HDC hdc, const char* lpchText, int cchText, RECT* lprc, UINT format) {
    auto DC = FindDC(hdc);
    if (!DC || !lprc || (!lpchText && cchText != 0)) return 0;
    // A negative count means the text is NUL-terminated.
    if (cchText < 0) cchText = lpchText ? static_cast<int>(std::strlen(lpchText)) : 0;
    TFontFace& F = FaceOf(*DC);
    const int LineH = F.Ascent + F.Descent;
    // Tab stops are every 8 average character widths, and only with DT_EXPANDTABS.
    const int TabWidth = (format & DT_EXPANDTABS) ? 8 * F.AveChar : 0;
    const int Limit = lprc->right - lprc->left;
    const auto All = Decode(lpchText, cchText);

    // Lines: split at line breaks unless single-line, then wrapped and shortened.
    std::vector<TLine> Lines;
    // Starts with one line, so empty text still makes one line of height LineH. "\r\n" breaks
    // once, and "\n\n" leaves an empty line between.
    std::vector<std::vector<uint32_t>> Raw(1);
    for (size_t i = 0; i < All.size(); ++i) {
        const uint32_t C = All[i];
        if (C == '\r' || C == '\n') {
            // Single-line text drops the breaks outright, with no space put in their place.
            if (format & DT_SINGLELINE) continue;
            if (C == '\r' && i + 1 < All.size() && All[i + 1] == '\n') ++i;
            Raw.emplace_back();
            continue;
        }
        Raw.back().push_back(C);
    }
    for (const auto& R : Raw) {
        TLine L = StripPrefix(R, format);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (TLine& W : Wrap(F, L, Limit, TabWidth)) {
                // Measured again because Flush keeps whatever width the trials left in the line.
                LineWidth(F, W, TabWidth);
                Lines.push_back(W);
            }
        } else {
            LineWidth(F, L, TabWidth);
            Lines.push_back(L);
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (TLine& L : Lines) Ellipsis(F, L, Limit, format, TabWidth);

    const int Total = LineH * static_cast<int>(Lines.size());
    // Only measures: the rectangle grows to the widest line and the total height, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        int W = 0;
        for (const TLine& L : Lines) W = std::max(W, L.Width);
        lprc->right = lprc->left + W;
        lprc->bottom = lprc->top + Total;
        return Total;
    }
    int y = lprc->top;
    if (format & DT_SINGLELINE) {
        // Vertical placement applies only to single-line text.
        if (format & DT_VCENTER)
            y = lprc->top + (lprc->bottom - lprc->top - LineH) / 2;
        else if (format & DT_BOTTOM)
            y = lprc->bottom - LineH;
    }
    const int Start = y;
    RECT Clip{lprc->left + DC->DX(), lprc->top + DC->DY(), lprc->right + DC->DX(),
              lprc->bottom + DC->DY()};
    for (const TLine& L : Lines) {
        // A line wider than the rectangle gets a negative centring offset and starts left of it.
        int x = lprc->left;
        if (format & DT_CENTER)
            x = lprc->left + (Limit - L.Width) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - L.Width;
        const int sx = x + DC->DX(), sy = y + DC->DY();
        // Tabs become spaces of the right width: draw piece by piece.
        std::vector<uint32_t> Piece;
        int Px = sx;
        auto Emit = [&] {
            if (!Piece.empty())
                Px += DrawRun(*DC, Px, sy, Piece, (format & DT_NOCLIP) ? nullptr : &Clip,
                              DC->S.BkMode == OPAQUE, nullptr);
            Piece.clear();
        };
        for (uint32_t C : L.Text) {
            if (C != '\t') {
                Piece.push_back(C);
                continue;
            }
            Emit();
            const int Pos = Px - sx;
            // Tab stops are measured from the line's start sx, not from the surface.
            Px = sx + (TabWidth > 0 ? (Pos / TabWidth + 1) * TabWidth
                                    : Pos + Width(F, std::vector<uint32_t>{' '}));
        }
        Emit();
        if (L.Underline >= 0 && L.Underline < static_cast<int>(L.Text.size())) {
            const std::vector<uint32_t> Before(L.Text.begin(), L.Text.begin() + L.Underline);
            const int ux = sx + Width(F, Before);
            const int uw =
                Width(F, std::vector<uint32_t>{L.Text[static_cast<size_t>(L.Underline)]});
            auto Clips = ClipRects(*DC);
            if (!(format & DT_NOCLIP)) Clips = IntersectAll(Clips, Clip);
            const uint32_t Ink = ToPixel(DC->S.TextColor);
            // The mark is a one-pixel line just under the baseline, as wide as the marked
            // character's advance.
            FillSurfaceRect(*DC, Clips, RECT{ux, sy + F.Ascent + 1, ux + uw, sy + F.Ascent + 2},
                            DC->Surface->Mono ? MonoOf(Ink) : Ink);
        }
        y += LineH;
    }
    // Adds the vertical offset to the text height: one 14-pixel line centred in a 40-pixel
    // rectangle returns 13 + 14 = 27.
    return Start - lprc->top + Total;
}
