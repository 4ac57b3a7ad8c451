// The further controls on one form, driven by injected input and saved as a picture.
#include <memory>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/grids.h"
#include "platform/win32/screen.h"
#include "system/zynsystemclass.h"
#include "tools/showcase/showcase.h"

namespace {

// Creates a control of type T with Owner and Parent set separately. A control can then sit inside
// a panel or tab sheet and still be owned by the form, as the bevel and the grid below are.
template <class T>
T* Put(TWinControl* Parent, TComponent* Owner, int X, int Y, int W, int H) {
    auto* C = new T(Owner);
    C->SetBounds(X, Y, W, H);
    C->SetParent(Parent);
    return C;
}

// Bitmap buttons are laid out 88 pixels apart, which is their 82-pixel width plus a 6-pixel gap.
// The four enabled kinds land at x 8, 96, 184 and 272, and the disabled abort button lands at 360.
void PutButtons(TForm& Form) {
    int X = 8;
    for (TBitBtnKind Kind : {bkOK, bkCancel, bkHelp, bkRetry}) {
        Put<TBitBtn>(&Form, &Form, X, 8, 82, 27)->SetKind(Kind);
        X += 88;
    }
    auto* Off = Put<TBitBtn>(&Form, &Form, X, 8, 82, 27);
    Off->SetKind(bkAbort);
    Off->SetEnabled(false);
    // All three speed buttons share group index 1, so they act as one exclusive group. Only the
    // middle one, with caption "B" from 'A' + 1, starts down.
    for (int I = 0; I < 3; ++I) {
        auto* Speed = Put<TSpeedButton>(&Form, &Form, 8 + 24 * I, 44, 23, 22);
        Speed->SetCaption(String(1, static_cast<char>('A' + I)));
        Speed->SetGroupIndex(1);
        Speed->SetDown(I == 1);
    }
}

void PutPanel(TForm& Form) {
    auto* Panel = Put<TPanel>(&Form, &Form, 90, 42, 160, 70);
    Panel->SetBevelInner(bvLowered);
    Panel->SetBorderWidth(2);
    Panel->SetCaption("A panel");
    Put<TBevel>(Panel, &Form, 10, 52, 140, 2)->SetShape(bsTopLine);
    auto* Shape = Put<TShape>(&Form, &Form, 260, 44, 60, 60);
    Shape->SetShape(stRoundRect);
    Shape->GetBrush()->SetColor(clYellow);
    auto* Circle = Put<TShape>(&Form, &Form, 330, 44, 60, 60);
    Circle->SetShape(stCircle);
    Circle->GetBrush()->SetColor(clAqua);
    auto* Image = Put<TImage>(&Form, &Form, 400, 44, 60, 60);
    // The bitmap is loaded by resource name from the system package's instance. It is then centred
    // unscaled in its 60 by 60 box.
    Image->GetPicture()->GetBitmap()->LoadFromResourceName(ZynSystemInstance(), "ZYNMSGEXWARNING");
    Image->SetCenter(true);
    Image->SetTransparent(true);
}

TSceneRegistration ExtControls{
    "Controls: bitmap and speed buttons, panels, shapes, images, radio groups, status bars, "
    "page controls and string grids",
    "Every further control of the class library on one form: a page switched by a click on its "
    "tab, a radio button and a grid cell picked and typed into with injected input.",
    "docs/vcl.md", [](TSceneReport& R, const String& OutDir) {
        // The form is a local, and every control below is created with &Form as owner, so they all
        // belong to it for the life of the lambda.
        TForm Form(nullptr);
        Form.SetCaption("Further controls");
        Form.SetBounds(40, 40, 520, 420);
        Form.Show();
        PutButtons(Form);
        PutPanel(Form);
        auto* Group = Put<TRadioGroup>(&Form, &Form, 8, 120, 160, 90);
        Group->SetCaption("Size");
        Group->SetColumns(2);
        Group->GetItems()->SetText("Small\nMedium\nLarge");
        auto* Pages = Put<TPageControl>(&Form, &Form, 180, 120, 320, 250);
        // Sheets are attached in order, so page index 1 is "Table". That is the page the grid goes
        // on, the tab clicked below and the index the check expects.
        for (const char* Caption : {"General", "Table", "About"}) {
            auto* Sheet = new TTabSheet(&Form);
            Sheet->SetCaption(Caption);
            Sheet->SetPageControl(Pages);
        }
        // The grid is parented to the Table sheet but owned by the form.
        auto* Grid = Put<TStringGrid>(Pages->GetPage(1), &Form, 4, 4, 300, 200);
        Grid->SetColCount(4);
        Grid->SetRowCount(8);
        Grid->SetDefaultColWidth(70);
        Grid->SetDefaultRowHeight(20);
        // goEditing lets typed keys go into cells, and goTabs makes Tab move to the next cell. The
        // injected "Ink\t40\r" relies on both.
        Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing, goTabs});
        // Row 0 and column 0 are headers. The leading newline leaves the corner cell empty, so
        // "Name" falls in column 1 and the labels 1 to 7 fall in rows 1 to 7.
        Grid->GetRows(0)->SetText("\nName\nCount\nPrice");
        Grid->GetCols(0)->SetText("\n1\n2\n3\n4\n5\n6\n7");
        // SetCells takes column then row, so "Paper" goes to column 1, row 1, and row 2 stays
        // empty for the typed entry.
        Grid->SetCells(1, 1, "Paper");
        Grid->SetCells(2, 1, "500");
        // Three panels of 120 pixels fill 360 of the bar's 504 pixels.
        auto* Bar = Put<TStatusBar>(&Form, &Form, 0, 374, 504, 19);
        for (const char* Text : {"Ready", "3 items", "zyn"}) {
            TStatusPanel* Panel = Bar->GetPanels()->Add();
            Panel->SetText(Text);
            Panel->SetWidth(120);
        }
        // Pending messages are handled so the form has laid out and painted before screen
        // positions are taken from its controls.
        ZynPumpMessages();

