// Extended message boxes: built, shown and answered by the scripted user.
#include <gtest/gtest.h>

#include <map>

#include "platform/vcl/application.h"
#include "platform/win32/gdi.h"
#include "platform/win32/help.h"
#include "platform/win32/scripteduser.h"
#include "system/zyntmsgboxholder.h"
#include "tests/windowfixture.h"

namespace {

// Every test starts with a holder that holds one extended message, Box; Record builds a handler
// that checks that the sender is Box and logs its name in Fired.
class MsgBoxHolderTest : public TWindowTest {
protected:
    TZYNMsgBoxHolder Holder{nullptr};
    // Holder is declared first, so it is constructed before this initializer calls its
    // GetMessages.
    TZYNMessageEx* Box = Holder.GetMessages()->Add();
    std::vector<String> Fired;

    TNotifyEvent Record(const char* Name) {
        return [this, Name](TObject* Sender) {
            EXPECT_EQ(Sender, Box);
            Fired.push_back(Name);
        };
    }
    // Installs a logging handler for each modal-result event, including the one for a result not
    // otherwise listed.
    void RecordResults() {
        Box->SetOnmrNone(Record("OnmrNone"));
        Box->SetOnmrOk(Record("OnmrOk"));
        Box->SetOnmrCancel(Record("OnmrCancel"));
        Box->SetOnmrAbort(Record("OnmrAbort"));
        Box->SetOnmrRetry(Record("OnmrRetry"));
        Box->SetOnmrIgnore(Record("OnmrIgnore"));
        Box->SetOnmrYes(Record("OnmrYes"));
        Box->SetOnmrNo(Record("OnmrNo"));
        Box->SetOnmrAll(Record("OnmrAll"));
        Box->SetOnmrNoToAll(Record("OnmrNoToAll"));
        Box->SetOnmrYesToAll(Record("OnmrYesToAll"));
    }
};

// Long enough to wrap past five lines at the widths tested, which the layout test checks for
// itself.
const char* const LongText =
    "The backup of the mail folders could not be finished because the target disk ran out "
    "of space while the archive was written. Free some space on the target disk or choose "
    "another one in the settings, then start the backup again. The folders that were "
    "already copied are kept and will not be copied a second time.";

}  // namespace

TEST_F(MsgBoxHolderTest, DefaultBoxButtonsStayOpenAndTheCloseBoxGivesItsResult) {
    // A help file is set so the Help button has one to ask; it is cleared again at the end.
    Application->SetHelpFile("zyn.hlp");
    ZynClearHelpRequests();
    // The Help click must pass this context on, which is checked after the box closes.
    Box->GetHelpButton()->SetHelpContext(120);
    Box->SetOnBtn1Click(Record("OnBtn1Click"));
    Box->SetOnBtn2Click(Record("OnBtn2Click"));
    Box->SetOnBtn3Click(Record("OnBtn3Click"));
    Box->SetOnHelpClick(Record("OnHelpClick"));
    RecordResults();
    // The four buttons only fire their click handlers and keep the box open; the close box then
    // ends it with mrCancel, which fires the mrCancel event alone.
    ZynWhenModal("My Caption")
        .Inspect([&](HWND) {
            TZYNMsgForm* W = Box->GetWindow();
            ASSERT_NE(W, nullptr);
            // A new item uses the least width, 320, and 80 for each button.
            EXPECT_EQ(W->GetClientWidth(), 320);
            const char* Captions[] = {"&Ok", "&Cancel", "&Custom..", "&Help"};
            for (Integer I = 0; I < 4; ++I) {
                EXPECT_EQ(W->GetButton(I)->GetCaption(), Captions[I]);
                EXPECT_EQ(W->GetButton(I)->GetWidth(), 80);
            }
            EXPECT_EQ(W->GetCheckBox()->GetCaption(),
                      "Show this Dialog the next time this event occurs ?");
            EXPECT_TRUE(W->GetCheckBox()->GetChecked());
        })
        .Click("&Ok")
        .Click("&Cancel")
        .Click("&Custom..")
        .Click("&Help")
        .Close();
    const TModalResult Result = Holder.Execute(0);
    EXPECT_EQ(Result, mrCancel);
    EXPECT_EQ(Fired, (std::vector<String>{"OnBtn1Click", "OnBtn2Click", "OnBtn3Click",
                                          "OnHelpClick", "OnmrCancel"}));
    ASSERT_FALSE(ZynHelpRequests().empty());
    EXPECT_EQ(ZynHelpRequests().back().Data, 120u);
    // The window is freed by the time Execute returns.
    EXPECT_EQ(Box->GetWindow(), nullptr);
    Application->SetHelpFile("");
}

