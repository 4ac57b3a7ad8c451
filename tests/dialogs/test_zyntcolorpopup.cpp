// The colour popup: its colour texts, the picker's layout, spectrum and bar pixels, and
// picking, applying and closing driven by injected clicks.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/zyntcolorform.h"
#include "dialogs/zyntcolorpopup.h"
#include "platform/rtl/colors.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/stdctrls.h"
#include "tests/platform/vcl/formfixture.h"

namespace {

// Each test gets a form with an edit box to anchor drop-downs, and a popup whose five events are
// logged as text in Events.
class ColorPopupTest : public TFormTest {
protected:
    void SetUp() override {
        TFormTest::SetUp();
        Anchor = Add<TEdit>(20, 20, 120, 21, "Anchor");
        Popup = std::make_unique<TZYNColorPopup>(nullptr);
        // Each handler logs "name sender old>new". The sender is "popup" for the component itself,
        // "window" for its picker form, and "?" for anything else, with colours in six hex digits.
        const auto Log = [this](const char* Name) {
            return [this, Name](TObject* Sender, TColor Old, TColor New) {
                const char* Who = Sender == Popup.get()        ? "popup"
                                  : Sender == Popup->GetForm() ? "window"
                                                               : "?";
                Events.push_back(String(Name) + " " + Who + " " + IntToHex(Old, 6) + ">" +
                                 IntToHex(New, 6));
            };
        };
        Popup->SetOnSelectionChange(Log("select"));
        Popup->SetOnColorChange(Log("change"));
        Popup->SetOnApply(Log("apply"));
        Popup->SetOnCustomBtn1(Log("custom1"));
        Popup->SetOnCustomBtn2(Log("custom2"));
    }
    void TearDown() override {
        // The popup is freed before the fixture's form goes.
        Popup.reset();
        TFormTest::TearDown();
    }
    TZYNColorForm* Picker() const { return Popup->GetForm(); }
    // Clicks a client point of the picker.
    void ClickPicker(int X, int Y) {
        // Client points are turned into screen points, so the click goes through the system as a
        // real mouse click. Pumping the messages lets the picker handle it before the checks run.
        ZynMouseClick(ZynClientToScreen(Picker()->GetHandle(), X, Y));
        ZynPumpMessages();
    }
    COLORREF PickerPixel(int X, int Y) {
        const POINT P = ZynClientToScreen(Picker()->GetHandle(), X, Y);
        // This reads what is actually on screen, not the popup's own colour values.
        return ZynScreenPixel(P.x, P.y);
    }
    TEdit* Anchor = nullptr;
    std::unique_ptr<TZYNColorPopup> Popup;
    std::vector<String> Events;
};

TEST_F(ColorPopupTest, ColourTextsReadAndWriteCurrent) {
    // TColor holds red in its low byte, so 0x0000FF is pure red and its HTML text is "#FF0000".
    Popup->SetCurrent(0x0000FF);
    EXPECT_EQ(Popup->GetCurrentAsHTML(), "#FF0000");
    Popup->SetCurrentAsHTML("#00FF00");
    EXPECT_EQ(Popup->GetCurrent(), 0x00FF00);
    // The HTML digits go into TColor from the low byte up, so #0a0B0c gives 0x0C0B0A.
    Popup->SetCurrentAsHTML("#0a0B0c");  // red, green, blue in that order, either case
    EXPECT_EQ(Popup->GetCurrent(), 0x0C0B0A);

    // System colours are resolved.
    Popup->SetCurrent(clBtnFace);
    // A system colour such as clBtnFace is first resolved to its RGB value. The expected text then
    // takes bytes 0, 1 and 2 of that value as red, green and blue.
    const Integer Face = ColorToRGB(clBtnFace);
    EXPECT_EQ(Popup->GetCurrentAsHTML(), "#" + IntToHex(Face & 0xFF, 2) +
                                             IntToHex((Face >> 8) & 0xFF, 2) +
                                             IntToHex((Face >> 16) & 0xFF, 2));

    Popup->SetCurrent(clWhite);
    // The HELP text is "r" followed by the colour in decimal, so white gives 16777215.
    EXPECT_EQ(Popup->GetCurrentAsHELP(), "r16777215");
    Popup->SetCurrentAsHELP("r255");
    EXPECT_EQ(Popup->GetCurrent(), 0x0000FF);

    TZYNColorRGB* RGB = Popup->GetCurrentAsRGB();
    EXPECT_EQ(RGB->GetRValue(), 255);
    // Writing a channel through the RGB object changes Current at once. For example, G 0x80 and B
    // 0x10 over red give 0x1080FF.
    RGB->SetGValue(0x80);
    RGB->SetBValue(0x10);
    EXPECT_EQ(Popup->GetCurrent(), 0x1080FF);
    EXPECT_EQ(RGB->GetGValue(), 0x80);
}

TEST_F(ColorPopupTest, HTMLTextThatIsNotSixHexDigitsIsRefused) {
    Popup->SetCurrent(0x123456);
    Events.clear();
    // Each of these texts is empty, lacks the "#", has other than six digits after it, or holds a
    // character that is not a hex digit.
    for (const char* Text :
         {"", "#", "00FF00", "#00FF0", "#00FF000", "#GG0000", "x00FF00", "#00 FF0", "#-1FF00"}) {
        EXPECT_THROW(Popup->SetCurrentAsHTML(Text), EConvertError) << Text;
        EXPECT_EQ(Popup->GetCurrent(), 0x123456) << Text;
    }
    // Refused texts leave Current unchanged and raise no event.
    EXPECT_TRUE(Events.empty());
}

// Window heights: 20 for the caption, 25 per custom button, 45/100 for the palette, 70 for
// the system colours, 25 for the toggle, 125 for the spectrum, 29 for the apply button.
TEST_F(ColorPopupTest, WindowHeightFollowsTheShownElements) {
    // As a worked example, the first case gives 20 + 45 + 29 = 94. The third gives 20 + 2×25 + 100
    // + 125 + 29 = 324. The toggle's 25 counts only when Advanced is set and the toggle is
    // visible.
    struct Case {
        bool Custom1, Custom2;
        TZYNColorTypes Palette;
        bool System, Advanced, More;
        int Height;
    } const Cases[] = {
        {false, false, BasicColors, false, false, true, 94},
        {true, true, AdvancedColors, false, true, true, 224},   // toggle up: no spectrum
        {true, true, AdvancedColors, false, true, false, 324},  // no toggle: spectrum shown
        {false, true, BasicColors, true, false, true, 189},
        {true, false, AdvancedColors, true, true, true, 269},
    };
    for (const Case& C : Cases) {
        Popup->GetCustomBtn1()->SetVisible(C.Custom1);
        Popup->GetCustomBtn2()->SetVisible(C.Custom2);
        Popup->GetOptions()->SetSelection(C.Palette);
        Popup->GetOptions()->SetSystemColors(C.System);
        Popup->GetOptions()->SetAdvanced(C.Advanced);
        Popup->GetMore()->SetVisible(C.More);
        // Each case drops the picker down again, so it lays itself out for the new settings.
        Popup->DropDown(Anchor);
        ZynPumpMessages();
        EXPECT_EQ(Picker()->GetHeight(), C.Height) << C.Height;
        EXPECT_EQ(Picker()->GetWidth(), 172);
        // The basic palette shows 16 swatches and the advanced one 40. System colours add 24.
        const size_t Swatches = (C.Palette == BasicColors ? 16 : 40) + (C.System ? 24 : 0);
        EXPECT_EQ(Picker()->VisibleSwatches().size(), Swatches) << C.Height;
        Picker()->Hide();
    }
    // The toggle opens and closes the spectrum; the window follows an option change at once.
    Popup->GetOptions()->SetSelection(BasicColors);
    Popup->GetOptions()->SetSystemColors(false);
    Popup->DropDown(Anchor);
    ZynPumpMessages();
    const int Closed = Picker()->GetHeight();
    TZYNDrawButton* More = Picker()->GetMoreButton();
    ClickPicker(More->GetLeft() + 20, More->GetTop() + 10);
    EXPECT_TRUE(More->GetDown());
    // Pressing the toggle adds exactly the spectrum's 125, and pressing it again takes them off.
    EXPECT_EQ(Picker()->GetHeight(), Closed + 125);
    ClickPicker(More->GetLeft() + 20, More->GetTop() + 10);
    EXPECT_EQ(Picker()->GetHeight(), Closed);
    Popup->GetOptions()->SetSystemColors(true);
    // Turning on system colours while the picker is open adds their 70 at once, with no new
    // drop-down.
    EXPECT_EQ(Picker()->GetHeight(), Closed + 70);
}

TEST_F(ColorPopupTest, SpectrumAndBrightnessBarPixels) {
    // With the toggle hidden, the spectrum is shown as soon as the picker drops down.
    Popup->GetMore()->SetVisible(false);
    Popup->SetCurrent(0x0000FF);
    Popup->DropDown(Anchor);
    ZynPumpMessages();
    ASSERT_TRUE(Picker()->GetSpectrumShown());
    const TRect S = Picker()->GetSpectrumRect();
    // Column, row, colour; 151 and 152 are the last columns inside the frame, past the last
    // full hue segment.
    struct Case {
        int X, Y;
        COLORREF Color;
    } const Cases[] = {
        {10, 10, RGB(234, 123, 0)}, {100, 60, RGB(34, 0, 128)}, {151, 10, RGB(228, 0, 0)},
        {152, 10, RGB(234, 0, 0)},  {153, 10, RGB(234, 0, 0)},  {152, 97, RGB(49, 0, 0)},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(ZynSpectrumColorAt(C.X, C.Y), static_cast<TColor>(C.Color)) << C.X;
        // Columns from ZynSpectrumWidth - 2 onward are checked only through ZynSpectrumColorAt,
        // not on screen.
        if (C.X < ZynSpectrumWidth - 2) {
            EXPECT_EQ(PickerPixel(S.left + C.X, S.top + C.Y), C.Color) << C.X << "," << C.Y;
        }
    }
    // The bar for red: white to red, then red to black; the marker in the middle below it.
    const TRect B = Picker()->GetBarRect();
    // This is the bar for the current colour, red. These two points lie on either side of the
    // middle of the bar.
    EXPECT_EQ(PickerPixel(B.left + 49, B.top + 5), RGB(255, 128, 128));
    EXPECT_EQ(PickerPixel(B.left + 149, B.top + 5), RGB(128, 0, 0));
    // These pixels belong to the black marker under the bar. Column 84 on the first row below the
    // bar stays the face colour.
    EXPECT_EQ(PickerPixel(86, B.bottom + 1), RGB(0, 0, 0));
    EXPECT_EQ(PickerPixel(82, B.bottom + 5), RGB(0, 0, 0));
    EXPECT_EQ(PickerPixel(84, B.bottom + 1), GetSysColor(COLOR_BTNFACE));

    // A click on the spectrum selects the colour under it; one on the bar selects there and
    // moves the marker.
    ClickPicker(S.left + 100, S.top + 60);
    EXPECT_EQ(Popup->GetSelected(), static_cast<TColor>(RGB(34, 0, 128)));
    // A click below the bar, in the marker's row, picks the brightness at that column for the
    // colour just selected, and moves the marker there.
    ClickPicker(B.left + 49, B.bottom + 6);
    EXPECT_EQ(Popup->GetSelected(), ZynBrightnessColorAt(RGB(34, 0, 128), 49));
    EXPECT_EQ(Picker()->GetMarkerX(), B.left + 49);
    // Selecting does not change Current; only applying does.
    EXPECT_EQ(Popup->GetCurrent(), 0x0000FF);  // nothing applied yet
}

TEST_F(ColorPopupTest, PopupCentresAndTheCloseButtonReportsFalse) {
    // The inspector runs while the modal picker is showing. Popup's coordinates do not place it,
    // because the window is centred on the screen.
    ZynWhenModal("TZYNColorForm").Inspect([](HWND Window) {
        RECT R;
        GetWindowRect(Window, &R);
        const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(R.left, (W - (R.right - R.left)) / 2);
        EXPECT_EQ(R.top, (H - (R.bottom - R.top)) / 2);
        // The caption bar drags the window.
        EXPECT_EQ(SendMessage(Window, WM_NCHITTEST, 0, MAKELPARAM(R.left + 20, R.top + 10)),
                  HTCAPTION);
        EXPECT_EQ(SendMessage(Window, WM_NCHITTEST, 0, MAKELPARAM(R.left + 20, R.top + 40)),
                  HTCLIENT);
        // The close button shows on the caption bar: a black cross on the face colour.
        const auto Pixel = [Window](int X, int Y) {
            const POINT P = ZynClientToScreen(Window, 150 + X, 4 + Y);
            return ZynScreenPixel(P.x, P.y);
        };
        for (int I = 3; I < 9; ++I) {
            EXPECT_EQ(Pixel(I, I), 0u) << I;
            EXPECT_EQ(Pixel(11 - I, I), 0u) << I;
        }
        EXPECT_EQ(Pixel(1, 6), GetSysColor(COLOR_BTNFACE));
        ZynMouseClick(ZynClientToScreen(Window, 155, 9));  // the close button
    });
    // Closing through the close button returns false and raises no event.
    EXPECT_FALSE(Popup->Popup(0, 100));
    EXPECT_TRUE(Events.empty());
}

TEST_F(ColorPopupTest, AutoCloseSwatchSelectsThenChangesTwiceUnlessAlreadyCurrent) {
    Popup->SetAutoClose(true);
    // Red is the first swatch of the third row, under the two custom buttons.
    const auto ClickRed = [](HWND Window) {
        // Swatches start at (6, 70) and are 19 pixels apart, so row 2 and column 0, plus 9 to
        // reach the centre, gives this point.
        ZynMouseClick(ZynClientToScreen(Window, 6 + 9, 70 + 2 * 19 + 9));
    };
    ZynWhenModal("TZYNColorForm").Inspect(ClickRed);
    EXPECT_TRUE(Popup->Popup(200, 150));
    // With AutoClose set, a click on a swatch selects the colour, applies it and closes the
    // picker. The window reports the change first, then the popup.
    EXPECT_EQ(Events,
              (std::vector<String>{"select popup 000000>0000FF", "change window 000000>0000FF",
                                   "change popup 000000>0000FF"}));
    EXPECT_EQ(Popup->GetCurrent(), 0x0000FF);

    Events.clear();
    ZynWhenModal("TZYNColorForm").Inspect(ClickRed);
    EXPECT_TRUE(Popup->Popup(200, 150));
    // Red is already current, so clicking it only selects and raises no change.
    EXPECT_EQ(Events, (std::vector<String>{"select popup 0000FF>0000FF"}));
}

TEST_F(ColorPopupTest, ApplyAndCustomButtonsApplyTheirColour) {
    // clNone on a custom button is applied like any colour; the log shows it as 1FFFFFFF.
    Popup->GetCustomBtn2()->SetColor(clNone);
    Popup->DropDown(Anchor);
    ZynPumpMessages();
    // Swatch centres are 9 pixels in from (6, 70), with columns 19 pixels apart.
    ClickPicker(6 + 9, 70 + 9);       // black, already current: selected, nothing applied
    ClickPicker(6 + 19 + 9, 70 + 9);  // brown
    EXPECT_TRUE(Picker()->GetVisible());
    TZYNDrawButton* Apply = Picker()->GetApplyButton();
    // Near its right end, the apply button shows the selected colour, brown.
    EXPECT_EQ(PickerPixel(Apply->GetLeft() + Apply->GetWidth() - 12, Apply->GetTop() + 11),
              static_cast<COLORREF>(0x20203E));
    ClickPicker(Apply->GetLeft() + 60, Apply->GetTop() + 10);
    EXPECT_FALSE(Picker()->GetVisible());
    // Selecting black, which was already current, logs a selection but applies nothing. Apply then
    // logs apply and two changes, and closes the picker.
    EXPECT_EQ(Events,
              (std::vector<String>{"select popup 000000>000000", "select popup 000000>20203E",
                                   "apply window 000000>20203E", "change window 000000>20203E",
                                   "change popup 000000>20203E"}));

    Events.clear();
    Popup->DropDown(Anchor);
    ZynPumpMessages();
    TZYNDrawButton* Custom2 = Picker()->GetCustomButton(2);
    ClickPicker(Custom2->GetLeft() + 60, Custom2->GetTop() + 10);
    EXPECT_FALSE(Picker()->GetVisible());
    EXPECT_EQ(Popup->GetCurrent(), clNone);
    // A custom button reports its own event instead of apply, then the same two changes.
    EXPECT_EQ(Events, (std::vector<String>{"custom2 window 20203E>1FFFFFFF",
                                           "change window 20203E>1FFFFFFF",
                                           "change popup 20203E>1FFFFFFF"}));
}

TEST_F(ColorPopupTest, DropDownSitsUnderItsControlAndClosesWhenAnotherWindowIsActivated) {
    Popup->DropDown(Anchor);
    ZynPumpMessages();
    RECT Below, Window;
    GetWindowRect(Anchor->GetHandle(), &Below);
    GetWindowRect(Picker()->GetHandle(), &Window);
    EXPECT_EQ(Window.left, Below.left);
    EXPECT_EQ(Window.top, Below.bottom);
    EXPECT_TRUE(Picker()->GetVisible());
    // The close button is shown only when the picker is shown modally through Popup.
    EXPECT_FALSE(Picker()->GetCloseButton()->GetVisible());  // modal showings only

    // Clicking the fixture's form activates another window, which closes the picker without
    // raising any event.
    ClickAt(Form.get(), 300, 200);
    EXPECT_FALSE(Picker()->GetVisible());
    EXPECT_TRUE(Events.empty());
}

}  // namespace
