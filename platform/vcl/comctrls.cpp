/*
 * Draws a status bar and a tabbed page control with GDI, and publishes their properties for form
 * files. Panel setters call Changed, and TStatusPanels::Update answers any item change by
 * repainting the whole bar, which lays the panels out again through PanelRect. Pages are the
 * TTabSheet children in FControls, in child order. A sheet's SetParent and destructor report to
 * its page control through PageAdded and PageRemoved, which keep FActivePage on a page with a
 * visible tab. Mouse clicks, arrow keys and Ctrl+Tab go through SelectNextPage or ChangeTo, which
 * asks OnChanging before SetActivePage and fires OnChange after it.
 */
#include "platform/vcl/comctrls.h"

#include <algorithm>

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"

ZYN_PROPERTIES(TStatusPanel, TPersistent) {
    P.Add("Alignment", &TStatusPanel::GetAlignment, &TStatusPanel::SetAlignment)
        .Default(taLeftJustify);
    P.Add("Bevel", &TStatusPanel::GetBevel, &TStatusPanel::SetBevel).Default(pbLowered);
    P.Add("Text", &TStatusPanel::GetText, &TStatusPanel::SetText);
    P.Add("Width", &TStatusPanel::GetWidth, &TStatusPanel::SetWidth).Default(50);
}