TEST_F(MsgBoxHolderTest, LayoutFollowsTheTextHeightAndTheWidth) {
    struct TCase {
        const char* Text;
        Integer FormWidth;
        bool Long;
    };
    // Widths 200, 320 and 400: the short text keeps the fixed height, while the long one makes the
    // box taller.
    const TCase Cases[] = {{"Short.", 200, false}, {LongText, 320, true}, {LongText, 400, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.FormWidth);
        Box->SetMessage(C.Text);
        Box->SetFormWidth(320);
        // 200 is below the 320 minimum and is dropped, leaving the 320 set just before.
        Box->SetFormWidth(C.FormWidth);  // below 320 is ignored
        // The expected client width: 200 gives 320, the other widths stay as set.
        const Integer Width = std::max(C.FormWidth, 320);
        EXPECT_EQ(Box->GetFormWidth(), Width);
        ZynWhenModal()
            .Inspect([&](HWND) {
                TZYNMsgForm* W = Box->GetWindow();
                const Integer H = W->GetLineHeight();
                const RECT& T = W->GetTextRect();
                const Integer TextHeight = T.bottom - T.top;
                // Guards the cases themselves: a long case must produce text at least five button
                // rows tall, and a short one less.
                EXPECT_EQ(C.Long, TextHeight >= 5 * (H + 10)) << "a case of the wrong kind";
                EXPECT_EQ(W->GetClientWidth(), Width);
                // A short text gets a fixed height of six times H + 10; a long one gets its text
                // height plus H + 10.
                EXPECT_EQ(W->GetClientHeight(), C.Long ? TextHeight + H + 10 : 6 * (H + 10));
                EXPECT_EQ(T.left, 57);
                // The text ends left of the buttons: at width 320 its right edge is at most 320 -
                // 108 = 212.
                EXPECT_LE(T.right, Width - 10 - 80 - 18);
                for (Integer I = 0; I < 4; ++I) {
                    // Buttons stack at the right, 85 from the edge: at 320 they sit at x 235 and
                    // step down by H + 12 from y 4.
                    EXPECT_EQ(W->GetButton(I)->GetLeft(), Width - 85);
                    EXPECT_EQ(W->GetButton(I)->GetTop(), 4 + I * (H + 12));
                    EXPECT_EQ(W->GetButton(I)->GetHeight(), H + 10);
                }
                // The bevel stops H + 13 above the bottom, 9 pixels above the check box's top at H
                // + 4; at 320 it is 225 wide and the check box 318.
                EXPECT_EQ(W->GetBevel()->GetHeight(), W->GetClientHeight() - H - 13);
                EXPECT_EQ(W->GetBevel()->GetWidth(), Width - 95);
                EXPECT_EQ(W->GetCheckBox()->GetTop(), W->GetClientHeight() - H - 4);
                EXPECT_EQ(W->GetCheckBox()->GetWidth(), Width - 2);
            })
            .Close();
        Holder.Execute(0);
    }
}

TEST_F(MsgBoxHolderTest, ACustomTypeWithoutIconHasNoPictureAndTheTextAtFourteen) {
    Box->SetMsgType(mtCustom);
    ZynWhenModal()
        .Inspect([&](HWND) {
            // Without an icon, the text moves from 57 to 14 and the image holds no graphic.
            EXPECT_EQ(Box->GetWindow()->GetTextRect().left, 14);
            EXPECT_EQ(Box->GetWindow()->GetImage()->GetPicture()->GetGraphic(), nullptr);
        })
        .Close();
    Holder.Execute(0);
}

TEST_F(MsgBoxHolderTest, EachTypeShowsItsPicture) {
    const std::pair<TMsgDlgType, const char*> Types[] = {{mtWarning, "ZYNMSGEXWARNING"},
                                                         {mtError, "ZYNMSGEXERROR"},
                                                         {mtInformation, "ZYNMSGEXINFORMATION"},
                                                         {mtConfirmation, "ZYNMSGEXCONFIRMATION"}};
    for (const auto& [Type, Name] : Types) {
        SCOPED_TRACE(Name);
        TBitmap Picture;
        // Each type's picture is a bitmap resource of the system instance, 32 pixels wide.
        Picture.LoadFromResourceName(ZynSystemInstance(), Name);
        ASSERT_EQ(Picture.GetWidth(), 32);
        // The middle of every picture is part of its symbol, not the transparent background.
        const COLORREF Expected = GetPixel(Picture.GetCanvas()->GetHandle(), 16, 16);
        ASSERT_NE(Expected, RGB(255, 0, 255));
        Box->SetMsgType(Type);
        ZynWhenModal()
            .Inspect([&](HWND Window) {
                HDC DC = GetDC(Window);
                // The bitmap's centre at 16,16 must show at window pixel 31,26, so the picture is
                // drawn with its top left at 15,10.
                EXPECT_EQ(GetPixel(DC, 15 + 16, 10 + 16), Expected);
                ReleaseDC(Window, DC);
            })
            .Close();
        Holder.Execute(0);
    }
}

