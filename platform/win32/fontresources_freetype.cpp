// The installed and added fonts: the system font folder's faces, font resource files, and the
// fonts a program adds and removes.
//
// A font resource file is a small text file of our own: a first line "ZYNFOT 1" and then the
// absolute name of the TrueType file it stands for.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/fontfiles.h"
#include "platform/win32/gdi_internal.h"

namespace {

const char* const SystemFontFolder = "/usr/share/fonts/truetype/dejavu/";
const char* const ResourceMagic = "ZYNFOT 1";

std::mutex& Lock() {
    static auto* M = new std::mutex;
    return *M;
}

// Reads the faces of a TrueType file (one, or several for a collection); none when it is not
// a scalable font FreeType can open.
std::vector<TZynFontFile> ReadFaces(const String& File) {
    static FT_Library Library = [] {
        FT_Library L = nullptr;
        FT_Init_FreeType(&L);
        return L;
    }();
    std::vector<TZynFontFile> Faces;
    FT_Long Count = 1;
    for (FT_Long Index = 0; Index < Count; ++Index) {
        FT_Face Face = nullptr;
        if (!Library || FT_New_Face(Library, File.c_str(), Index, &Face) != 0) break;
        Count = Face->num_faces;
        if (FT_IS_SCALABLE(Face) && FT_IS_SFNT(Face) && Face->family_name) {
            TZynFontFile F;
            F.Family = Face->family_name;
            F.Style = Face->style_name ? Face->style_name : "Regular";
            F.FullName = F.Style == "Book" || F.Style == "Regular" ? F.Family : F.Family + " " + F.Style;
            F.File = File;
            F.Bold = Face->style_flags & FT_STYLE_FLAG_BOLD;
            F.Italic = Face->style_flags & FT_STYLE_FLAG_ITALIC;
            F.Fixed = FT_IS_FIXED_WIDTH(Face);
            Faces.push_back(F);
        }
        FT_Done_Face(Face);
    }
    return Faces;
}

struct TAdded {
    int Count = 0;
    std::vector<TZynFontFile> Faces;
};

// Added fonts by the absolute name they were added under.
std::map<String, TAdded>& Added() {
    static auto* M = new std::map<String, TAdded>;
    return *M;
}

// The TrueType file a name stands for: itself, or the file a font resource file names.
String FontFileOf(const String& Name) {
    std::ifstream In(Name, std::ios::binary);
    String First, Second;
    if (!std::getline(In, First)) return String();
    if (First != ResourceMagic) return Name;
    std::getline(In, Second);
    return Second;
}

// The face that stands for its family: the one named by the family name alone ("Book",
// "Regular"), not a light or condensed face that is merely neither bold nor italic.
bool IsRegularFace(const TZynFontFile& F) {
    return F.FullName == F.Family;
}

int Enumerate(const std::vector<TZynFontFile>& Faces, FONTENUMPROC Proc, LPARAM lParam) {
    int Result = 0;
    for (const TZynFontFile& F : Faces) {
        ENUMLOGFONT E{};
        std::strncpy(E.elfLogFont.lfFaceName, F.Family.c_str(), LF_FACESIZE - 1);
        std::strncpy(E.elfFullName, F.FullName.c_str(), LF_FULLFACESIZE - 1);
        std::strncpy(E.elfStyle, F.Style.c_str(), LF_FACESIZE - 1);
        E.elfLogFont.lfWeight = F.Bold ? FW_BOLD : FW_NORMAL;
        E.elfLogFont.lfItalic = F.Italic;
        E.elfLogFont.lfPitchAndFamily = F.Fixed ? FIXED_PITCH : VARIABLE_PITCH;
        TEXTMETRIC T{};
        T.tmWeight = E.elfLogFont.lfWeight;
        T.tmItalic = F.Italic;
        T.tmPitchAndFamily = static_cast<Byte>(TMPF_TRUETYPE | TMPF_VECTOR | (F.Fixed ? 0 : TMPF_FIXED_PITCH));
        Result = Proc(&E, &T, TRUETYPE_FONTTYPE, lParam);
        if (!Result) break;
    }
    return Result;
}

}  // namespace

const std::vector<TZynFontFile>& ZynSystemFontFiles() {
    static const std::vector<TZynFontFile> Files = [] {
        std::vector<String> Names;
        if (DIR* D = opendir(SystemFontFolder)) {
            while (dirent* E = readdir(D))
                if (SameText(ExtractFileExt(E->d_name), ".ttf")) Names.push_back(String(SystemFontFolder) + E->d_name);
            closedir(D);
        }
        std::sort(Names.begin(), Names.end());
        std::vector<TZynFontFile> All;
        std::lock_guard<std::mutex> G(Lock());
        for (const String& N : Names)
            for (TZynFontFile& F : ReadFaces(N)) All.push_back(std::move(F));
        return All;
    }();
    return Files;
}

