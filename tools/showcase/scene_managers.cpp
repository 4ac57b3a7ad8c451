// A form with the form manager: two caption buttons in its title bar, a gradient background,
// and a second form docked into a panel of it; the hot spots and the mouse fence on it.
#include <memory>

#include "platform/rtl/files.h"
#include "platform/vcl/application.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/dropfiles.h"
#include "platform/win32/screen.h"
#include "system/zynthotspotmanager.h"
#include "system/zyntformmanager.h"
#include "system/zyntmousecontroller.h"
#include "tools/showcase/showcase.h"

namespace {

const TSceneRegistration Scene{
    "Form manager, docking, hot spots and the mouse fence",
    "Caption buttons drawn in a form's title bar and clicked with the mouse, a gradient "
    "background, a second form docked into a panel, a hot spot and a fenced mouse.",
    "docs/managers.md", [](TSceneReport& R, const String& OutDir) {
        // Main is held by the unique_ptr; the manager, panel and hot-spot manager below take Main
        // as their owner and are not deleted in this scene.
        auto Main = std::make_unique<TForm>(nullptr);
        Main->SetName("Managed");
        Main->SetCaption("Managed form");
        Main->SetBounds(60, 60, 560, 380);
        // The manager is tied to Main through its owner argument; it paints a navy-to-aqua
        // gradient and holds two caption buttons, Help and Pin, added in that order.
        auto* Manager = new TZYNFormManager(Main.get());
        Manager->GetBackground()->SetBackgroundStyle(bGradient);
        Manager->GetBackground()->GetGradient()->SetBeginColor(clNavy);
        Manager->GetBackground()->GetGradient()->SetEndColor(clAqua);
        TZYNCButton* Help = Manager->GetButtons()->Add();
        TZYNCButton* Pin = Manager->GetButtons()->Add();
        // Dock sits at 20,20 and is 260 by 180 in Main's client area; it receives the second form
        // and later holds the mouse fence.
        auto* Dock = new TPanel(Main.get());
        Dock->SetBounds(20, 20, 260, 180);
        Dock->SetParent(Main.get());
        auto* Spots = new TZYNHotSpotManager(Main.get());
        TZYNHotSpot* Spot = Spots->GetHotSpots()->Add();
        // The hot spot covers 300..500 across and 40..200 down, so the later move to client point
        // (400,100) lands inside it.
        Spot->SetSpotLeft(300);
        Spot->SetSpotTop(40);
        Spot->SetSpotRight(500);
        Spot->SetSpotBottom(200);
        Main->Show();
        Help->SetCaption("?");
        Pin->SetCaption("Pin");
        Pin->SetColor(clYellow);
        int Clicks = 0;
        Pin->SetOnClick([&](TObject*) { ++Clicks; });
        String Entered;
        Spot->SetOnEnter([&](TObject*, TZYNHotSpot*) { Entered = "entered"; });

        TForm Tool(nullptr);
        Tool.SetCaption("Docked");
        Tool.SetColor(clInfoBk);
        Tool.SetBounds(0, 0, 200, 120);
        auto* Note = new TLabel(&Tool);
        Note->SetCaption("A form docked into the panel");
        Note->SetBounds(12, 12, 200, 16);
        Note->SetTransparent(true);
        Note->SetParent(&Tool);
        auto* Docker = new TZYNFormManager(&Tool);
        // Parent alignment is set on Docker before it is parented into Dock; the first check then
        // expects Tool's width to equal Dock's client width.
        Docker->SetParentAlign(alClient);
        Tool.Show();
        Docker->SetParent(Dock);
        Application->ProcessMessages();
        R.Check(Tool.GetParent() == Dock && Tool.GetWidth() == Dock->GetClientWidth(),
                "the second form sits in the panel, filling it");
        R.Check(IsWindowVisible(Tool.GetHandle()) && ::GetParent(Tool.GetHandle()) == Dock->GetHandle(),
                "the docked form's window shows as a child of the panel");

        // GetArea is in window coordinates, so the centre of Pin's area is offset by Main's screen
        // rectangle: an area 500..524 across with W.left 60 clicks at screen x 60 + 512 = 572.
        RECT W;
        GetWindowRect(Main->GetHandle(), &W);
        const TRect A = Pin->GetArea();
        ZynMouseClick(POINT{W.left + (A.left + A.right) / 2, W.top + (A.top + A.bottom) / 2});
        Application->ProcessMessages();
        R.Check(Clicks == 1, "a click on the caption button \"Pin\" fires its OnClick once");
        ZynMouseMoveTo(Main->ClientToScreen(POINT{400, 100}));
        Application->ProcessMessages();
        R.Check(Entered == "entered", "moving into the hot spot fires its OnEnter");
        std::vector<String> Dropped;
        // Files are accepted only after wsexAcceptFiles is added to the manager's properties; the
        // handler appends each name, so the check compares the order as well as the names.
        Manager->SetProperties(Manager->GetProperties() + TZYNFormPropertySet{wsexAcceptFiles});
        Manager->SetOnEachDroppedFile([&](TObject*, const String& F) { Dropped.push_back(F); });
        const std::vector<String> Files{"/home/user/Notes on Q3.txt", "/tmp/Report.PDF"};
        ZynDropFiles(Main->ClientToScreen(POINT{400, 300}), Files);
        Application->ProcessMessages();
        R.Check(Dropped == Files, "two files dropped on the form arrive exactly, in order");
        auto* Fence = new TZYNMouseController(Main.get());
        // With the fence on Dock, a move to screen point (5,5), which lies outside the panel, must
        // leave the cursor at the panel's client origin.
        Fence->FenceAtControl(Dock);
        ZynMouseMoveTo(POINT{5, 5});
        POINT Cursor{};
        GetCursorPos(&Cursor);
        const POINT Origin = Dock->GetClientOrigin();
        R.Check(Cursor.x == Origin.x && Cursor.y == Origin.y,
                "the fenced mouse stays on the docked panel's corner");
        // WM_CANCELMODE is sent straight to Main's window; afterwards the same move must reach
        // (5,5) unchanged.
        SendMessage(Main->GetHandle(), WM_CANCELMODE, 0, 0);
        ZynMouseMoveTo(POINT{5, 5});
        GetCursorPos(&Cursor);
        R.Check(Cursor.x == 5 && Cursor.y == 5, "WM_CANCELMODE lifts the fence");

        ZynRepaintScreen();
        Application->ProcessMessages();
        R.Pictures.push_back("managers.png");
        R.Check(ZynSaveWindowPNG(Main->GetHandle(), IncludeTrailingPathDelimiter(OutDir) + "managers.png"),
                "the managed form is saved as managers.png");
        // A was read before the click, while Help's area is read now; both give left and right
        // edges in window coordinates.
        R.Text = "Caption buttons: \"?\" at " + std::to_string(Help->GetArea().left) + ".." +
                 std::to_string(Help->GetArea().right) + ", \"Pin\" at " +
                 std::to_string(A.left) + ".." + std::to_string(A.right) +
                 " (window coordinates)\nWindow tree:\n" + ZynDumpWindowTree(Main->GetHandle());
        // Docker is taken out of Dock before Tool, which is declared after Main, is destroyed, so
        // Tool is no longer the panel's child when it goes.
        Docker->SetParent(nullptr);
    }};

}  // namespace
