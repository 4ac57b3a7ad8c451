// The class library's standard controls on a form, driven by injected mouse and keys, and a
// form file holding each of them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/formfile.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/screen.h"
#include "platform/win32/stdctrls.h"
#include "tests/windowfixture.h"

namespace {

// Each test gets a 400x300 form at (100,100), shown and pumped before the test and destroyed after
// it.
class StdCtrlsTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 400, 300);
        Form->Show();
        ZynPumpMessages();
    }
    void TearDown() override {
        Form.reset();
        TWindowTest::TearDown();
    }
    // The form is owner and parent, and messages are pumped so the control's window exists before
    // the test uses it. No test here frees the returned control.
    template <class T>
    T* Add(int X, int Y, int W, int H, const char* Name) {
        auto* C = new T(Form.get());
        C->SetName(Name);
        C->SetBounds(X, Y, W, H);
        C->SetParent(Form.get());
        ZynPumpMessages();
        return C;
    }
    // X and Y are client coordinates of C, turned into a screen point for the injected click.
    static void ClickAt(TControl* C, int X, int Y) {
        ZynMouseClick(C->ClientToScreen(POINT{X, Y}));
        ZynPumpMessages();
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(StdCtrlsTest, ButtonsClickAndSetTheFormsModalResult) {
    auto* Ok = Add<TButton>(10, 10, 75, 25, "OkButton");
    Ok->SetCaption("OK");
    Ok->SetModalResult(mrOk);
    int Clicks = 0;
    Ok->SetOnClick([&](TObject*) { ++Clicks; });
    ClickAt(Ok, 20, 10);
    EXPECT_EQ(Clicks, 1);  // once: from the button's notification, not from the mouse as well
    EXPECT_EQ(Form->GetModalResult(), mrOk);
    Form->SetModalResult(mrNone);
    // The keys go to the focused control, which is the button after the click, so Space clicks it
    // a second time.
    keybd_event(VK_SPACE, 0, 0, 0);
    keybd_event(VK_SPACE, 0, KEYEVENTF_KEYUP, 0);
    ZynPumpMessages();
    EXPECT_EQ(Clicks, 2);
    Ok->SetDefault(true);
    // A default button gets the BS_DEFPUSHBUTTON style and a top-left pixel in the window frame
    // colour.
    EXPECT_EQ(GetWindowLong(Ok->GetHandle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    POINT P = Ok->ClientToScreen(POINT{0, 0});
    EXPECT_EQ(ZynScreenPixel(P.x, P.y), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(StdCtrlsTest, CheckBoxesStepThroughGrayedAndRadioButtonsExcludeEachOther) {
    auto* Box = Add<TCheckBox>(10, 10, 120, 17, "Box");
    Box->SetAllowGrayed(true);
    std::vector<TCheckBoxState> Seen;
    // With AllowGrayed, clicks step Unchecked, Checked, Grayed, and back to Unchecked.
    for (int I = 0; I < 3; ++I) {
        ClickAt(Box, 5, 8);
        Seen.push_back(Box->GetState());
    }
    EXPECT_EQ(Seen, (std::vector<TCheckBoxState>{cbChecked, cbGrayed, cbUnchecked}));
    Box->SetChecked(true);
    EXPECT_EQ(SendMessage(Box->GetHandle(), BM_GETCHECK, 0, 0), BST_CHECKED);

    auto* A = Add<TRadioButton>(10, 40, 120, 17, "A");
    auto* B = Add<TRadioButton>(10, 60, 120, 17, "B");
    A->SetChecked(true);
    // Both radio buttons share the form as parent, so checking B clears A both in the object and
    // in its window.
    ClickAt(B, 5, 8);
    EXPECT_TRUE(B->GetChecked());
    EXPECT_FALSE(A->GetChecked());
    EXPECT_EQ(SendMessage(A->GetHandle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(StdCtrlsTest, EditsTypeWithinTheirCaseAndLength) {
    auto* Edit = Add<TEdit>(10, 10, 150, 21, "Edit");
    Edit->SetCharCase(ecUpperCase);
    Edit->SetMaxLength(6);
    int Changes = 0;
    Edit->SetOnChange([&](TObject*) { ++Changes; });
    ClickAt(Edit, 5, 5);
    // Nine characters are typed, but only six are accepted, each upper-cased, and OnChange runs
    // once for each of the six.
    ZynTypeText("abc defgh");
    ZynPumpMessages();
    EXPECT_EQ(Edit->GetText(), "ABC DE");
    EXPECT_EQ(Changes, 6);
    Edit->SetSelStart(1);
    Edit->SetSelLength(2);
    EXPECT_EQ(Edit->GetSelText(), "BC");
    // The inserted "x" is upper-cased too: "ABC DE" with "BC" replaced becomes "AX DE".
    Edit->SetSelText("x");
    EXPECT_EQ(Edit->GetText(), "AX DE");
    Edit->SetPasswordChar('*');  // a new window, with the text kept
    EXPECT_EQ(Edit->GetText(), "AX DE");
    EXPECT_TRUE(GetWindowLong(Edit->GetHandle(), GWL_STYLE) & ES_PASSWORD);
}

// Counts the pixels inside a control's sunken frame that have a colour.
int PixelsOf(TControl* C, COLORREF Color) {
    // Skips 3 pixels on each side to leave out the frame. A 150x21 edit gives 144x15, that is 2160
    // pixels checked.
    int Count = 0;
    for (int Y = 3; Y < C->GetHeight() - 3; ++Y)
        for (int X = 3; X < C->GetWidth() - 3; ++X) {
            const POINT P = C->ClientToScreen(POINT{X, Y});
            Count += ZynScreenPixel(P.x, P.y) == Color;
        }
    return Count;
}

TEST_F(StdCtrlsTest, EditsAndListsPaintWithTheirColorAndFontColor) {
    auto* Plain = Add<TEdit>(10, 10, 150, 21, "Plain");
    auto* Edit = Add<TEdit>(10, 40, 150, 21, "Edit");
    auto* List = Add<TListBox>(10, 70, 150, 60, "List");
    auto* Combo = Add<TComboBox>(10, 140, 150, 21, "Combo");
    for (TWinControl* C : {static_cast<TWinControl*>(Plain), static_cast<TWinControl*>(Edit)})
        C->SetText("Wide text WWW");
    List->GetItems()->Add("Wide item WWW");
    Combo->SetText("Wide combo WWW");
    Edit->SetColor(clYellow);
    Edit->GetFont()->SetColor(clRed);
    List->SetColor(clAqua);
    Combo->SetColor(clLime);
    Form->Invalidate();
    ZynPumpMessages();

    // The plain edit keeps the system window colour. The coloured edit shows yellow with red text
    // and no window colour; the list shows aqua; the combo needs fewer lime pixels to pass.
    EXPECT_EQ(PixelsOf(Plain, ColorRefOf(clYellow)), 0);
    EXPECT_GT(PixelsOf(Plain, GetSysColor(COLOR_WINDOW)), 1000);
    EXPECT_GT(PixelsOf(Edit, ColorRefOf(clYellow)), 1000);
    EXPECT_GT(PixelsOf(Edit, ColorRefOf(clRed)), 10);
    EXPECT_EQ(PixelsOf(Edit, GetSysColor(COLOR_WINDOW)), 0);
    EXPECT_GT(PixelsOf(List, ColorRefOf(clAqua)), 1000);
    EXPECT_GT(PixelsOf(Combo, ColorRefOf(clLime)), 200);
    Edit->SetColor(clWindow);  // back to the system's colours, the font's colour kept
    ZynPumpMessages();
    EXPECT_EQ(PixelsOf(Edit, ColorRefOf(clYellow)), 0);
    EXPECT_GT(PixelsOf(Edit, ColorRefOf(clRed)), 10);
}

TEST_F(StdCtrlsTest, LabelsSizeToTheirTextAndPaintIt) {
    auto* Label = Add<TLabel>(10, 100, 10, 10, "Label");
    // Setting the caption resizes the label from its 10-pixel width to a width between 20 and 60.
    Label->SetCaption("&Name:");
    EXPECT_GT(Label->GetWidth(), 20);
    EXPECT_LT(Label->GetWidth(), 60);
    Form->Invalidate();
    ZynPumpMessages();
    int Ink = 0;
    // Counts pixels of the label in the button text colour to show the caption is drawn.
    for (int Y = 0; Y < Label->GetHeight(); ++Y)
        for (int X = 0; X < Label->GetWidth(); ++X) {
            const POINT P = Label->ClientToScreen(POINT{X, Y});
            Ink += ZynScreenPixel(P.x, P.y) == GetSysColor(COLOR_BTNTEXT);
        }
    EXPECT_GT(Ink, 10);
}

TEST_F(StdCtrlsTest, FormFilesHoldEveryStandardControl) {
    // Registers TForm so reading the text back can create the form from its class name.
    RegisterClass<TForm>();
    Form->SetName("Form1");
    Add<TButton>(10, 10, 75, 25, "Ok")->SetModalResult(mrOk);
    auto* Box = Add<TCheckBox>(10, 40, 100, 17, "Box");
    Box->SetAllowGrayed(true);
    Box->SetState(cbGrayed);
    Add<TRadioButton>(10, 60, 100, 17, "Radio")->SetChecked(true);
    auto* Edit = Add<TEdit>(10, 80, 100, 21, "Edit");
    Edit->SetCharCase(ecLowerCase);
    Edit->SetMaxLength(12);
    Edit->SetPasswordChar('#');
    Edit->SetText("secret");
    Edit->SetColor(clInfoBk);
    auto* Label = Add<TLabel>(10, 110, 100, 13, "Label");
    Label->SetCaption("Caption");
    Label->SetFocusControl(Edit);
    Label->SetAlignment(taCenter);

    const String Text = ComponentToText(Form.get());
    for (const char* Expected : {"object Ok: TButton", "ModalResult = 1", "State = cbGrayed",
                                 "Checked = True", "CharCase = ecLowerCase", "MaxLength = 12",
                                 "FocusControl = Edit", "Alignment = taCenter",
                                 "Color = clInfoBk"})
        EXPECT_NE(Text.find(Expected), String::npos) << Expected << "\n" << Text;
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TForm*>(Copy.get());
    ASSERT_TRUE(Read);
    // The copy gets back the grayed state, the text and a focus control that points at the copy's
    // own edit, not the original.
    EXPECT_EQ(dynamic_cast<TCheckBox*>(Read->FindComponent("Box"))->GetState(), cbGrayed);
    EXPECT_EQ(dynamic_cast<TEdit*>(Read->FindComponent("Edit"))->GetText(), "secret");
    EXPECT_EQ(dynamic_cast<TLabel*>(Read->FindComponent("Label"))->GetFocusControl(),
              Read->FindComponent("Edit"));
    // Writing the copy must give the same text, so nothing is lost or added in the round trip.
    EXPECT_EQ(ComponentToText(Read), Text);
}

}  // namespace
