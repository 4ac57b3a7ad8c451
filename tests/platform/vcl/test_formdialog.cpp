// A form's dialog behaviour: Enter, Esc and Tab with buttons, ModalResult ending ShowModal,
// where Position puts the form, and the focus of ActiveControl.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "tests/windowfixture.h"

namespace {

// The fixture builds a 300 × 200 form titled "Dialog" with an edit, a default OK button returning
// mrOk and a cancel button returning mrCancel.
class FormDialogTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr, 0);
        Form->SetCaption("Dialog");
        Form->SetBounds(50, 50, 300, 200);
        Edit = Add<TEdit>(10, 10);
        Ok = Add<TButton>(10, 100);
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        Cancel = Add<TButton>(100, 100);
        Cancel->SetCancel(true);
        Cancel->SetModalResult(mrCancel);
    }
    void TearDown() override {
        // The form is freed before the base fixture's own teardown runs.
        Form.reset();
        TWindowTest::TearDown();
    }
    template <class T>
    T* Add(int X, int Y) {
        auto* C = new T(Form.get());
        C->SetBounds(X, Y, 75, 23);
        C->SetParent(Form.get());
        return C;
    }

public:
    std::unique_ptr<TForm> Form;
    TEdit* Edit = nullptr;
    TButton *Ok = nullptr, *Cancel = nullptr;
};

TEST_F(FormDialogTest, EnterAndEscPressTheDefaultAndCancelButtons) {
    struct TCase {
        const char* What;
        Byte Key;
        std::function<void(FormDialogTest&)> Prepare;
        TModalResult Expected;
    };
    // A hidden or disabled default button ignores Enter. A focused button takes Enter itself, so
    // Enter on Cancel gives mrCancel.
    const TCase Cases[] = {
        {"Enter", VK_RETURN, nullptr, mrOk},
        {"Esc", VK_ESCAPE, nullptr, mrCancel},
        {"Enter, hidden default", VK_RETURN, [](FormDialogTest& T) { T.Ok->Hide(); }, mrNone},
        {"Enter, disabled default", VK_RETURN, [](FormDialogTest& T) { T.Ok->SetEnabled(false); },
         mrNone},
        {"Enter on the focused cancel button", VK_RETURN,
         [](FormDialogTest& T) { T.Cancel->SetFocus(); }, mrCancel},
    };
    Form->Show();
    Application->ProcessMessages();
    // Every case starts from the same state: Ok visible and enabled, the focus in Edit and the
    // modal result cleared, because the previous case may have changed any of them.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Ok->Show();
        Ok->SetEnabled(true);
        Edit->SetFocus();
        Form->SetModalResult(mrNone);
        if (C.Prepare) C.Prepare(*this);
        ZynKeyPress(C.Key);
        Application->ProcessMessages();
        EXPECT_EQ(Form->GetModalResult(), C.Expected);
        if (C.Expected == mrNone) {
            EXPECT_FALSE(Ok->Focused());  // nor does it take the focus
        }
    }
}

TEST_F(FormDialogTest, ShowModalEndsWithTheButtonsModalResult) {
    for (auto [Key, Expected] : {std::pair{VK_RETURN, mrOk}, std::pair{VK_ESCAPE, mrCancel}}) {
        // The script types "abc" into the focused edit, then presses the key that ends the modal
        // loop.
        ZynWhenModal("Dialog").Type("abc").Key(Key);
        EXPECT_EQ(Form->ShowModal(), Expected);
        EXPECT_FALSE(Form->GetVisible());
    }
    EXPECT_EQ(Edit->GetText(), "abcabc");  // the edit had the focus as the first tab stop
}

TEST_F(FormDialogTest, TabMovesTheFocusInTabOrder) {
    // Tab order 0 puts Cancel first. From Edit, Tab goes to Ok, wraps to Cancel, then returns to
    // Edit, and Shift+Tab steps back to Cancel.
    Cancel->SetTabOrder(0);  // Cancel, Edit, Ok
    Form->SetActiveControl(Edit);
    Form->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(Edit->Focused());
    std::vector<TWinControl*> Seen;
    for (UINT Mods : {0u, 0u, 0u, unsigned(ZYN_SHIFT)}) {
        ZynKeyPress(VK_TAB, Mods);
        Application->ProcessMessages();
        Seen.push_back(Form->GetActiveControl());
    }
    EXPECT_EQ(Seen, (std::vector<TWinControl*>{Ok, Cancel, Edit, Cancel}));
    Form->SetActiveControl(Ok);  // setting it on a showing form focuses
    EXPECT_TRUE(Ok->Focused());
}

TEST_F(FormDialogTest, PositionPlacesTheFormWhenShown) {
    const int Sw = GetSystemMetrics(SM_CXSCREEN), Sh = GetSystemMetrics(SM_CYSCREEN);
    TForm Main(nullptr);
    Main.SetBounds(0, 0, 500, 400);
    Main.Show();
    struct TCase {
        TPosition Position;
        POINT Expected;
    };
    // For a centred case the form is 300 × 200, so a 1024-wide screen would put its left edge at
    // (1024 - 300) / 2 = 362.
    const TCase Cases[] = {
        {poDesigned, {50, 50}},
        {poScreenCenter, {(Sw - 300) / 2, (Sh - 200) / 2}},
        {poDesktopCenter, {(Sw - 300) / 2, (Sh - 200) / 2}},
        {poOwnerFormCenter, {(Sw - 300) / 2, (Sh - 200) / 2}},  // no owner form: the screen
    };
    for (const TCase& C : Cases) {
        // The bounds are reset in each case, because the case before may have moved the form.
        Form->SetBounds(50, 50, 300, 200);
        Form->SetPosition(C.Position);
        Form->Show();
        EXPECT_EQ(Form->GetLeft(), C.Expected.x) << int(C.Position);
        EXPECT_EQ(Form->GetTop(), C.Expected.y) << int(C.Position);
        Form->Hide();
    }
}

}  // namespace
