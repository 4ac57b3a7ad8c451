// Hot spots on a form and on an image, reached by the injected mouse.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/classes/formfile.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "system/zynthookclass.h"
#include "system/zynthotspotmanager.h"
#include "tests/windowfixture.h"

namespace {

// Each test gets a 400 by 300 form at screen 100,100 that logs its own mouse-downs, plus a manager
// owned by the form, so freeing the form also frees the manager.
class HotSpotTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName("Form1");
        Form->SetBounds(100, 100, 400, 300);
        Form->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, int, int) {
            Trace.push_back("form click");
        });
        Manager = new TZYNHotSpotManager(Form.get());
        Manager->SetName("Spots");
        Form->Show();
        ZynPumpMessages();
    }
    void TearDown() override {
        Form.reset();
        // With the form, and so the manager, gone, no hook entries may remain in HookList.
        EXPECT_EQ(HookList->GetCount(), 0);
        TWindowTest::TearDown();
    }
    // Adds a spot whose edges are in the form's client coordinates until a graphic control is set,
    // and returns it for further setup.
    TZYNHotSpot* Spot(const char* Name, TRect R) {
        TZYNHotSpot* S = Manager->GetHotSpots()->Add();
        S->SetHotSpotName(Name);
        S->SetSpotLeft(R.left);
        S->SetSpotTop(R.top);
        S->SetSpotRight(R.right);
        S->SetSpotBottom(R.bottom);
        return S;
    }
    // Records every event with the spot's name; the senders are checked on the way.
    void Watch() {
        Manager->SetOnEnter([this](TObject* S, TZYNHotSpot* H) { Note(S, "enter", H); });
        Manager->SetOnExit([this](TObject* S, TZYNHotSpot* H) { Note(S, "exit", H); });
        Manager->SetOnMouseOver([this](TObject* S, TZYNHotSpot* H) { Note(S, "over", H); });
        Manager->SetOnClick([this](TObject* S, TZYNHotSpot* H) {
            // Clicks are the one event whose sender is the spot itself; Note checks that the
            // manager is the sender of every other event.
            EXPECT_EQ(S, H);
            Trace.push_back("click " + H->GetHotSpotName());
        });
        Manager->SetOverNoHotSpots([this](TObject*) { Trace.push_back("none"); });
    }
    void Note(TObject* Sender, const char* What, TZYNHotSpot* H) {
        EXPECT_EQ(Sender, Manager);
        Trace.push_back(String(What) + " " + H->GetHotSpotName());
    }
    void MoveTo(int X, int Y) {
        // The injected mouse works in screen coordinates, so client points go through
        // ClientToScreen first.
        ZynMouseMoveTo(Form->ClientToScreen(POINT{X, Y}));
        ZynPumpMessages();
    }
    std::unique_ptr<TForm> Form;
    TZYNHotSpotManager* Manager = nullptr;
    std::vector<String> Trace;
};

TEST_F(HotSpotTest, MovesBetweenSpotsFireExitEnterAndOver) {
    Spot("A", TRect{10, 10, 100, 100});
    Spot("B", TRect{100, 10, 200, 100});  // shares A's right border line
    // An inactive spot covering both A and B never fires.
    Spot("Off", TRect{10, 10, 200, 100})->SetActive(false);
    Watch();
    MoveTo(50, 50);
    // A second point inside the same spot fires over, not another enter.
    MoveTo(60, 50);
    MoveTo(100, 50);  // on the common border: in neither
    MoveTo(150, 50);
    MoveTo(150, 100);  // the bottom line is outside too
    EXPECT_EQ(Trace, (std::vector<String>{"enter A", "over A", "exit A", "none", "enter B",
                                          "exit B", "none"}));
    // PreviousSpot is the index of the last spot left, B at 1; CurrentSpot -1 means the pointer is
    // in no spot.
    EXPECT_EQ(Manager->GetCurrentSpot(), -1);
    EXPECT_EQ(Manager->GetPreviousSpot(), 1);
}

TEST_F(HotSpotTest, OverlappingSpotsMakeOneTransitionPerMoveAndDeletionKeepsIndexes) {
    Spot("Big", TRect{10, 10, 200, 100});
    Spot("Small", TRect{50, 20, 100, 80});  // inside Big, and above it by its index
    Spot("Far", TRect{300, 10, 350, 100});
    Watch();
    // Each move with the exact events it must fire; passing from one spot straight into another
    // fires the exit before the enter.
    const struct {
        int X, Y;
        std::vector<String> Events;
    } Moves[] = {
        {20, 50, {"enter Big"}},
        {60, 50, {"exit Big", "enter Small"}},
        {70, 50, {"over Small"}},  // both contain it: Small stays, nothing else fires
        {150, 50, {"exit Small", "enter Big"}},
        {250, 50, {"exit Big", "none"}},
        {320, 50, {"enter Far"}},
    };
    for (const auto& M : Moves) {
        Trace.clear();
        MoveTo(M.X, M.Y);
        EXPECT_EQ(Trace, M.Events) << M.X << ", " << M.Y;
    }
    // The last move entered Far, at index 2, from no spot, hence the previous index of -1.
    EXPECT_EQ(Manager->GetCurrentSpot(), 2);
    EXPECT_EQ(Manager->GetPreviousSpot(), -1);
    // Deleting Big shifts Far from 2 to 1 and the current index follows, so the next move inside
    // Far fires over rather than enter.
    EXPECT_TRUE(Manager->GetHotSpots()->Delete(0));  // Far is index 1 now
    EXPECT_EQ(Manager->GetCurrentSpot(), 1);
    Trace.clear();
    MoveTo(330, 50);
    EXPECT_EQ(Trace, (std::vector<String>{"over Far"}));
    Manager->GetHotSpots()->Clear();
    EXPECT_EQ(Manager->GetCurrentSpot(), -1);
}

