// The form manager on a shown form: caption buttons on the screen and under the mouse, limits,
// the store, styles, dropped files, and the one-per-form rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/win32/dropfiles.h"
#include "platform/win32/screen.h"
#include "system/zynthookclass.h"
#include "system/zyntformmanager.h"
#include "system/zyntstoredata.h"
#include "tests/windowfixture.h"

namespace {

class FormManagerTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName("Main");
        Form->SetBounds(100, 100, 420, 300);
        Manager = new TZYNFormManager(Form.get());
        Form->Show();
        ZynPumpMessages();
    }
    void TearDown() override {
        Form.reset();
        EXPECT_EQ(HookList->GetCount(), 0);
        TWindowTest::TearDown();
    }
    // A point of a caption button on the screen.
    POINT OnScreen(const TZYNCButton* B, int DX = 0, int DY = 0) const {
        RECT W;
        GetWindowRect(Form->GetHandle(), &W);
        const TRect A = B->GetArea();
        return POINT{W.left + (A.left + A.right) / 2 + DX, W.top + (A.top + A.bottom) / 2 + DY};
    }
    std::unique_ptr<TForm> Form;
    TZYNFormManager* Manager = nullptr;
};

TEST_F(FormManagerTest, CaptionButtonsSitLeftOfTheSystemButtonsAndClickOnRelease) {
    TZYNCButton* First = Manager->GetButtons()->Add();
    TZYNCButton* Second = Manager->GetButtons()->Add();
    First->SetColor(clRed);
    Second->SetColor(clLime);
    Second->SetWidth(10);
    ZynPumpMessages();
    // Thick frame, system menu and boxes: the offset is the frame, three button widths less 2.
    const int Offset = GetSystemMetrics(SM_CXFRAME) + 3 * GetSystemMetrics(SM_CXSIZE) - 2;
    const int Top = GetSystemMetrics(SM_CYFRAME) + 2;
    EXPECT_EQ(First->GetArea(), (TRect{420 - Offset - GetSystemMetrics(SM_CXSIZE) - 1, Top,
                                       420 - Offset - 3,
                                       Top + GetSystemMetrics(SM_CYSIZE) - 4}));
    EXPECT_EQ(Second->GetArea().right, First->GetArea().left - 1);
    EXPECT_EQ(Second->GetArea().left, First->GetArea().left - GetSystemMetrics(SM_CXSIZE) - 10 - 1);
    const POINT Red = OnScreen(First), Lime = OnScreen(Second);
    EXPECT_EQ(ZynScreenPixel(Red.x, Red.y), ColorRefOf(clRed));
    EXPECT_EQ(ZynScreenPixel(Lime.x, Lime.y), ColorRefOf(clLime));

    int Clicks = 0;
    First->SetOnClick([&](TObject* S) {
        EXPECT_EQ(S, First);
        ++Clicks;
    });
    ZynMouseClick(OnScreen(First));
    ZynPumpMessages();
    EXPECT_EQ(Clicks, 1);
    // Pressed, it shows down while the mouse is over it and up when the mouse leaves it.
    ZynMouseMoveTo(OnScreen(First));
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ZynPumpMessages();
    EXPECT_TRUE(First->GetDown());
    ZynMouseMoveTo(POINT{OnScreen(First).x, OnScreen(First).y + 80});
    ZynPumpMessages();
    EXPECT_FALSE(First->GetDown());
    ZynMouseMoveTo(OnScreen(First));
    ZynPumpMessages();
    EXPECT_TRUE(First->GetDown());
    ZynMouseMoveTo(POINT{OnScreen(First).x, OnScreen(First).y + 80});
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);  // released off it: no click
    ZynPumpMessages();
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(First->GetDown());
    EXPECT_EQ(Form->GetBoundsRect(), (RECT{100, 100, 520, 400}));  // the press moved nothing
    First->SetEnabled(false);  // a disabled button fires nothing
    ZynMouseClick(OnScreen(First));
    ZynPumpMessages();
    EXPECT_EQ(Clicks, 1);

    First->SetVisible(false);  // hidden: the second keeps its place, the first is not drawn
    ZynPumpMessages();
    EXPECT_EQ(Second->GetArea().right, First->GetArea().left - 1);
    EXPECT_NE(ZynScreenPixel(Red.x, Red.y), ColorRefOf(clRed));

    // Without a caption the title bar goes, and the buttons with it.
    Manager->SetProperties(Manager->GetProperties() - TZYNFormPropertySet{wsCaption});
    ZynPumpMessages();
    EXPECT_NE(GetWindowLong(Form->GetHandle(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    const POINT Now = OnScreen(Second);
    EXPECT_NE(ZynScreenPixel(Now.x, Now.y), ColorRefOf(clLime));
}

TEST_F(FormManagerTest, LimitsStoreAndDroppedFiles) {
    Manager->GetConstraints()->SetMinWidth(300);
    RECT W;
    GetWindowRect(Form->GetHandle(), &W);
    const POINT Edge{W.right - 2, (W.top + W.bottom) / 2};
    ZynMouseDrag(Edge, POINT{Edge.x - 250, Edge.y});
    ZynPumpMessages();
    EXPECT_EQ(Form->GetWidth(), 300);

    auto* Store = new TZYNStoreData(Form.get());
    Store->GetDataStore()->SetDatatype(sIniFile);
    Store->GetDataStore()->GetInifile()->SetIniFilename(String(std::getenv("HOME")) + "/f.ini");
    Manager->GetFormStore()->SetStore(Store);
    Manager->GetFormStore()->SetStoreKey("App");
    Manager->GetFormStore()->SetSize(true);
    Manager->GetFormStore()->SetLocation(true);
    Manager->GetFormStore()->SetState(true);
    Form->SetWindowState(wsMaximized);
    ZynPumpMessages();
    SendMessage(Form->GetHandle(), WM_CLOSE, 0, 0);  // closed: the state is saved, not the
    ZynPumpMessages();                               // maximised bounds
    EXPECT_EQ(Store->ReadInt("AppMain_WindowState", 0), 3);
    EXPECT_EQ(Store->ReadInt("AppMain_Width", 0), 300);
    Form->SetWindowState(wsNormal);
    Form->Show();
    Manager->LoadStore();  // reopened: maximised again
    EXPECT_EQ(Form->GetWindowState(), wsMaximized);

    Form->SetWindowState(wsNormal);
    Manager->SetProperties(Manager->GetProperties() + TZYNFormPropertySet{wsexAcceptFiles});
    std::vector<String> Each;
    Integer Count = 0;
    Manager->SetOnDropFiles([&](TObject*, Integer, Integer, TStringList*, Integer N) { Count = N; });
    Manager->SetOnEachDroppedFile([&](TObject*, const String& F) { Each.push_back(F); });
    const std::vector<String> Files{"/home/u/One.txt", "/srv/" + String(260, 'z'), "/x y/3"};
    ASSERT_TRUE(ZynDropFiles(Form->ClientToScreen(POINT{20, 20}), Files));
    ZynPumpMessages();
    EXPECT_EQ(Count, 3);
    EXPECT_EQ(Each, Files);
    EXPECT_EQ(ZynLiveDropCount(), 0);
}

TEST_F(FormManagerTest, OneManagerPerFormAndARefusedOneLeavesNoHook) {
    const Integer Hooks = HookList->GetCount();
    EXPECT_THROW(TZYNFormManager{Form.get()}, EZYNDuplicateError);
    EXPECT_EQ(HookList->GetCount(), Hooks);
}

}  // namespace

namespace {

TEST_F(FormManagerTest, AFormDocksIntoAPanelOfAnotherForm) {
    TForm Host(nullptr);
    Host.SetBounds(50, 50, 500, 400);
    auto* Panel = new TPanel(&Host);
    Panel->SetBounds(10, 10, 300, 200);
    Panel->SetParent(&Host);
    Host.Show();
    auto* Own = new TPanel(Form.get());
    Own->SetParent(Form.get());
    Manager->SetParent(Own);  // a panel of the form itself is refused
    EXPECT_EQ(Manager->GetParent(), nullptr);
    Manager->SetParentAlign(alClient);
    Manager->SetParent(Panel);
    ZynPumpMessages();
    EXPECT_EQ(Form->GetParent(), Panel);
    EXPECT_EQ(::GetParent(Form->GetHandle()), Panel->GetHandle());
    EXPECT_EQ(Form->GetWidth(), Panel->GetClientWidth());
    EXPECT_FALSE(GetWindowLong(Form->GetHandle(), GWL_STYLE) & WS_DLGFRAME);  // docked: no frame
    Manager->SetParent(nullptr);  // undocked: a window of its own again
    ZynPumpMessages();
    EXPECT_EQ(Form->GetParent(), nullptr);
    EXPECT_EQ(::GetParent(Form->GetHandle()), nullptr);
    EXPECT_TRUE(IsWindowVisible(Form->GetHandle()));
}

}  // namespace
