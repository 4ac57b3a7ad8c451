// A shown form to put controls on, with the injected clicks and the screen reads that tests of
// controls share.
#pragma once

#include <functional>
#include <memory>

#include "platform/vcl/forms.h"
#include "platform/win32/screen.h"
#include "tests/windowfixture.h"

class TFormTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName("Form1");
        Form->SetBounds(100, 100, 420, 320);
        Form->Show();
        ZynPumpMessages();
    }
    void TearDown() override {
        Form.reset();
        TWindowTest::TearDown();
    }

public:  // for the tables of cases that make controls
    template <class T>
    T* Add(int X, int Y, int W, int H, const char* Name, TWinControl* Parent = nullptr) {
        auto* C = new T(Form.get());
        C->SetName(Name);
        C->SetBounds(X, Y, W, H);
        C->SetParent(Parent ? Parent : Form.get());
        ZynPumpMessages();
        return C;
    }
    static void ClickAt(TControl* C, int X, int Y) {
        ZynMouseClick(C->ClientToScreen(POINT{X, Y}));
        ZynPumpMessages();
    }
    // The screen pixel at a point of a control (graphic controls included).
    static COLORREF PixelAt(TControl* C, int X, int Y) {
        const POINT P = C->ClientToScreen(POINT{X, Y});
        return ZynScreenPixel(P.x, P.y);
    }
    // How many pixels of the control's rectangle have Color.
    static int CountColor(TControl* C, COLORREF Color) {
        int N = 0;
        for (int Y = 0; Y < C->GetHeight(); ++Y)
            for (int X = 0; X < C->GetWidth(); ++X) N += PixelAt(C, X, Y) == Color;
        return N;
    }
    void Repaint() {
        Form->Invalidate();
        ZynPumpMessages();
    }
    std::unique_ptr<TForm> Form;
};
