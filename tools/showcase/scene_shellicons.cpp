// The shell's system icons: every image of the small and large system lists, alone and with
// the link and share overlays, looked up through SHGetFileInfo as a shell control does.
#include "platform/rtl/files.h"
#include "platform/shell/shellfolder.h"
#include "platform/shell/sysimagelist.h"
#include "platform/vcl/graphics.h"
#include "platform/win32/screen.h"
#include "tools/showcase/showcase.h"

namespace {

constexpr int CellW = 120, CellH = 84;
const char* const Names[] = {"document", "folder",  "open folder", "program", "drive",
                             "trash",    "computer", "printer",    "network", "control panel"};
constexpr int Kinds = sizeof Names / sizeof *Names;
const UINT Overlays[] = {0, INDEXTOOVERLAYMASK(ZYN_OVERLAY_LINK),
                         INDEXTOOVERLAYMASK(ZYN_OVERLAY_SHARE)};

// The list a shell control takes: the answer of SHGetFileInfo for no name.
HIMAGELIST SystemList(bool Small) {
    SHFILEINFO Info{};
    return reinterpret_cast<HIMAGELIST>(SHGetFileInfo(
        "", 0, &Info, sizeof Info, SHGFI_SYSICONINDEX | SHGFI_LINKOVERLAY | (Small ? SHGFI_SMALLICON : 0)));
}

TSceneRegistration ShellIcons{
    "Shell: the system icons",
    "The small (16x16) and large (32x32) system image lists, each icon plain, with the link "
    "overlay and with the share overlay.",
    "docs/shell.md", [](TSceneReport& R, const String& OutDir) {
        HIMAGELIST Small = SystemList(true), Large = SystemList(false);
        R.Check(Small && Large && Small != Large, "both system lists are handed out");
        TBitmap Sheet;
        Sheet.SetSize(5 * CellW, 2 * CellH);
        TCanvas* C = Sheet.GetCanvas();
        C->GetBrush()->SetColor(clWindow);
        C->FillRect(Rect(0, 0, Sheet.GetWidth(), Sheet.GetHeight()));
        for (int I = 0; I < Kinds; ++I) {
            const int X = (I % 5) * CellW + 6, Y = (I / 5) * CellH + 6;
            for (int O = 0; O < 3; ++O) {
                ImageList_Draw(Small, I, C->GetHandle(), X + O * 38, Y + 8, ILD_TRANSPARENT | Overlays[O]);
                ImageList_Draw(Large, I, C->GetHandle(), X + O * 38, Y + 28, ILD_TRANSPARENT | Overlays[O]);
            }
            C->GetBrush()->SetStyle(bsClear);
            C->GetFont()->SetColor(clWindowText);
            C->TextOut(X, Y + 62, Names[I]);
            C->GetBrush()->SetStyle(bsSolid);
        }
        // The large folder's body is yellow; its link overlay whitens the lower left corner.
        const int FolderX = CellW + 6, FolderY = 6 + 28;
        R.Check(GetPixel(C->GetHandle(), FolderX + 16, FolderY + 20) == 0x40C4F0,
                "the large folder is drawn in yellow");
        R.Check(GetPixel(C->GetHandle(), FolderX + 38 + 2, FolderY + 22) == 0xFFFFFF &&
                    GetPixel(C->GetHandle(), FolderX + 2, FolderY + 22) != 0xFFFFFF,
                "the link overlay is drawn over the folder");
        R.Pictures.push_back("shell-icons.png");
        R.Check(ZynSaveBitmapPNG(Sheet.GetHandle(),
                                 IncludeTrailingPathDelimiter(OutDir) + "shell-icons.png"),
                "shell-icons.png written");
        R.Text = "Columns per kind: plain, link overlay, share overlay; small above, large below.";
    }};

}  // namespace