ZYN_PROPERTIES(TStatusBar, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    // Panels has a getter only: the bar owns the collection, so only its contents change.
    P.Add("Panels", &TStatusBar::GetPanels);
    P.Add("SimplePanel", &TStatusBar::GetSimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    P.Add("SimpleText", &TStatusBar::GetSimpleText, &TStatusBar::SetSimpleText);
    P.Add("SizeGrip", &TStatusBar::GetSizeGrip, &TStatusBar::SetSizeGrip).Default(true);
    P.Add("Color", &TCustomControl::GetColor, &TCustomControl::SetColor).Default(clBtnFace);
}

ZYN_PROPERTIES(TTabSheet, TControl) {
    P.Add("Caption", &TControl::GetCaption, &TControl::SetCaption).Type("TCaption");
    // PageIndex is not stored because GetPageIndex works it out from the sheet's place among the
    // page control's children.
    P.Add("PageIndex", &TTabSheet::GetPageIndex, &TTabSheet::SetPageIndex).Stored(false);
    P.Add("TabVisible", &TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible).Default(true);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

ZYN_PROPERTIES(TPageControl, TControl) {
    P.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Add("ActivePage", &TPageControl::GetActivePage, &TPageControl::SetActivePage);
    P.Add("OnChange", &TPageControl::GetOnChange, &TPageControl::SetOnChange);
    P.Add("OnChanging", &TPageControl::GetOnChanging, &TPageControl::SetOnChanging);
    P.Add("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Add("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

namespace {

// Runs the registration during static initialisation of this file; the comma operator turns the
// call into an initialiser for an unused constant.
const bool Registered = (RegisterClasses<TStatusBar, TPageControl, TTabSheet>(), true);

// Height in pixels of the tab strip; DisplayRect, TabRect and Paint all derive their positions
// from it.
constexpr int TabHeight = 20;

// R is taken by value because DrawText may change it. The previous font is selected back so the
// canvas is left as it was found.
void DrawText3(TCanvas* Canvas, const String& Text, RECT R, UINT Flags) {
    HDC DC = Canvas->GetHandle();
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags | DT_SINGLELINE);
    SelectObject(DC, Old);
}

// Measures in a throwaway memory DC with the same font DrawText3 uses, so widths match the drawn
// text. DT_CALCRECT only grows R from zero, so R.right is the width, and 0 for empty text.
int TextWidthOf(const String& Text) {
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
    RECT R{0, 0, 0, 0};
    DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(DC, Old);
    DeleteDC(DC);
    return R.right;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStatusBar

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::SetText(const String& Value) {
    FText = Value;
    Changed(false);
}

// Negative widths become 0. This passes true where the other setters pass false, because a new
// width moves every panel to its right.
void TStatusPanel::SetWidth(Integer Value) {
    FWidth = std::max<Integer>(Value, 0);
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
    FBevel = Value;
    Changed(false);
}

// Copies only from another TStatusPanel; any other source is left to the base Assign.
void TStatusPanel::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TStatusPanel*>(Source);
    if (!S) return TCollectionItem::Assign(Source);
    FText = S->FText;
    FWidth = S->FWidth;
    FAlignment = S->FAlignment;
    FBevel = S->FBevel;
    Changed(true);
}

TStatusPanels::TStatusPanels(TStatusBar* AOwner)
    : TOwnedCollection(AOwner, ItemClass<TStatusPanel>()), FBar(AOwner) {}

void TStatusPanels::Update(TCollectionItem*) {
    FBar->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner)
    : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
    FAlign = alBottom;
    FWidth = 200;
    FHeight = 19;
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool Value) {
    FSimplePanel = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const String& Value) {
    FSimpleText = Value;
    Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
    FSizeGrip = Value;
    Invalidate();
}

// Each earlier panel takes its width plus a 2-pixel gap. The last panel stretches to the bar's
// right edge, and the others are cut off there. For widths 50, 80 and 40 on a 200-pixel bar, panel
// 1 spans 52..132 and panel 2 spans 134..200. The max keeps right no less than left, so a panel
// past the edge comes out empty.
TRect TStatusBar::PanelRect(Integer Index) const {
    int X = 0;
    for (Integer I = 0; I < Index; ++I) X += FPanels->GetItem(I)->GetWidth() + 2;
    const bool Last = Index == FPanels->GetCount() - 1;
    const int Right = Last ? FWidth : std::min(X + FPanels->GetItem(Index)->GetWidth(), FWidth);
    return Rect(X, 2, std::max(X, Right), FHeight);
}

void TStatusBar::Paint() {
    FCanvas.GetBrush()->SetColor(FColor);
    FCanvas.FillRect(ClientRectOf(this));
    HDC DC = FCanvas.GetHandle();
    if (FSimplePanel) {
        DrawText3(&FCanvas, FSimpleText, RECT{2, 2, FWidth - 2, FHeight}, DT_VCENTER | DT_LEFT);
    } else {
        for (Integer I = 0; I < FPanels->GetCount(); ++I) {
            const TStatusPanel* Panel = FPanels->GetItem(I);
            RECT R = PanelRect(I);
            // BF_ADJUST shrinks R to the inside of the edge, so the text stays within the bevel;
            // pbNone draws no edge and keeps the full rect.
            if (Panel->GetBevel() != pbNone)
                DrawEdge(DC, &R, Panel->GetBevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                         BF_RECT | BF_ADJUST);
            InflateRect(&R, -1, 0);
            const UINT Align = Panel->GetAlignment() == taCenter         ? DT_CENTER
                               : Panel->GetAlignment() == taRightJustify ? DT_RIGHT
                                                                         : DT_LEFT;
            DrawText3(&FCanvas, Panel->GetText(), R, DT_VCENTER | Align);
        }
    }
    if (FSizeGrip) PaintGrip();
}

// Three pairs of diagonal ridges in the bottom-right corner: shadow, shadow, highlight.
void TStatusBar::PaintGrip() {
    const int Right = FWidth - 1, Bottom = FHeight - 1;
    const TColor Inks[] = {clBtnHighlight, clBtnShadow, clBtnShadow};
    for (int Ridge = 0; Ridge < 3; ++Ridge)
        for (int Line = 0; Line < 3; ++Line) {
            const int D = 4 * Ridge + Line + 1;
            FCanvas.GetPen()->SetColor(Inks[Line]);
            FCanvas.MoveTo(Right - D, Bottom);
            FCanvas.LineTo(Right + 1, Bottom - D - 1);
        }
}

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {}

// Lets the page control drop this sheet and pick another active page before the sheet goes away.
TTabSheet::~TTabSheet() {
    if (auto* PC = GetPageControl()) PC->PageRemoved(this);
}

TPageControl* TTabSheet::GetPageControl() const {
    return dynamic_cast<TPageControl*>(FParent);
}

void TTabSheet::SetPageControl(TPageControl* Value) {
    SetParent(Value);
}

// The early return stops a second PageAdded for the same parent. The old control is told first,
// while the sheet is still its child, and the new one only after the base SetParent has put the
// sheet in its FControls.
void TTabSheet::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (auto* Old = GetPageControl()) Old->PageRemoved(this);
    TCustomControl::SetParent(AParent);
    if (auto* New = GetPageControl()) New->PageAdded(this);
}

// Counts only TTabSheet children; gives -1 without a page control.
Integer TTabSheet::GetPageIndex() const {
    TPageControl* PC = GetPageControl();
    if (!PC) return -1;
    for (Integer I = 0; I < PC->GetPageCount(); ++I)
        if (PC->GetPage(I) == this) return I;
    return -1;
}

void TTabSheet::SetPageIndex(Integer Value) {
    if (TPageControl* PC = GetPageControl()) PC->MovePage(this, Value);
}

// Hiding the active page's tab first moves on through ChangeTo, so OnChanging can refuse. If the
// sheet is still active, because it was refused or no other tab is visible, no page is left
// active. Showing a tab never activates it.
void TTabSheet::SetTabVisible(bool Value) {
    if (FTabVisible == Value) return;
    FTabVisible = Value;
    TPageControl* PC = GetPageControl();
    if (!PC) return;
    if (!Value && PC->GetActivePage() == this) PC->SelectNextPage(true);
    if (!Value && PC->GetActivePage() == this) PC->SetActivePage(nullptr);
    PC->Invalidate();
}

// The parent repaints because a tab's width follows its caption.
void TTabSheet::SetText(const String& Value) {
    TCustomControl::SetText(Value);
    if (FParent) FParent->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    FWidth = 289;
    FHeight = 193;
}

Integer TPageControl::GetPageCount() const {
    Integer N = 0;
    for (TControl* C : FControls) N += dynamic_cast<TTabSheet*>(C) != nullptr;
    return N;
}

// Returns nullptr for a negative or too-large Index, because Index-- == 0 then never holds.
TTabSheet* TPageControl::GetPage(Integer Index) const {
    for (TControl* C : FControls)
        if (auto* Page = dynamic_cast<TTabSheet*>(C); Page && Index-- == 0) return Page;
    return nullptr;
}

Integer TPageControl::GetActivePageIndex() const {
    return FActivePage ? FActivePage->GetPageIndex() : -1;
}

void TPageControl::SetActivePageIndex(Integer Value) {
    SetActivePage(GetPage(Value));
}

// Sheets of other controls are ignored. The new page is sized and shown before the old one is
// hidden, and nullptr just hides the old one. No events fire here; ChangeTo adds them.
void TPageControl::SetActivePage(TTabSheet* Value) {
    if (Value && Value->GetPageControl() != this) return;
    if (Value == FActivePage) return;
    TTabSheet* Old = FActivePage;
    FActivePage = Value;
    if (Value) {
        Value->SetBounds(DisplayRect().left, DisplayRect().top,
                         DisplayRect().right - DisplayRect().left,
                         DisplayRect().bottom - DisplayRect().top);
        Value->SetVisible(true);
    }
    if (Old) Old->SetVisible(false);
    Invalidate();
}

// OnChanging may set Allow to false to refuse the change, and then OnChange is not fired.
void TPageControl::ChangeTo(TTabSheet* Page) {
    if (!Page || Page == FActivePage) return;
    bool Allow = true;
    if (FOnChanging) FOnChanging(this, Allow);
    if (!Allow) return;
    SetActivePage(Page);
    if (FOnChange) FOnChange(this);
}

// Makes at most Count steps, wrapping and skipping hidden tabs. With 4 pages, going forward from
// page 3 gives (3+1+4)%4 = 0. Going backward with no active page gives (0-1+4)%4 = 3, the last
// page. If only the active tab is visible, ChangeTo gets the same page back and does nothing.
void TPageControl::SelectNextPage(bool GoForward) {
    const Integer Count = GetPageCount();
    if (Count == 0) return;
    Integer I = GetActivePageIndex();
    for (Integer Step = 0; Step < Count; ++Step) {
        I = ((I < 0 ? (GoForward ? -1 : 0) : I) + (GoForward ? 1 : -1) + Count) % Count;
        TTabSheet* Page = GetPage(I);
        if (Page->GetTabVisible()) return ChangeTo(Page);
    }
}

// FreeNotification makes Notification clear FActivePage when the sheet is destroyed. While
// loading, no page is made active, so a stored ActivePage can choose one later.
void TPageControl::PageAdded(TTabSheet* Page) {
    Page->FreeNotification(this);
    const TRect D = DisplayRect();
    Page->SetBounds(D.left, D.top, D.right - D.left, D.bottom - D.top);
    if (!FActivePage && Page->GetTabVisible() && !GetComponentState().Contains(csLoading)) {
        FActivePage = Page;
        Page->SetVisible(true);
    } else if (Page != FActivePage) {
        Page->SetVisible(false);
    }
    Invalidate();
}

// FActivePage is cleared first, so SetActivePage does not hide the leaving page. The first other
// page with a visible tab takes over, without OnChanging or OnChange.
void TPageControl::PageRemoved(TTabSheet* Page) {
    if (FActivePage == Page) {
        FActivePage = nullptr;
        for (Integer I = 0; I < GetPageCount(); ++I)
            if (TTabSheet* Other = GetPage(I); Other != Page && Other->GetTabVisible()) {
                SetActivePage(Other);
                break;
            }
    }
    Invalidate();
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FActivePage) FActivePage = nullptr;
}

// Index counts pages only, after this page has been taken out, and other children keep their
// places. Moving A to 1 among A B C gives B A C. Any Index past the last page, or a negative one,
// puts the page at the end.
void TPageControl::MovePage(TTabSheet* Page, Integer Index) {
    auto It = std::find(FControls.begin(), FControls.end(), Page);
    if (It == FControls.end()) return;
    FControls.erase(It);
    // Before the page now at Index, or after the last page.
    auto At = FControls.end();
    Integer Seen = 0;
    for (auto I = FControls.begin(); I != FControls.end(); ++I)
        if (dynamic_cast<TTabSheet*>(*I) && Seen++ == Index) {
            At = I;
            break;
        }
    FControls.insert(At, Page);
    Invalidate();
}

// Sits 4 pixels inside the border, below the tab strip; the max calls keep width and height from
// going negative on a small control.
TRect TPageControl::DisplayRect() const {
    return Rect(4, TabHeight + 4, std::max(4, FWidth - 4), std::max(TabHeight + 4, FHeight - 4));
}

// Tabs run left to right from X = 2, each 12 pixels wider than its caption. With captions 30 and
// 40 pixels wide, tab 0 spans 2..44 and tab 1 spans 44..96. Hidden tabs take no room and get an
// empty rect, as does an Index out of range.
TRect TPageControl::TabRect(Integer Index) const {
    int X = 2;
    for (Integer I = 0; I < GetPageCount(); ++I) {
        TTabSheet* Page = GetPage(I);
        if (!Page->GetTabVisible()) {
            if (I == Index) return Rect(0, 0, 0, 0);
            continue;
        }
        const int W = TextWidthOf(Page->GetCaption()) + 12;
        if (I == Index) return Rect(X, 2, X + W, TabHeight + 2);
        X += W;
    }
    return Rect(0, 0, 0, 0);
}

void TPageControl::PlacePages() {
    const TRect D = DisplayRect();
    for (Integer I = 0; I < GetPageCount(); ++I)
        GetPage(I)->SetBounds(D.left, D.top, D.right - D.left, D.bottom - D.top);
}

// Keeps every page filling the display area after the control changes size.
void TPageControl::Resize() {
    TCustomControl::Resize();
    PlacePages();
}

void TPageControl::Paint() {
    FCanvas.GetBrush()->SetColor(FColor);
    FCanvas.FillRect(ClientRectOf(this));
    HDC DC = FCanvas.GetHandle();
    // The frame starts at the bottom of the tab strip.
    RECT Frame{0, TabHeight + 2, FWidth, FHeight};
    DrawEdge(DC, &Frame, EDGE_RAISED, BF_RECT);
    for (Integer I = 0; I < GetPageCount(); ++I) {
        RECT Tab = TabRect(I);
        // Hidden tabs come back from TabRect with zero width.
        if (Tab.right == Tab.left) continue;
        const bool Active = GetPage(I) == FActivePage;
        // The active tab stands out: 2 pixels larger, joined to the page below it.
        if (Active) InflateRect(&Tab, 2, 2);
        RECT Face = Tab;
        // The active tab's face reaches TabHeight + 4 and covers the top of the frame, so it looks
        // joined to the page.
        Face.bottom = TabHeight + (Active ? 4 : 2);
        FCanvas.FillRect(Face);
        DrawEdge(DC, &Tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        RECT Text = Tab;
        Text.bottom = TabHeight + 2;
        DrawText3(&FCanvas, GetPage(I)->GetCaption(), Text, DT_CENTER | DT_VCENTER);
        if (Active && Focused()) {
            RECT F = Text;
            InflateRect(&F, -3, -3);
            DrawFocusRect(DC, &F);
        }
    }
}

// Only the left button switches pages; hidden tabs have empty rects, so PtInRect never matches
// them.
void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const POINT P{X, Y};
    for (Integer I = 0; I < GetPageCount(); ++I) {
        const RECT Tab = TabRect(I);
        if (PtInRect(&Tab, P)) return ChangeTo(GetPage(I));
    }
}

// Ctrl+Tab (Ctrl+Shift+Tab) turns the pages from any control inside them.
void TPageControl::Dispatch(TMessage& Message) {
    // A nonzero Result claims the key. GetKeyState is negative while a key is held, so Ctrl must
    // be down and Shift reverses the direction. Other dialog keys get 0 and do not reach the base
    // Dispatch.
    if (Message.Msg == CM_DIALOGKEY) {
        const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
        Message.Result = Message.WParam == VK_TAB && Ctrl && GetPageCount() > 0;
        if (Message.Result) SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        return;
    }
    TCustomControl::Dispatch(Message);
}

// Handles keys when the page control itself has focus; the base runs first, and setting Key to 0
// marks the key as used.
void TPageControl::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_TAB && Shift.Contains(ssCtrl)) {
        SelectNextPage(!Shift.Contains(ssShift));
        Key = 0;
    } else if ((Key == VK_RIGHT || Key == VK_LEFT) && Shift.Empty()) {
        SelectNextPage(Key == VK_RIGHT);
        Key = 0;
    }
}