        // The click lands 5,8 pixels inside the second radio button, item 1 ("Medium").
        ZynMouseClick(Group->GetButton(1)->ClientToScreen(POINT{5, 8}));
        // Clicks the horizontal middle of tab 1 at y 10. For example, a tab spanning x 70 to 130
        // is clicked at x 100.
        const TRect Tab = Pages->TabRect(1);
        ZynMouseClick(Pages->ClientToScreen(POINT{(Tab.left + Tab.right) / 2, 10}));
        ZynPumpMessages();
        // Column 1, row 2 is the first empty data row. The click 5 pixels in from its corner
        // selects it.
        const TRect Cell = Grid->CellRect(1, 2);
        ZynMouseClick(Grid->ClientToScreen(POINT{Cell.left + 5, Cell.top + 5}));
        ZynPumpMessages();
        // "Ink" fills column 1, Tab moves to column 2 for "40", and Enter ends the edit.
        ZynTypeText("Ink\t40\r");
        ZynPumpMessages();
        R.Check(Group->GetItemIndex() == 1, "the click picked the radio group's second item");
        R.Check(Pages->GetActivePageIndex() == 1, "a click on the tab showed the Table page");
        // The actual cell texts go into the message, so a failure shows what arrived.
        R.Check(Grid->GetCells(1, 2) == "Ink" && Grid->GetCells(2, 2) == "40",
                "typed into two cells of the grid: " + Grid->GetCells(1, 2) + ", " +
                    Grid->GetCells(2, 2));
        R.Text =
            "Bitmap buttons of four kinds and a disabled one (embossed glyph), a speed-button "
            "group, a panel with an etched line, shapes, the warning bitmap of the system "
            "package centred and transparent, a radio group in two columns, a page control "
            "with a string grid and a status bar with three panels.";
        // A child disabled before its first paint can be left unpainted under its parent's
        // background (seen with a disabled bitmap button): paint the whole screen again.
        ZynRepaintScreen();
        R.Pictures.push_back("extctrls.png");
        // IncludeTrailingPathDelimiter gives one separator whether or not OutDir already ends in
        // one.
        R.Check(ZynSaveWindowPNG(Form.GetHandle(),
                                 IncludeTrailingPathDelimiter(OutDir) + "extctrls.png"),
                "the form saved as extctrls.png");
    }};

}  // namespace
