/*
 * Draws outline rectangles on the screen while the owning form shows and hides. TakeOver puts
 * TOwnHandler objects into the form's OnShow, OnPaint and OnHide and keeps the handlers they
 * replace, and each own handler calls the kept one. FArmed gates the animation. OwnShow and
 * OwnHide animate only while it is set and then hand their event back to the kept handler.
 * OwnPaint sets it again and reinstalls all three handlers through TakeOver. ShowForm and HideForm
 * take a rectangle from GetSrect and run Animate between it and the form's bounds inside OnScreen,
 * which prepares and releases the screen DC.
 */
#include "system/zyntformexplode.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "platform/win32/gdi.h"

// These defaults equal the field initialisers in the header.
ZYN_PROPERTIES(TZYNFormExplode, TZYNSystemComponent) {
    using C = TZYNFormExplode;
    P.Add("NoOfSteps", &C::GetNoOfSteps, &C::SetNoOfSteps).Default(40);
    P.Add("ShowType", &C::GetShowType, &C::SetShowType).Default(onAlways);
    P.Add("Delay", &C::GetDelay, &C::SetDelay).Default(2);
    P.Add("OnShowType", &C::GetOnShowType, &C::SetOnShowType).Default(wsFormMiddle);
    P.Add("OnCloseType", &C::GetOnCloseType, &C::SetOnCloseType).Default(wsFormMiddle);
    P.Add("CustomLeft", &C::GetCustomLeft, &C::SetCustomLeft).Default(0);
    P.Add("CustomTop", &C::GetCustomTop, &C::SetCustomTop).Default(0);
    P.Add("CustomRight", &C::GetCustomRight, &C::SetCustomRight).Default(0);
    P.Add("CustomBottom", &C::GetCustomBottom, &C::SetCustomBottom).Default(0);
    P.Add("OnGetPoints", &C::GetOnGetPoints, &C::SetOnGetPoints);
}

TZYNFormExplode::TZYNFormExplode(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
    // This check runs before TakeOver, which reaches the form through Form(), a static_cast of the
    // owner.
    ZYNCheckOwner<TCustomForm>(this, AOwner);
    TakeOver();
}

// The form keeps the handlers it had before the component came.
TZYNFormExplode::~TZYNFormExplode() {
    // Nothing is put back while the form itself is being destroyed, because its events no longer
    // matter then.
    if (TCustomForm* F = Form(); F && !F->GetComponentState().Contains(csDestroying)) {
        F->SetOnShow(FSavedShow);
        F->SetOnPaint(FSavedPaint);
        F->SetOnHide(FSavedHide);
    }
}

TNotifyEvent TZYNFormExplode::Saved(const TNotifyEvent& Current,
                                    const TNotifyEvent& Before) const {
    // target gives nullptr unless the event holds a TOwnHandler. A handler bound to another
    // component counts as an ordinary one and is kept.
    const auto* Own = Current.target<TOwnHandler>();
    return Own && Own->Self == this ? Before : Current;
}

// Saves the form's handlers as they are now and puts the component's own in their place; each
// own handler hands on to the saved one. A handler that is still the component's own keeps
// the one saved before: saving it would make the event call itself for ever. (An own handler
// only calls a member: the form may replace the running handler, and nothing of it is touched
// afterwards.)
void TZYNFormExplode::TakeOver() {
    TCustomForm* F = Form();
    FSavedShow = Saved(F->GetOnShow(), FSavedShow);
    FSavedPaint = Saved(F->GetOnPaint(), FSavedPaint);
    FSavedHide = Saved(F->GetOnHide(), FSavedHide);
    F->SetOnShow(TOwnHandler{this, &TZYNFormExplode::OwnShow});
    F->SetOnPaint(TOwnHandler{this, &TZYNFormExplode::OwnPaint});
    F->SetOnHide(TOwnHandler{this, &TZYNFormExplode::OwnHide});
}

