// A TrueType font embedded in a form file and installed for the running program, which then
// draws text in it; and the wave holder's sounds as the sound device recorded them.
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/classes/formfile.h"
#include "platform/classes/registry.h"
#include "platform/rtl/files.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/screen.h"
#include "platform/win32/sound.h"
#include "system/zyntfontholder.h"
#include "system/zyntwaveholder.h"
#include "tests/helpers/testfont.h"
#include "tools/showcase/showcase.h"

namespace {

// Registry key where font display names map to font files. Below it is written and deleted under
// HKEY_LOCAL_MACHINE.
const char* const FontsKey = "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// Adds the picture name to the report and returns its full path in OutDir.
String Picture(TSceneReport& R, const String& OutDir, const String& Name) {
    R.Pictures.push_back(Name);
    return IncludeTrailingPathDelimiter(OutDir) + Name;
}

// Lines of text on a white sheet, each in its own face.
struct TLine {
    // Face names the font to draw with. "Unknown Face" below shows whatever fallback is used.
    String Face;
    // Size is a pixel height, passed negated to SetHeight.
    int Size;
    String Text;
};
// The sheet is 12 + 34 pixels per line tall, with line I's top at 8 + 34 * I. Three lines give 114
// pixels, with tops at 8, 42 and 76.
bool SaveLines(const std::vector<TLine>& Lines, int Width, const String& File) {
    TBitmap B;
    B.SetSize(Width, 12 + static_cast<int>(Lines.size()) * 34);
    TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, B.GetWidth(), B.GetHeight()));
    for (size_t I = 0; I < Lines.size(); ++I) {
        C->GetFont()->SetName(Lines[I].Face);
        C->GetFont()->SetHeight(-Lines[I].Size);
        C->TextOut(10, 8 + static_cast<int>(I) * 34, Lines[I].Text);
    }
    return ZynSaveBitmapPNG(B.GetHandle(), File);
}

TSceneRegistration FontScene{
    "Font holder: text drawn in an embedded font",
    "In the designer the holder takes \"ZynTst Serif\" from the system and keeps the font file in "
    "the form file; on a machine without that font, loading the form installs it, text drawn in "
    "that face uses its glyphs, and freeing the holder takes the font and its files away again.",
    "docs/holders.md", [](TSceneReport& R, const String& OutDir) {
        // The test font is written to disk and listed in the registry so that the designer-side
        // holder can take "ZynTst Serif" from the system.
        const String FontFile = IncludeTrailingPathDelimiter(OutDir) + "ZynTstSerif.ttf";
        std::ofstream(FontFile, std::ios::binary) << RenamedSerifFont();
        TRegIniFile Reg("");
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        Reg.WriteString(FontsKey, "ZynTst Serif (TrueType)", FontFile);
        String Form;
        {
            // This scope frees the designer holder before the font is removed. Only its text,
            // Form, carries on.
            TZYNFontHolder Designer(nullptr);
            Designer.SetName("Fonts1");
            Designer.SetDesigning(true);
            TZYNStoredFont* F = Designer.GetFonts()->Add();
            F->SetFont("ZynTst Serif");
            F->SetAutoInstall(true);
            Form = ComponentToText(&Designer);
        }
        // The program's machine: the font is neither listed nor on disk.
        Reg.DeleteKey(FontsKey, "ZynTst Serif (TrueType)");
        DeleteFile(FontFile);
        // The embedded font data is long, so the report keeps only 80 characters past "StoredFont
        // = {". If the marker is absent, npos + 80 wraps to 79 and the first 79 characters are
        // shown.
        const size_t Cut = Form.find("StoredFont = {");
        R.Text += "form file (font data cut short):\n" + Form.substr(0, Cut + 80) + " ...\n\n";
        const String Sample = "Sphinx of black quartz, judge my vow";
        // The probe word is drawn while the face is absent. The result is the baseline that the
        // later two checks compare against.
        const auto Before = TextPixels("ZynTst Serif", "Hamburgefonts");

        // Reading the text builds a holder whose stored font has AutoInstall set. The checks then
        // expect it to be installed.
        std::unique_ptr<TComponent> Loaded(TextToComponent(Form));
        auto* H = dynamic_cast<TZYNFontHolder*>(Loaded.get());
        TZYNStoredFont* F = H->GetFonts()->GetZYNStoredFont(0);
        const String Installed = F->GetInstalledFontFile();
        R.Text += "installed from the form file as " + Installed + "\n";
        R.Check(F->GetInstalled(), "loading the form installed the font");
        R.Check(H->GetTTFFonts()->IndexOf("ZynTst Serif") >= 0, "the system lists the font now");
        R.Check(TextPixels("ZynTst Serif", "Hamburgefonts") != Before,
                "text in that face is drawn differently than before");
        // The embedded face, an unknown face and a known monospace face are drawn one above the
        // other, so the difference is visible.
        R.Check(SaveLines({{"ZynTst Serif", 24, "ZynTst Serif: " + Sample},
                           {"Unknown Face", 24, "Fallback face: " + Sample},
                           {"DejaVu Sans Mono", 24, "DejaVu Sans Mono: " + Sample}},
                          820, Picture(R, OutDir, "embedded-font.png")),
                "the text written as a picture");
        // Freeing the holder is expected to delete the installed file and its directory and to
        // restore the baseline rendering.
        Loaded.reset();
        R.Check(!FileExists(Installed) && !DirectoryExists(ExtractFileDir(Installed)),
                "freeing the holder deleted the installed files");
        R.Check(TextPixels("ZynTst Serif", "Hamburgefonts") == Before, "and took the font away");
    }};

