// The machine as the detail components see it, and the system manager's wallpaper: a form of
// labels showing the system, a drive, a RAM disk, a file and a library's version record, in
// front of a tiled wallpaper painted by the desktop shell's desktop window, above its taskbar.
#include <dlfcn.h>

#include <fstream>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/desktopshell.h"
#include "platform/win32/drives.h"
#include "platform/win32/screen.h"
#include "platform/win32/sysparams.h"
#include "system/zyntdrivedetails.h"
#include "system/zyntfiledetails.h"
#include "system/zyntresourcedetails.h"
#include "system/zyntsystemdetails.h"
#include "system/zyntsystemmanager.h"
#include "system/zyntversiondetails.h"
#include "tools/showcase/showcase.h"

namespace {

// A 16 × 16 checked picture in two blues, as a BMP file.
String WritePattern(const String& Folder) {
    // A 24-bit BMP has a 54-byte header (14 file bytes, 40 info bytes), then 16 rows of 16 × 3 =
    // 48 bytes; 48 is a multiple of 4, so rows need no padding, and the file is 54 + 768 = 822
    // bytes.
    const int W = 16, H = 16, Row = W * 3;
    std::vector<unsigned char> B(54 + Row * H, 0);
    // Put32 writes V little-endian, lowest byte first, as BMP header fields are stored.
    auto Put32 = [&](size_t At, unsigned V) {
        for (int I = 0; I < 4; ++I) B[At + I] = static_cast<unsigned char>(V >> (8 * I));
    };
    B[0] = 'B';
    B[1] = 'M';
    // The file size goes at 2, the pixel offset at 10, the info size at 14, width and height at 18
    // and 22, one plane at 26 and 24 bits per pixel at 28; the fields left at zero keep the image
    // uncompressed.
    Put32(2, static_cast<unsigned>(B.size()));
    Put32(10, 54);
    Put32(14, 40);
    Put32(18, W);
    Put32(22, H);
    B[26] = 1;
    B[28] = 24;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            // Squares are 8 pixels wide: (0,0) is dark, (8,0) light and (16,0) dark again, so the
            // picture repeats every 16 pixels, which the tiling check relies on.
            const bool Dark = ((X / 8) + (Y / 8)) % 2 == 0;
            unsigned char* P = &B[54 + Y * Row + X * 3];
            P[0] = Dark ? 120 : 200;  // blue
            // P[1] is green and P[2] red, following BMP's blue-green-red order.
            P[1] = Dark ? 60 : 140;
            P[2] = Dark ? 20 : 90;
        }
    // Both calls write the same pattern.bmp in Folder, so the wallpaper and the file details refer
    // to one file.
    const String Path = IncludeTrailingPathDelimiter(Folder) + "pattern.bmp";
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(B.data()),
                                                static_cast<std::streamsize>(B.size()));
    return Path;
}

// The shared-memory folder when it is a RAM disk (it is on most systems), else the first one.
String RamDisk() {
    // An empty result leaves Ram without a drive and lets the RAM disk check pass without testing
    // it.
    String First;
    for (const TZynDrive& D : ZynDrives()) {
        if (D.Type != DRIVE_RAMDISK) continue;
        if (D.Root == "/dev/shm/") return D.Root;
        if (First.empty()) First = D.Root;
    }
    return First;
}