TEST_F(MsgBoxHolderTest, EachModalResultFiresItsEvent) {
    // 11 matches none of the listed results, so the event for no result fires.
    const std::pair<TModalResult, const char*> Cases[] = {{mrOk, "OnmrOk"},
                                                          {mrCancel, "OnmrCancel"},
                                                          {mrAbort, "OnmrAbort"},
                                                          {mrRetry, "OnmrRetry"},
                                                          {mrIgnore, "OnmrIgnore"},
                                                          {mrYes, "OnmrYes"},
                                                          {mrNo, "OnmrNo"},
                                                          {mrAll, "OnmrAll"},
                                                          {mrNoToAll, "OnmrNoToAll"},
                                                          {mrYesToAll, "OnmrYesToAll"},
                                                          {11, "OnmrNone"}};
    RecordResults();
    for (const auto& [Result, Event] : Cases) {
        SCOPED_TRACE(Event);
        Fired.clear();
        // The third button returns whatever result it is given.
        Box->GetMsgButton3()->SetModalResult(Result);
        ZynWhenModal().Click("&Custom..");
        EXPECT_EQ(Holder.Execute(0), Result);
        EXPECT_EQ(Fired, std::vector<String>{Event});
    }
}

TEST_F(MsgBoxHolderTest, TheUserSuppressesTheBoxAndForceExecuteStillShowsIt) {
    Box->SetOnCheckClick(Record("OnCheckClick"));
    RecordResults();
    // Clicking the check box unchecks show-again before the close.
    ZynWhenModal().Click("Show this Dialog the next time this event occurs ?").Close();
    Holder.Execute(0);
    // The window's check box state is carried back to the item when the box closes.
    EXPECT_FALSE(Box->GetCheckBox()->GetChecked());
    EXPECT_EQ(Box->GetCheckBox()->GetState(), cbUnchecked);

    Fired.clear();
    EXPECT_EQ(Holder.Execute(0), 0);  // no script: a window would fail the test
    EXPECT_TRUE(Fired.empty());
    // An index past the end returns 0 from both Execute and ForceExecute.
    EXPECT_EQ(Holder.Execute(1), 0);
    EXPECT_EQ(Holder.ForceExecute(1), 0);
    EXPECT_EQ(Holder.Execute(-1), 0);

    ZynWhenModal()
        .Inspect([&](HWND) {
            TCheckBox* Check = Box->GetWindow()->GetCheckBox();
            // A forced showing disables the check box and shows it unchecked, so the user cannot
            // switch it back on from here.
            EXPECT_FALSE(Check->GetEnabled());
            EXPECT_FALSE(Check->GetChecked());
        })
        .Close();
    // The close box still fires the result event even though the box was suppressed.
    EXPECT_EQ(Holder.ForceExecute(0), mrCancel);
    EXPECT_EQ(Fired, std::vector<String>{"OnmrCancel"});
}

TEST_F(MsgBoxHolderTest, CheckBoxSettingsChangeOnlyTheirOwnWindow) {
    TZYNMessageEx* Other = Holder.GetMessages()->Add();
    // A new item's switch and state agree.
    EXPECT_TRUE(Other->GetCheckBox()->GetChecked());
    EXPECT_EQ(Other->GetCheckBox()->GetState(), cbChecked);
    ZynWhenModal()
        .Inspect([&](HWND) {
            TCheckBox* Shown = Box->GetWindow()->GetCheckBox();
            // Another item's settings leave Box's shown check box alone, while changes to Box's
            // own settings reach its open window.
            Other->GetCheckBox()->SetChecked(false);
            EXPECT_TRUE(Shown->GetChecked());
            Box->GetCheckBox()->SetAllowGrayed(true);
            Box->GetCheckBox()->SetState(cbGrayed);
            EXPECT_TRUE(Shown->GetAllowGrayed());
            EXPECT_EQ(Shown->GetState(), cbGrayed);
        })
        .Close();
    Holder.Execute(0);
    EXPECT_FALSE(Box->GetCheckBox()->GetChecked());  // grayed is not "show again"
}

