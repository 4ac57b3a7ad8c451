// The explode effect draws its outlines on the screen as a form shows and hides.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

#include "platform/vcl/application.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/win32/screen.h"
#include "system/zyntformexplode.h"
#include "tests/windowfixture.h"

namespace {

class FormExplodeTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 80, 300, 200);
        Form->SetOnShow([this](TObject*) { ++Shows; });
        Form->SetOnHide([this](TObject*) { ++Hides; });
        Explode = new TZYNFormExplode(Form.get());
        Explode->SetDelay(0);
        ZynTraceScreenFocusRects(true);
    }
    void TearDown() override {
        ZynTraceScreenFocusRects(false);
        Form.reset();
        TWindowTest::TearDown();
    }
    void ShowAndPaint() {
        Form->Show();
        Application->ProcessMessages();
    }
    // Every outline is drawn an even number of times, so the screen is left as it was.
    static bool AllUndone(const std::vector<RECT>& Rects) {
        std::map<std::tuple<int, int, int, int>, int> Count;
        for (const RECT& R : Rects) ++Count[{R.left, R.top, R.right, R.bottom}];
        for (const auto& [R, N] : Count)
            if (N % 2) return false;
        return true;
    }
    std::unique_ptr<TForm> Form;
    TZYNFormExplode* Explode = nullptr;
    int Shows = 0, Hides = 0;
};

// The screen outside the form's rectangle, every fourth pixel.
std::vector<COLORREF> Outside(RECT Form) {
    std::vector<COLORREF> Pixels;
    for (int Y = 0; Y < GetSystemMetrics(SM_CYSCREEN); Y += 4)
        for (int X = 0; X < GetSystemMetrics(SM_CXSCREEN); X += 4)
            if (X < Form.left || X >= Form.right || Y < Form.top || Y >= Form.bottom)
                Pixels.push_back(ZynScreenPixel(X, Y));
    return Pixels;
}

TEST_F(FormExplodeTest, ShowingGrowsOutlinesFromTheMiddleToTheFormAndTakesThemOff) {
    Explode->SetNoOfSteps(4);
    ShowAndPaint();
    const std::vector<RECT> Rects = ZynScreenFocusRects();
    ASSERT_EQ(Rects.size(), 2u * 5 + 2);  // two passes of N + 1, then the flash
    EXPECT_EQ(Rects[0], (RECT{100 + 150 - 2, 80 + 100 - 2, 100 + 150 + 2, 80 + 100 + 2}));
    EXPECT_EQ(Rects[1], (RECT{Rects[0].left - 37, Rects[0].top - 24, Rects[0].right + 37,
                              Rects[0].bottom + 24}));  // whole steps: (target - start) / N
    EXPECT_EQ(Rects[5], Rects[0]);  // the second pass starts again
    EXPECT_EQ(Rects[10], (RECT{100, 80, 400, 280}));  // the flash: the form's bounds
    EXPECT_TRUE(AllUndone(Rects));
    EXPECT_EQ(Shows, 1);

    ZynTraceScreenFocusRects(true);
    Form->Hide();  // shrinking from the form to the middle
    const std::vector<RECT> Back = ZynScreenFocusRects();
    ASSERT_EQ(Back.size(), 12u);
    EXPECT_EQ(Back[0], (RECT{100, 80, 400, 280}));
    EXPECT_EQ(Back[11], Rects[0]);
    EXPECT_TRUE(AllUndone(Back));
    EXPECT_EQ(Hides, 1);
}

TEST_F(FormExplodeTest, StepsShowTypesAndTheFormsOwnHandlers) {
    Explode->SetNoOfSteps(0);  // one step: two rectangles a pass
    Explode->SetShowType(onShow);
    Explode->SetOnShowType(wsScreenTopLeft);  // the outlines cross the screen outside the form
    const RECT Bounds{100, 80, 400, 280};
    const std::vector<COLORREF> Before = Outside(Bounds);
    ShowAndPaint();
    EXPECT_EQ(Outside(Bounds), Before) << "the outlines left pixels behind";
    EXPECT_EQ(ZynScreenFocusRects().size(), 2u * 2 + 2);
    ZynTraceScreenFocusRects(true);
    Form->Hide();  // not animated, and the form still hears it
    EXPECT_TRUE(ZynScreenFocusRects().empty());
    EXPECT_EQ(Hides, 1);
    ShowAndPaint();  // shown again: animated again, the form's handler once more
    EXPECT_EQ(Shows, 2);
    EXPECT_EQ(ZynScreenFocusRects().size(), 6u);
}

TEST_F(FormExplodeTest, OnGetPointsMovesTheStartAnywhere) {
    Explode->SetNoOfSteps(2);
    Explode->SetOnShowType(wsCustompoint);
    Explode->SetCustomLeft(5);
    Explode->SetOnGetPoints([](TObject*, Integer& L, Integer& T, Integer& R, Integer& B) {
        EXPECT_EQ(L, 5);
        L = -50, T = 900, R = -40, B = 910;  // off the screen: used as it is
    });
    ShowAndPaint();
    const std::vector<RECT> Rects = ZynScreenFocusRects();
    ASSERT_FALSE(Rects.empty());
    EXPECT_EQ(Rects[0], (RECT{-50, 900, -40, 910}));
}

TEST_F(FormExplodeTest, TheOwnerMustBeAForm) {
    auto* Panel = new TPanel(Form.get());
    EXPECT_THROW(TZYNFormExplode{Panel}, EZYNOwnerFormNeeded);
}

}  // namespace
