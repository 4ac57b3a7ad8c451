// One form file holding each of the further controls, read back and written again unchanged.
#include <gtest/gtest.h>

#include "platform/classes/formfile.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/grids.h"
#include "tests/platform/vcl/formfixture.h"

namespace {

class ExtFormFileTest : public TFormTest {};

TEST_F(ExtFormFileTest, FormFilesHoldEveryFurtherControl) {
    // The form class is registered so that TextToComponent can create the root object from its
    // class name.
    RegisterClass<TForm>();
    auto* Bit = Add<TBitBtn>(10, 10, 90, 30, "Bit");
    Bit->SetKind(bkCancel);
    Bit->SetLayout(blGlyphTop);
    Bit->SetNumGlyphs(2);
    // A 16 × 8 glyph with NumGlyphs 2 is written out as Glyph.Data.
    Bit->GetGlyph()->SetSize(16, 8);
    auto* Speed = Add<TSpeedButton>(110, 10, 25, 25, "Speed");
    Speed->SetGroupIndex(3);
    Speed->SetDown(true);
    Speed->SetFlat(true);
    auto* Panel = Add<TPanel>(10, 50, 200, 60, "Panel");
    Panel->SetBevelInner(bvLowered);
    Panel->SetBorderWidth(2);
    Panel->SetCaption("Inside");
    Add<TBevel>(5, 5, 50, 2, "Line", Panel)->SetShape(bsTopLine);
    auto* Image = Add<TImage>(220, 10, 32, 32, "Image");
    Image->GetPicture()->GetBitmap()->SetSize(4, 3);
    Image->SetCenter(true);
    auto* Shape = Add<TShape>(260, 10, 40, 40, "Shape");
    Shape->SetShape(stCircle);
    Shape->GetBrush()->SetColor(clYellow);
    auto* Group = Add<TRadioGroup>(220, 60, 150, 80, "Group");
    Group->GetItems()->SetText("One\nTwo");
    Group->SetItemIndex(1);
    auto* Bar = Add<TStatusBar>(0, 280, 400, 19, "Bar");
    Bar->GetPanels()->Add()->SetText("Ready");
    auto* Pages = Add<TPageControl>(10, 150, 200, 100, "Pages");
    // The sheets are owned by the form but joined to Pages through SetPageControl. Active page
    // index 1 is written out as "ActivePage = Second".
    for (const char* Name : {"First", "Second"}) {
        auto* Sheet = new TTabSheet(Form.get());
        Sheet->SetName(Name);
        Sheet->SetCaption(Name);
        Sheet->SetPageControl(Pages);
    }
    Pages->SetActivePageIndex(1);
    auto* Grid = Add<TStringGrid>(220, 150, 180, 100, "Grid");
    Grid->SetColCount(3);
    Grid->SetCells(1, 2, "it's");
    // goEditing is added to the grid's current option set, so the options it already had are kept.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});

    const String Text = ComponentToText(Form.get());
    for (const char* Expected :
         {"Kind = bkCancel", "Layout = blGlyphTop", "NumGlyphs = 2", "Glyph.Data = {",
          "Down = True", "GroupIndex = 3", "BevelInner = bvLowered", "object Line: TBevel",
          "Shape = bsTopLine", "Picture.Data = {", "Shape = stCircle", "Brush.Color = clYellow",
          "ItemIndex = 1", "Items.Strings = (", "Panels = <", "ActivePage = Second",
          "object Second: TTabSheet", "Cells = (", "goEditing"})
        EXPECT_NE(Text.find(Expected), String::npos) << Expected << "\n" << Text;
    // TextToComponent returns the new root, and the unique_ptr owns it.
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TForm*>(Copy.get());
    ASSERT_TRUE(Read);
    auto Find = [&](const char* Name) { return Read->FindComponent(Name); };
    // Only Kind is stored, and reading it back restores the caption "Cancel".
    EXPECT_EQ(dynamic_cast<TBitBtn*>(Find("Bit"))->GetCaption(), "Cancel");
    EXPECT_EQ(dynamic_cast<TBitBtn*>(Find("Bit"))->GetGlyph()->GetWidth(), 16);
    EXPECT_TRUE(dynamic_cast<TSpeedButton*>(Find("Speed"))->GetDown());
    EXPECT_EQ(dynamic_cast<TBevel*>(Find("Line"))->GetParent(), Find("Panel"));
    EXPECT_EQ(dynamic_cast<TImage*>(Find("Image"))->GetPicture()->GetWidth(), 4);
    auto* ReadGroup = dynamic_cast<TRadioGroup*>(Find("Group"));
    EXPECT_EQ(ReadGroup->GetControlCount(), 2);
    EXPECT_TRUE(ReadGroup->GetButton(1)->GetChecked());
    EXPECT_EQ(dynamic_cast<TStatusBar*>(Find("Bar"))->GetPanels()->GetItem(0)->GetText(), "Ready");
    EXPECT_EQ(dynamic_cast<TPageControl*>(Find("Pages"))->GetActivePage(), Find("Second"));
    EXPECT_EQ(dynamic_cast<TStringGrid*>(Find("Grid"))->GetCells(1, 2), "it's");
    // Writing the copy again must give exactly the same text, so nothing was lost on the way back
    // in.
    EXPECT_EQ(ComponentToText(Read), Text);
}

}  // namespace