// A sine tone as a 16-bit wave file image.
TZynWave Tone(DWORD Rate, Word Channels, double Hz, double Milliseconds) {
    TZynWave W;
    W.SamplesPerSec = Rate;
    W.Channels = Channels;
    W.BitsPerSample = 16;
    // The frame count is Rate * Milliseconds / 1000, truncated. For example, 22050 Hz for 150 ms
    // gives 3307 frames. Each frame holds one 16-bit sample per channel, with amplitude 12000.
    const size_t Frames = static_cast<size_t>(Rate * Milliseconds / 1000);
    for (size_t I = 0; I < Frames; ++I) {
        const auto Sample = static_cast<int16_t>(12000 * std::sin(2 * M_PI * Hz * I / Rate));
        for (Word C = 0; C < Channels; ++C) {
            // The low byte is written first, which is the little-endian order 16-bit WAV data
            // uses.
            W.Data.push_back(static_cast<Byte>(Sample & 0xFF));
            W.Data.push_back(static_cast<Byte>((Sample >> 8) & 0xFF));
        }
    }
    return W;
}

TSceneRegistration WaveScene{
    "Wave holder: what the sound device played",
    "An embedded chime played synchronously, then a wave file looped until StopSounds; the "
    "device's record lists each sound with its flags, format and the frames that reached the WAV "
    "sink.",
    "docs/holders.md", [](TSceneReport& R, const String& OutDir) {
        const String Chime = IncludeTrailingPathDelimiter(OutDir) + "chime.wav";
        const String Hum = IncludeTrailingPathDelimiter(OutDir) + "hum.wav";
        // The chime is 880 Hz mono at 22050 Hz. The hum is 220 Hz stereo at 11025 Hz: 1102 frames,
        // or 4408 bytes.
        std::ofstream(Chime, std::ios::binary) << ZynWaveFile(Tone(22050, 1, 880, 150));
        std::ofstream(Hum, std::ios::binary) << ZynWaveFile(Tone(11025, 2, 220, 100));
        String Form;
        {
            TZYNWaveHolder Designer(nullptr);
            Designer.SetName("Waves1");
            Designer.SetDesigning(true);
            // The chime is copied into the holder and played synchronously. The hum is kept as a
            // file name and looped.
            TZYNInternalWave* I = Designer.GetInternals()->Add();
            I->LoadFromFile(Chime);
            I->SetAsynchronous(false);
            TZYNExternalWave* E = Designer.GetExternals()->Add();
            E->SetWavFileName(Hum);
            E->SetLooped(true);
            Form = ComponentToText(&Designer);
        }
        // The record is cleared so that it holds only this scene's two sounds, which the size() ==
        // 2 checks need.
        ZynClearPlayedSounds();
        std::unique_ptr<TComponent> Loaded(TextToComponent(Form));
        auto* H = dynamic_cast<TZYNWaveHolder*>(Loaded.get());
        R.Check(H->PlayInternal(0), "the embedded chime played");
        R.Check(H->PlayExternal(0), "the looped file started");
        // The wait lets the 100 ms hum repeat several times before StopSounds ends it.
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        H->StopSounds();
        const auto Played = ZynPlayedSounds();
        std::vector<TLine> Lines = {
            {"DejaVu Sans Mono", 14,
             Format("%-13s %5s  %-16s  %6s  %s", {"source", "flags", "format", "frames", "end"})}};
        for (const TZynPlayedSound& S : Played) {
            const String Line = Format("%-13s %5d  %5d Hz %d ch %2d  %6d  %s",
                                       {ExtractFileName(S.Source), static_cast<Integer>(S.Flags),
                                        static_cast<Integer>(S.SamplesPerSec), static_cast<Integer>(S.Channels),
                                        static_cast<Integer>(S.BitsPerSample), static_cast<Integer>(S.FramesPlayed),
                                        S.Stopped ? String("stopped") : String("played out")});
            R.Text += Line + "   -> " + S.SinkFile + "\n";
            Lines.push_back({"DejaVu Sans Mono", 14, Line});
        }
        R.Check(Played.size() == 2 && Played[0].Flags == 6 && !Played[0].Stopped,
                "the chime played to its end, synchronously from memory (flags 6)");
        R.Check(Played.size() == 2 && Played[1].Flags == 11 && Played[1].Stopped &&
                    Played[1].FramesPlayed > 3 * Played[1].DataBytes / 4,
                "the hum repeated (flags 11) until StopSounds");
        R.Check(SaveLines(Lines, 620, Picture(R, OutDir, "sound-record.png")),
                "the record written as a picture");
    }};

}  // namespace