TEST_F(HotSpotTest, ClicksOnASpotAreTakenAndOthersReachTheForm) {
    TZYNHotSpot* A = Spot("A", TRect{10, 10, 100, 100});
    int Own = 0;
    // The spot's own OnClick gets the spot as both sender and spot, and runs besides the manager's
    // click event.
    A->SetOnClick([&](TObject* S, TZYNHotSpot* H) {
        EXPECT_EQ(S, A);
        EXPECT_EQ(H, A);
        ++Own;
    });
    Watch();
    ZynMouseClick(Form->ClientToScreen(POINT{50, 50}));
    ZynPumpMessages();
    ZynMouseClick(Form->ClientToScreen(POINT{250, 150}));
    ZynPumpMessages();
    EXPECT_EQ(Own, 1);
    // The click on A moves the pointer there first, so enter A precedes click A; the form logs
    // only the click outside every spot.
    EXPECT_EQ(Trace, (std::vector<String>{"enter A", "click A", "exit A", "none", "form click"}));
}

TEST_F(HotSpotTest, SpotsOnAnImageStayWithinItAndGoWithIt) {
    auto* Image = new TImage(Form.get());
    Image->SetBounds(200, 100, 60, 40);
    Image->SetParent(Form.get());
    TZYNHotSpot* S = Spot("I", TRect{0, 0, 100, 100});
    S->SetGraphicControl(Image);
    EXPECT_EQ(S->GetGraphicControl(), Image);
    S->SetSpotRight(100);  // kept within the image
    S->SetSpotBottom(100);
    // SpotRect is in the manager control's client coordinates: the image's origin 200,100 plus the
    // spot clipped to the 60 by 40 image gives 200,100,260,140.
    EXPECT_EQ(S->SpotRect(), (TRect{200, 100, 260, 140}));
    Watch();
    MoveTo(230, 120);
    EXPECT_EQ(Trace, (std::vector<String>{"enter I"}));

    auto* Elsewhere = new TPanel(Form.get());
    Elsewhere->SetParent(Form.get());
    auto* Other = new TImage(Form.get());
    Other->SetParent(Elsewhere);  // not on the manager's control: refused
    S->SetGraphicControl(Other);
    EXPECT_EQ(S->GetGraphicControl(), Image);
    delete Image;  // a freed control leaves the spot
    EXPECT_EQ(S->GetGraphicControl(), nullptr);
    // Making the panel the manager's control lets Other, which lives on the panel, be accepted.
    Manager->SetWinControl(Elsewhere);
    S->SetGraphicControl(Other);
    EXPECT_EQ(S->GetGraphicControl(), Other);
    Manager->SetWinControl(nullptr);  // the owner again: spots on other controls are cleared
    EXPECT_EQ(Manager->GetWinControl(), Form.get());
    EXPECT_EQ(S->GetGraphicControl(), nullptr);
    Trace.clear();
    MoveTo(50, 50);  // the manager still hears the mouse: the spot is (0, 0)-(60, 40) now
    // The edges stay clipped to 60 by 40 but are now measured from the form, so y 50 lies below
    // the bottom at 40 and the spot is left.
    EXPECT_EQ(Trace, (std::vector<String>{"exit I", "none"}));
}

TEST_F(HotSpotTest, SpotsAreKeptInFormFiles) {
    // TForm is registered so that the text can be read back into a form.
    RegisterClass<TForm>();
    auto* Image = new TImage(Form.get());
    Image->SetName("Picture");
    Image->SetBounds(10, 10, 200, 150);
    Image->SetParent(Form.get());
    TZYNHotSpot* S = Spot("Door", TRect{5, 6, 70, 80});
    S->SetGraphicControl(Image);
    S->SetActive(false);
    const String Text = ComponentToText(Form.get());
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TZYNHotSpotManager*>(Copy->FindComponent("Spots"));
    ASSERT_TRUE(Read);
    TZYNHotSpot* R = Read->GetHotSpots()->GetZYNHotSpot(0);
    EXPECT_EQ(R->GetHotSpotName(), "Door");
    EXPECT_EQ(R->GetGraphicControl(), Copy->FindComponent("Picture"));
    EXPECT_FALSE(R->GetActive());
    // Spot 5,6,70,80 on the image at 10,10 reads back as 15,16,80,90 in the form, so both the
    // edges and the image link survive.
    EXPECT_EQ(R->SpotRect(), (TRect{15, 16, 80, 90}));
    // Writing the copy yields the same text, so reading loses nothing that writing stored.
    EXPECT_EQ(ComponentToText(Copy.get()), Text);
}

}  // namespace