std::vector<TZynFontFile> ZynAddedFontFiles() {
    std::lock_guard<std::mutex> G(Lock());
    std::vector<TZynFontFile> All;
    for (const auto& [Name, A] : Added()) All.insert(All.end(), A.Faces.begin(), A.Faces.end());
    return All;
}

String GdiDetail::AddedFontFile(const LOGFONT& Log) {
    const auto Added = ZynAddedFontFiles();
    auto Named = [&](const TZynFontFile& F) {
        return SameText(F.Family, Log.lfFaceName) || SameText(F.FullName, Log.lfFaceName);
    };
    if (std::none_of(Added.begin(), Added.end(), Named)) return String();
    // An added face shares its family with the system's faces of that name (a bold face added
    // to a family the system has must not stand in for the regular one): the best fit of all.
    std::vector<TZynFontFile> Candidates = ZynSystemFontFiles();
    Candidates.insert(Candidates.end(), Added.begin(), Added.end());
    const bool Bold = Log.lfWeight >= FW_SEMIBOLD;
    const bool Italic = Log.lfItalic != 0;
    String Best;
    int BestScore = -1;
    for (const TZynFontFile& F : Candidates) {
        if (!Named(F)) continue;
        // A face asked for by its own full name ("DejaVu Sans Condensed") comes first.
        const bool Exact = !IsRegularFace(F) && SameText(F.FullName, Log.lfFaceName);
        const int Score = Exact * 8 + (F.Bold == Bold) * 4 + (F.Italic == Italic) * 2 + IsRegularFace(F);
        if (Score > BestScore) {
            BestScore = Score;
            Best = F.File;
        }
    }
    return Best;
}

int EnumFontFamilies(HDC, const char* lpszFamily, FONTENUMPROC lpProc, LPARAM lParam) {
    if (!lpProc) return 0;
    std::vector<TZynFontFile> All = ZynSystemFontFiles();
    const auto More = ZynAddedFontFiles();
    All.insert(All.end(), More.begin(), More.end());
    std::vector<TZynFontFile> Chosen;
    if (lpszFamily && *lpszFamily) {
        for (const TZynFontFile& F : All)
            if (SameText(F.Family, lpszFamily)) Chosen.push_back(F);
    } else {
        // One face per family: its regular face when it has one, else the first.
        for (const TZynFontFile& F : All) {
            auto Same = std::find_if(Chosen.begin(), Chosen.end(),
                                     [&](const TZynFontFile& C) { return SameText(C.Family, F.Family); });
            if (Same == Chosen.end())
                Chosen.push_back(F);
            else if (!IsRegularFace(*Same) && IsRegularFace(F))
                *Same = F;
        }
    }
    return Enumerate(Chosen, lpProc, lParam);
}

BOOL CreateScalableFontResource(DWORD, const char* lpszFontRes, const char* lpszFontFile,
                                const char* lpszCurrentPath) {
    if (!lpszFontRes || !lpszFontFile || FileExists(lpszFontRes)) return FALSE;
    String File = lpszFontFile;
    if (lpszCurrentPath && *lpszCurrentPath) File = IncludeTrailingPathDelimiter(lpszCurrentPath) + File;
    File = ExpandFileName(File);
    {
        std::lock_guard<std::mutex> G(Lock());
        if (ReadFaces(File).empty()) return FALSE;
    }
    std::ofstream Out(lpszFontRes, std::ios::binary);
    Out << ResourceMagic << "\n" << File << "\n";
    return Out.good() ? TRUE : FALSE;
}

int AddFontResource(const char* lpszFilename) {
    if (!lpszFilename || !FileExists(lpszFilename)) return 0;
    const String Name = ExpandFileName(lpszFilename);
    const String File = FontFileOf(Name);
    std::lock_guard<std::mutex> G(Lock());
    TAdded& A = Added()[Name];
    if (A.Count == 0) A.Faces = ReadFaces(File);
    if (A.Faces.empty()) {
        Added().erase(Name);
        return 0;
    }
    ++A.Count;
    return static_cast<int>(A.Faces.size());
}

BOOL RemoveFontResource(const char* lpszFilename) {
    if (!lpszFilename) return FALSE;
    const String Name = ExpandFileName(lpszFilename);
    std::lock_guard<std::mutex> G(Lock());
    auto It = Added().find(Name);
    if (It == Added().end()) return FALSE;
    if (--It->second.Count == 0) Added().erase(It);
    return TRUE;
}
