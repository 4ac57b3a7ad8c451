// The mouse controller moves and fences the real (modelled) pointer of the session.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/datamodule.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "system/zynthookclass.h"
#include "system/zyntmousecontroller.h"
#include "platform/win32/scripteduser.h"
#include "tests/windowfixture.h"

namespace {

class MouseControllerTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 400, 300);
        Panel = new TPanel(Form.get());
        Panel->SetBounds(50, 40, 120, 80);
        Panel->SetParent(Form.get());
        Form->Show();
        ZynPumpMessages();
    }
    void TearDown() override {
        Form.reset();
        ClipCursor(nullptr);
        TWindowTest::TearDown();
    }
    static POINT Cursor() {
        POINT P{};
        GetCursorPos(&P);
        return P;
    }
    static RECT Fence() {
        RECT R{};
        GetClipCursor(&R);
        return R;
    }
    static RECT Screen() {
        return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
};

TEST_F(MouseControllerTest, FencesTheMouseIntoAControlUntilModesAreCancelled) {
    auto* Mouse = new TZYNMouseController(Form.get());
    SetCursorPos(5, 5);
    ASSERT_TRUE(Mouse->FenceAtControl(Panel));  // outside: moved to the top left first
    const POINT Origin = Panel->GetClientOrigin();
    EXPECT_EQ(Cursor(), Origin);
    const RECT Area{Origin.x, Origin.y, Origin.x + Panel->GetClientWidth(),
                    Origin.y + Panel->GetClientHeight()};
    EXPECT_EQ(Fence(), Area);
    ZynMouseMoveTo(POINT{700, 700});  // the user cannot leave it
    EXPECT_EQ(Cursor(), (POINT{Area.right - 1, Area.bottom - 1}));

    EXPECT_EQ(Mouse->FenceAt(TRect{10, 10, 10, 50}), 0);  // empty: nothing changes
    EXPECT_EQ(Fence(), Area);
    // Opening the window menu (Alt+Space) cancels modes: the fence goes.
    ZynWhenModal("").Key(VK_ESCAPE);
    ZynKeyPress(VK_SPACE, ZYN_ALT);
    ZynPumpMessages();
    EXPECT_EQ(Fence(), Screen());

    Mouse->FenceAt(TRect{200, 200, 300, 300});  // inside already: the pointer stays
    Mouse->PositionAt(250, 260);
    EXPECT_EQ(Cursor(), (POINT{250, 260}));
    Mouse->PositionAtControl(Panel);
    EXPECT_EQ(Cursor(), (POINT{200, 200}));  // the fence holds the pointer
    delete Mouse;  // going away lifts the fence
    EXPECT_EQ(Fence(), Screen());
    EXPECT_EQ(HookList->GetCount(), 0);
}

TEST_F(MouseControllerTest, TheOwnerMustBeAWindowedControl) {
    TDataModule Module(nullptr);
    EXPECT_THROW(TZYNMouseController{&Module}, EZYNOwnerFormNeeded);
    EXPECT_EQ(HookList->GetCount(), 0);
}

}  // namespace