// The form's own handler is called at every showing, animated or not.
void TZYNFormExplode::OwnShow() {
    TCustomForm* F = Form();
    const TNotifyEvent Saved = FSavedShow;
    if ((FShowType == onAlways || FShowType == onShow) && FArmed) {
        OnScreen([&](HDC DC) { ShowForm(DC, F, FNoOfSteps); });
        FArmed = false;
        // Once the form has been animated, OnShow goes back to the kept handler, so later showings
        // call that handler directly until OwnPaint runs TakeOver again.
        F->SetOnShow(Saved);
    }
    if (Saved) Saved(F);
    Application->ProcessMessages();
}

void TZYNFormExplode::OwnPaint() {
    TCustomForm* F = Form();
    // Re-arms the animation. The next paint after a showing therefore brings the component's
    // handlers back.
    FArmed = true;
    F->SetOnPaint(FSavedPaint);
    if (FSavedPaint) FSavedPaint(F);
    Application->ProcessMessages();
    TakeOver();
}

// The form's own handler is called at every hiding, animated or not.
void TZYNFormExplode::OwnHide() {
    TCustomForm* F = Form();
    const TNotifyEvent Saved = FSavedHide;
    if ((FShowType == onAlways || FShowType == onHide) && FArmed) {
        OnScreen([&](HDC DC) { HideForm(DC, F, FNoOfSteps); });
        FArmed = false;
        Application->ProcessMessages();
        F->SetOnHide(Saved);
    }
    if (Saved) Saved(F);
    Application->ProcessMessages();
    // FArmed is set again at the end of every hiding, whether or not that hiding was animated.
    FArmed = true;
}

void TZYNFormExplode::GetSrect(Integer& Left, Integer& Top, Integer& Right, Integer& Bottom,
                               TZYNWipeType WipeType) {
    TCustomForm* F = Form();
    const Integer L = F->GetLeft(), T = F->GetTop(), W = F->GetWidth(), H = F->GetHeight();
    const Integer SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
    // Halves round away from zero. W = 301 gives 151, so with L = 100, wsFormMiddle yields left
    // 249 and right 253.
    const auto Half = [](Integer V) { return static_cast<Integer>(std::lround(V / 2.0)); };
    RECT R{};
    switch (WipeType) {
        case wsFormTopBorder: R = {L, T, L + W, T}; break;
        case wsFormBottomBorder: R = {L, T + H, L + W, T + H}; break;
        case wsFormLeftBorder: R = {L, T, L, T + H}; break;
        case wsFormRightBorder: R = {L + W, T, L + W, T + H}; break;
        case wsScreenTopBorder: R = {0, 0, SW, 0}; break;
        case wsScreenBottomBorder: R = {0, SH, SW, SH}; break;
        case wsScreenLeftBorder: R = {0, 0, 0, SH}; break;
        case wsScreenRightBorder: R = {SW, 0, SW, SH}; break;
        case wsFormTopLeft: R = {L, T, L + 5, T + 5}; break;
        case wsFormBottomLeft: R = {L, T + H - 5, L + 5, T + H}; break;
        // The right-hand corners give a left edge 5 greater than the right edge, and the
        // bottom-right ones also give a top greater than the bottom. Animate takes the four edges
        // exactly as they come.
        case wsFormTopRight: R = {L + W, T, L + W - 5, T + 5}; break;
        case wsFormBottomRight: R = {L + W, T + H, L + W - 5, T + H - 5}; break;
        case wsScreenTopLeft: R = {0, 0, 5, 5}; break;
        case wsScreenBottomLeft: R = {0, SH - 5, 5, SH}; break;
        case wsScreenTopRight: R = {SW, 0, SW - 5, 5}; break;
        case wsScreenBottomRight: R = {SW, SH, SW - 5, SH - 5}; break;
        case wsFormMiddle:
            R = {L + Half(W) - 2, T + Half(H) - 2, L + Half(W) + 2, T + Half(H) + 2};
            break;
        case wsScreenMiddle: R = {Half(SW) - 2, Half(SH) - 2, Half(SW) + 2, Half(SH) + 2}; break;
        // The Word custom fields widen to Integer here, and OnGetPoints below can still replace
        // every edge.
        case wsCustompoint: R = {FCustomLeft, FCustomTop, FCustomRight, FCustomBottom}; break;
    }
    Left = R.left;
    Top = R.top;
    Right = R.right;
    Bottom = R.bottom;
    if (FOnGetPoints) FOnGetPoints(this, Left, Top, Right, Bottom);
}

