// The data store keeps typed values in an INI file and in the registry store; the scene shows
// the INI file's text and the registry key as the zynreg tool exports it.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/rtl/colors.h"
#include "platform/rtl/datetime.h"
#include "platform/win32/profile.h"
#include "system/zyntstoredata.h"
#include "tools/showcase/showcase.h"

namespace {

// The whole file is read as bytes; a path that cannot be opened yields an empty string.
String FileText(const String& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// Bytes outside printable ASCII (the scrambled password) as \xNN, so that the report stays
// readable text.
String Printable(const String& S) {
    String Out;
    for (char C : S) {
        const auto B = static_cast<Byte>(C);
        // Newlines stay as they are; every other control byte and every byte of 0x80 or more is
        // escaped, so 0xC3 becomes \xC3 (0xC3 >> 4 = 12 gives 'C', 0xC3 & 15 = 3 gives '3').
        if (B >= 0x80 || (B < 0x20 && C != '\n')) {
            static const char Hex[] = "0123456789ABCDEF";
            Out += "\\x";
            Out += Hex[B >> 4];
            Out += Hex[B & 15];
        } else {
            Out += C;
        }
    }
    return Out;
}

// Runs a command and returns what it wrote to standard output.
String Output(const String& Command, int& ExitCode) {
    String Text;
    FILE* Pipe = popen(Command.c_str(), "r");
    // If the command cannot be started, the result is an empty text and an exit code of -1.
    if (!Pipe) {
        ExitCode = -1;
        return Text;
    }
    char Buffer[4096];
    size_t N;
    while ((N = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0) Text.append(Buffer, N);
    const int Status = pclose(Pipe);
    // A real exit code is reported only when the child exited normally; a child ended by a signal
    // gives -1.
    ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return Text;
}

// Moment has a time part, so ReadDate is compared with DateOf(Moment), the date alone, while
// ReadDateTime must return the full value.
const TDateTime Moment = EncodeDate(2024, 5, 17) + EncodeTime(14, 30, 5, 0);

// The same nine values are written to either medium, so CheckValues can expect identical results
// from both.
void WriteValues(TZYNStoreData& Store) {
    Store.WriteStr("Caption", "Quarterly report");
    Store.WriteInt("Left", 120);
    Store.WriteBool("Maximized", true);
    // One colour is given as a named constant and one as a raw number; the checks below expect the
    // first stored by name and the second in hex.
    Store.WriteColor("Background", clSkyBlue);
    Store.WriteColor("Highlight", 0x2060A0);
    Store.WriteDate("LastRun", Moment);
    Store.WriteDateTime("LastSaved", Moment);
    Store.WriteVariant("Ratio", Variant(0.75));
    Store.WriteCrypt("Password", "s3cret");
}

void CheckValues(TSceneReport& R, TZYNStoreData& Store, const String& Medium) {
    int Errors = 0;
    // The handler captures the local counter by reference, which is why it is removed again before
    // the function returns.
    Store.SetOnError([&](TObject*) { ++Errors; });
    R.Check(Store.ReadStr("Caption", "") == "Quarterly report", Medium + ": ReadStr");
    R.Check(Store.ReadInt("Left", 0) == 120, Medium + ": ReadInt");
    R.Check(Store.ReadBool("Maximized", false), Medium + ": ReadBool");
    R.Check(Store.ReadColor("Background", clBlack) == clSkyBlue, Medium + ": ReadColor by name");
    R.Check(Store.ReadColor("Highlight", clBlack) == 0x2060A0, Medium + ": ReadColor in hex");
    R.Check(Store.ReadDate("LastRun", 0) == DateOf(Moment), Medium + ": ReadDate");
    R.Check(Store.ReadDateTime("LastSaved", 0) == Moment, Medium + ": ReadDateTime");
    R.Check(Store.ReadVariant("Ratio", Variant()).AsString() == "0.75", Medium + ": ReadVariant");
    R.Check(Store.ReadCrypt("Password", "") == "s3cret",
            Medium + ": ReadCrypt gives the text back");
    // Reading the scrambled value as plain text must not give back the original, which shows it
    // was not stored as written.
    R.Check(Store.ReadStr("Password", "") != "s3cret", Medium + ": the stored text is scrambled");
    R.Check(Errors == 0, Medium + ": no OnError for values that are there");
    // The && evaluates left to right, so Errors is read after the ReadStr of the missing key has
    // had its chance to fire OnError.
    R.Check(Store.ReadStr("Missing", "default") == "default" && Errors == 1,
            Medium + ": a missing value gives the default and fires OnError once");
    Store.SetOnError(nullptr);
}

TSceneRegistration Scene{
    "Data store: typed values in an INI file and in the registry",
    "TZYNStoreData writes strings, numbers, colours, dates, variants and a scrambled password to "
    "an INI file and to the registry, reads them back, and shows the file and the key as zynreg "
    "exports it.",
    "docs/datastore.md",
    [](TSceneReport& R, const String&) {
        TZYNStoreData Ini(nullptr);
        // Only this store chooses the INI file; the second store below leaves the datatype as it
        // is, and its export checks expect that to write to the registry.
        Ini.GetDataStore()->SetDatatype(sIniFile);
        Ini.GetDataStore()->SetSection("Report window");
        Ini.GetDataStore()->GetInifile()->SetIniFilename("Showcase.ini");
        WriteValues(Ini);
        // The full path of the bare file name set above is looked up, so the report shows where
        // the file really is.
        const String IniPath = ZynIniFilePath("Showcase.ini");
        R.Text += "INI file " + IniPath + ":\n" + Printable(FileText(IniPath)) + "\n";
        CheckValues(R, Ini, "INI file");

        TZYNStoreData Reg(nullptr);
        Reg.GetDataStore()->SetSection("Report window");
        Reg.GetDataStore()->GetRegistry()->SetPath("Software/Showcase/Reports");
        WriteValues(Reg);
        int Exit = 0;
        // The program and the key are wrapped in single quotes for the shell, so the backslashes
        // and spaces reach zynreg literally.
        const String Export = Output(
            "'" + String(ZYNREG_EXE) + "' export 'HKEY_CURRENT_USER\\Software\\Showcase'", Exit);
        R.Text +=
            "\nzynreg export 'HKEY_CURRENT_USER\\Software\\Showcase':\n" + Printable(Export) + "\n";
        R.Check(Exit == 0, "zynreg exported the key");
        // The section becomes the last key below the path, and the path's "/" separators appear as
        // "\".
        R.Check(Export.find("[HKEY_CURRENT_USER\\Software\\Showcase\\Reports\\Report window]") !=
                    String::npos,
                "the values are in Root\\Path\\Section");
        R.Check(Export.find("\"Background\"=\"clSkyBlue\"") != String::npos,
                "colours are stored by name");
        // The values are read back only after the export, so the exported text shows them as
        // written.
        CheckValues(R, Reg, "registry");
    }};

}  // namespace