TEST_F(MsgBoxHolderTest, TheDefaultButtonTakesTheFocusOnlyWhenItCan) {
    Box->GetMsgButton1()->SetDefault(true);
    Box->GetMsgButton3()->SetDefault(true);
    Box->GetMsgButton2()->SetDefault(true);
    // Only one button can be the default: making Button2 the default cleared the other two.
    EXPECT_FALSE(Box->GetMsgButton1()->GetDefault());
    EXPECT_FALSE(Box->GetMsgButton3()->GetDefault());
    struct TCase {
        bool Visible, Enabled, Focused;
    };
    for (const TCase& C :
         {TCase{true, true, true}, TCase{false, true, false}, TCase{true, false, false}}) {
        // The trace value is 3, 1 or 2 for visible and enabled, hidden, and disabled.
        SCOPED_TRACE(C.Visible * 2 + C.Enabled);
        Box->GetMsgButton2()->SetVisible(C.Visible);
        Box->GetMsgButton2()->SetEnabled(C.Enabled);
        ZynWhenModal()
            .Inspect([&](HWND) {
                // Button index 1 in the window is MsgButton2.
                TBitBtn* Button = Box->GetWindow()->GetButton(1);
                EXPECT_EQ(Box->GetWindow()->GetActiveControl() == Button, C.Focused);
                EXPECT_EQ(GetFocus() == Button->GetHandle(), C.Focused);
            })
            .Close();
        Holder.Execute(0);
    }
}

TEST_F(MsgBoxHolderTest, BeforePopupChangesTheTextAndAnExceptionThereLeavesNoWindow) {
    Box->SetMessage("Disk %d is full");
    // Both hooks edit only the text shown; the stored message keeps its %d.
    Box->SetBeforePopup([](TObject*, String& Text) { Text.replace(Text.find("%d"), 2, "2"); });
    Holder.SetBeforePopup([](TObject*, String& Text) { Text += "!"; });
    ZynWhenModal()
        .Inspect([&](HWND) { EXPECT_EQ(Box->GetWindow()->GetMessageText(), "Disk 2 is full!"); })
        .Close();
    Holder.Execute(0);
    EXPECT_EQ(Box->GetMessage(), "Disk %d is full");

    Holder.SetBeforePopup([](TObject*, String&) { throw Exception("refused"); });
    // The hook's exception reaches the caller of Execute, and Box has no window afterwards.
    EXPECT_THROW(Holder.Execute(0), Exception);  // the fixture checks that no window is left
    EXPECT_EQ(Box->GetWindow(), nullptr);
}

TEST_F(MsgBoxHolderTest, AssignCopiesEverySetting) {
    Box->SetMessage("Copied");
    Box->SetCaption("Title");
    Box->SetFormWidth(400);
    Box->SetButtonwidth(100);
    Box->SetMsgType(mtError);
    Box->SetSound(bQuestion);
    Box->GetFont()->SetSize(14);
    Box->GetMsgButton2()->SetDefault(true);
    Box->GetMsgButton2()->SetModalResult(mrNo);
    Box->GetMsgButton3()->SetVisible(false);
    Box->GetHelpButton()->SetHelpContext(7);
    Box->GetCheckBox()->SetChecked(false);
    Box->SetOnmrNo(Record("OnmrNo"));
    TZYNMsgBoxHolder Copy(nullptr);
    // SetMessages copies the whole collection into the other holder, including buttons, check box,
    // font and handlers.
    Copy.SetMessages(Holder.GetMessages());
    TZYNMessageEx* C = Copy.GetMessages()->GetZYNMessageEx(0);
    EXPECT_EQ(C->GetMessage(), "Copied");
    EXPECT_EQ(C->GetCaption(), "Title");
    EXPECT_EQ(C->GetFormWidth(), 400);
    EXPECT_EQ(C->GetButtonwidth(), 100);
    EXPECT_EQ(C->GetMsgType(), mtError);
    EXPECT_EQ(C->GetSound(), bQuestion);
    EXPECT_EQ(C->GetFont()->GetSize(), 14);
    EXPECT_TRUE(C->GetMsgButton2()->GetDefault());
    EXPECT_EQ(C->GetMsgButton2()->GetModalResult(), mrNo);
    EXPECT_FALSE(C->GetMsgButton3()->GetVisible());
    EXPECT_EQ(C->GetHelpButton()->GetHelpContext(), 7);
    EXPECT_FALSE(C->GetCheckBox()->GetChecked());
    EXPECT_TRUE(static_cast<bool>(C->GetOnmrNo()));
    // Assigning from a font, which is not a message, raises EConvertError.
    EXPECT_THROW(C->Assign(C->GetFont()), EConvertError);
}