namespace {

RECT BoundsOf(const TCustomForm* F) {
    return RECT{F->GetLeft(), F->GetTop(), F->GetLeft() + F->GetWidth(),
                F->GetTop() + F->GetHeight()};
}

}  // namespace

void TZYNFormExplode::ShowForm(HDC DC, TCustomForm* F, Integer Steps) {
    Integer L, T, R, B;
    GetSrect(L, T, R, B, FOnShowType);
    // Showing runs from the wipe rectangle out to the form's bounds, and HideForm runs the same
    // path the other way.
    Animate(DC, RECT{L, T, R, B}, BoundsOf(F), Steps);
}

void TZYNFormExplode::HideForm(HDC DC, TCustomForm* F, Integer Steps) {
    Integer L, T, R, B;
    GetSrect(L, T, R, B, FOnCloseType);
    Animate(DC, BoundsOf(F), RECT{L, T, R, B}, Steps);
}

// N + 1 rectangles from the start by whole steps, drawn, then the same N + 1 again, which
// takes them off (the outlines are inverted pixels); the end rectangle flashes once.
void TZYNFormExplode::Animate(HDC DC, RECT From, RECT To, Integer Steps) {
    // A step count of 0 or less becomes 1, so the divisions below never divide by zero.
    const Integer N = Steps <= 0 ? 1 : Steps;
    // Integer division truncates toward zero. Going from left 249 to 100 in 40 steps gives -149 /
    // 40 = -3, so the last rectangle drawn has left 249 - 120 = 129.
    const RECT Step{(To.left - From.left) / N, (To.top - From.top) / N,
                    (To.right - From.right) / N, (To.bottom - From.bottom) / N};
    // Both passes start from From and repeat the same arithmetic. That is what makes the second
    // pass land exactly on the first pass's pixels.
    for (int Pass = 0; Pass < 2; ++Pass) {
        RECT R = From;
        for (Integer I = N; I >= 0; --I) {
            Pause();
            DrawFocusRect(DC, &R);
            R.left += Step.left;
            R.top += Step.top;
            R.right += Step.right;
            R.bottom += Step.bottom;
            // Messages are pumped after every rectangle, so the form and other windows keep
            // repainting during the animation.
            Application->ProcessMessages();
        }
    }
    DrawFocusRect(DC, &To);
    DrawFocusRect(DC, &To);
}

void TZYNFormExplode::Pause() const {
    // FDelay 2 pauses 100 microseconds per rectangle. Zero or a negative value skips the sleep.
    if (FDelay > 0) std::this_thread::sleep_for(std::chrono::microseconds(50 * FDelay));
}

void TZYNFormExplode::OnScreen(const std::function<void(HDC)>& Draw) {
    // This is the desktop DC, so the outlines cross every window. It must be released on every
    // exit, which is why the restore steps are repeated before the rethrow.
    HDC DC = GetDC(nullptr);
    HGDIOBJ OldPen = SelectObject(DC, GetStockObject(BLACK_PEN));
    HGDIOBJ OldBrush = SelectObject(DC, GetStockObject(NULL_BRUSH));
    // The previous objects and mix mode are kept so they can be selected back in reverse order
    // before the DC is released.
    const int OldRop = SetROP2(DC, R2_NOTXORPEN);
    try {
        Draw(DC);
    } catch (...) {
        SetROP2(DC, OldRop);
        SelectObject(DC, OldBrush);
        SelectObject(DC, OldPen);
        ReleaseDC(nullptr, DC);
        throw;
    }
    SetROP2(DC, OldRop);
    SelectObject(DC, OldBrush);
    SelectObject(DC, OldPen);
    ReleaseDC(nullptr, DC);
}