const TSceneRegistration Scene{
    "System, drive, file and version details on a tiled wallpaper",
    "The detail components read this machine: processors, memory, the root drive with its real "
    "sizes and serial number, a RAM disk, a file's attributes and the version record of the "
    "system library; the system manager sets a tiled wallpaper, drawn on the desktop behind the form.",
    "docs/sysman.md", [](TSceneReport& R, const String& OutDir) {
        // The desktop shell is started first so its desktop window paints the wallpaper; it is
        // stopped and the system parameters are reset at the end.
        ZynStartDesktopShell();
        TZYNSystemManager Manager(nullptr);
        Manager.GetWallPaper()->SetBmpFilename(WritePattern(OutDir));
        Manager.GetWallPaper()->SetTiled(true);
        R.Check(Manager.SetWallPaper(), "the system manager set the wallpaper");

        TZYNSystemDetails System(nullptr);
        TZYNResourceDetails Memory(nullptr);
        TZYNDriveDetails Root(nullptr);
        TZYNDriveDetails Ram(nullptr);
        const String RamRoot = RamDisk();
        if (!RamRoot.empty()) Ram.SetDrive(RamRoot);
        TZYNFileDetails File(nullptr);
        File.SetAboutFile(WritePattern(OutDir));
        // dladdr fills Info with the path of the shared object containing ZynSystemPackageLinked;
        // if none is found, dli_fname stays null and the version details get an empty name.
        Dl_info Info{};
        dladdr(reinterpret_cast<void*>(&ZynSystemPackageLinked), &Info);
        TZYNVersionDetails Version(nullptr);
        Version.SetAboutFile(Info.dli_fname ? Info.dli_fname : "");

        const std::vector<String> Lines = {
            "System: " + System.GetOperatingSystem() + " " + System.GetVersionNumber() + " build " +
                System.GetBuildNumber() + ", " + IntToStr(System.GetNoOfProcessors()) + " processors (" +
                System.GetProcessorID() + " " + System.GetProcessorLevel() + ")",
            "Computer " + System.GetComputerName() + ", user " + System.GetUserName() + ", owner " +
                System.GetRegisteredOwner() + ", " + System.GetLanguage(),
            "Memory: " + IntToStr(Memory.GetTotalPhysical()) + " KB, " + IntToStr(Memory.GetMemoryLoad()) + "% in use",
            "Drive /: " + Root.GetSystemName() + ", serial " + Root.GetSerialNumber() + ", " + Root.GetTotalBytes() +
                " bytes, " + Root.GetFreeBytes() + " free",
            "RAM disk " + RamRoot + ": " + Ram.GetSystemName() + ", " + Ram.GetTotalBytes() + " bytes",
            "File " + File.GetNameandExt() + ": " + IntToStr(File.GetFileSize()) + " bytes, " + File.GetAttribShort() +
                ", written " + FormatDateTime("yyyy-mm-dd hh:nn", File.GetLastWriteTime()),
            "Library " + ExtractFileName(Version.GetAboutFile()) + ": " + Version.GetFileDescription() + " " +
                Version.GetFileVersion(),
        };
        TForm Form(nullptr);
        Form.SetCaption("Details of this machine");
        // The form is 60 pixels tall plus 22 per line, matching the labels' 22-pixel steps: seven
        // lines give 214.
        Form.SetBounds(40, 40, 700, 60 + 22 * static_cast<Integer>(Lines.size()));
        for (size_t I = 0; I < Lines.size(); ++I) {
            auto* L = new TLabel(&Form);
            L->SetCaption(Lines[I]);
            L->SetBounds(12, 12 + 22 * static_cast<Integer>(I), 670, 18);
            L->SetParent(&Form);
            R.Text += Lines[I] + "\n";
        }
        Form.Show();
        ZynRepaintScreen();
        Application->ProcessMessages();

        R.Check(Root.GetDriveType() == dFixed, "the root drive is a fixed disk");
        R.Check(RamRoot.empty() || Ram.GetDriveType() == dRamDisk, "the tmpfs mount is a RAM disk");
        R.Check(Version.GetFileDescription() == "zyn system components", "the system library carries its version record");
        // At (1000,700), outside the form's 40..740 by 40..254, pixels 16 apart must match and
        // pixels 8 apart must differ, as a 16-pixel tile of 8-pixel squares would.
        R.Check(ZynScreenPixel(1000, 700) == ZynScreenPixel(1000 - 16, 700 - 16) &&
                    ZynScreenPixel(1000, 700) != ZynScreenPixel(1000 - 8, 700),
                "the desktop shows the pattern, tiled");
        R.Pictures.push_back("sysman.png");
        R.Check(ZynSaveScreenPNG(IncludeTrailingPathDelimiter(OutDir) + "sysman.png"),
                "the screen is saved as sysman.png");
        ZynStopDesktopShell();
        ZynResetSystemParameters();
    }};

}  // namespace
