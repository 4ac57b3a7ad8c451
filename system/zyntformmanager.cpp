/*
 * Extends a form, or another windowed control, through two message hooks. It adds extra caption
 * buttons painted into the frame, a painted background, window-style properties, docking into a
 * panel, size limits, saving and restoring the bounds and state, and events for moves, dropped
 * files, low memory and system commands. The form hook lets the default handling run before
 * recalculating and painting the buttons on frame, size and activation changes. It also turns
 * mouse messages into press, track and release of the buttons. The client hook sits on an MDI
 * frame's client window or else on the form's own window, and erases with the background. Button
 * setters call FrameChanged, whose frame change comes back through the form hook as repainted
 * buttons.
 */
#include "system/zyntformmanager.h"

#include <cmath>
#include <iterator>

#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "platform/win32/dropfiles.h"
#include "system/zynthookclass.h"
#include "system/zyntstoredata.h"

// The constraints publish exactly what TZYNSizeLimits publishes.
ZYN_PROPERTIES(TZYNFormConstraints, TZYNSizeLimits) {}

// Size, Location, State and Visible choose which values SaveStore writes and LoadStore reads,
// under names built by ValueName.
ZYN_PROPERTIES(TZYNFormStore, TPersistent) {
    using C = TZYNFormStore;
    P.Add("Store", &C::GetStore, &C::SetStore);
    P.Add("StoreKey", &C::GetStoreKey, &C::SetStoreKey);
    P.Add("Size", &C::GetSize, &C::SetSize).Default(false);
    P.Add("Location", &C::GetLocation, &C::SetLocation).Default(false);
    P.Add("State", &C::GetState, &C::SetState).Default(false);
    P.Add("Visible", &C::GetVisible, &C::SetVisible).Default(false);
}

ZYN_PROPERTIES(TZYNCButton, TCollectionItem) {
    using C = TZYNCButton;
    P.Add("Color", &C::GetColor, &C::SetColor).Default(clBtnFace).Idents(&ColorIdents);
    P.Add("DropDownmenu", &C::GetDropDownmenu, &C::SetDropDownmenu);
    P.Add("Width", &C::GetWidth, &C::SetWidth).Default(0);
    P.Add("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
    P.Add("Visible", &C::GetVisible, &C::SetVisible).Default(true);
    P.Add("Caption", &C::GetCaption, &C::SetCaption);
    P.Add("Font", &C::GetFont);
    P.Add("OnClick", &C::GetOnClick, &C::SetOnClick);
}

namespace {

// The system commands, in the order of the manager's OnSys... events; the last is OnSysOther.
const WPARAM SysCommands[] = {SC_SIZE,     SC_MOVE,       SC_MINIMIZE,   SC_MAXIMIZE,
                              SC_NEXTWINDOW, SC_PREVWINDOW, SC_CLOSE,    SC_RESTORE,
                              SC_TASKLIST, SC_SCREENSAVE, SC_HOTKEY,     SC_DEFAULT,
                              SC_MONITORPOWER, SC_CONTEXTHELP};
// Fourteen commands plus OnSysOther must match SysCommandCount, because SysCommand indexes FOnSys
// with a position in this array or with the array's size.
static_assert(std::size(SysCommands) + 1 == TZYNFormManager::SysCommandCount);

// The style bit each property stands for.
const TZYNStyleBit<TZYNFormProperties> StyleBits[] = {
    {wsBorder, WS_BORDER},           {wsDlgFrame, WS_DLGFRAME}, {wsMinimizeBox, WS_MINIMIZEBOX},
    {wsMaximizeBox, WS_MAXIMIZEBOX}, {wsSysMenu, WS_SYSMENU},   {wsThickframe, WS_THICKFRAME}};
// wsCaption is in neither table. It is passed to ZYNStyleSet and ZYNApplyStyleSet on its own, and
// wsexAcceptFiles is also handed to DragAcceptFiles by SetFormProperties.
const TZYNStyleBit<TZYNFormProperties> ExStyleBits[] = {
    {wsexAppWindow, WS_EX_APPWINDOW},     {wsexClientEdge, WS_EX_CLIENTEDGE},
    {wsexDlgModalFrame, WS_EX_DLGMODALFRAME}, {wsexStaticEdge, WS_EX_STATICEDGE},
    {wsexToolwindow, WS_EX_TOOLWINDOW},   {wsexContextHelp, WS_EX_CONTEXTHELP},
    {wsexTransparent, WS_EX_TRANSPARENT}, {wsexAcceptFiles, WS_EX_ACCEPTFILES}};

int Metric(int Index) {
    return GetSystemMetrics(Index);
}

}  // namespace

// The published table of the manager; the system-command events by index.
ZYN_PROPERTIES(TZYNFormManager, TZYNSystemComponent) {
    using C = TZYNFormManager;
    P.Add("Buttons", &C::GetButtons);
    P.Add("Background", &C::GetBackground);
    P.Add("FormStore", &C::GetFormStore);
    P.Add("TopMost", &C::GetTopMost, &C::SetTopMost).Default(false);
    P.Add("Constraints", &C::GetConstraints);
    P.Add("Parent", &C::GetParent, &C::SetParent);
    P.Add("ParentAlign", &C::GetParentAlign, &C::SetParentAlign).Default(alNone);
    // This default set is the full frame that ResetProperties also gives the window.
    P.Add("Properties", &C::GetProperties, &C::SetProperties)
        .Default(TZYNFormPropertySet{wsDlgFrame, wsThickframe, wsBorder, wsCaption, wsMinimizeBox,
                                     wsMaximizeBox, wsSysMenu});
    P.Add("OnMessage", &C::GetOnMessage, &C::SetOnMessage).Type("TZYNFormMessage");
    P.Add("OnMove", &C::GetOnMove, &C::SetOnMove);
    P.Add("OnGetConstraints", &C::GetOnGetConstraints, &C::SetOnGetConstraints)
        .Type("TZYNFormGetConstraints");
    P.Add("OnSysMemLow", &C::GetOnSysMemLow, &C::SetOnSysMemLow).Type("TZYNFormOnSysMemLow");
    P.Add("OnDropFiles", &C::GetOnDropFiles, &C::SetOnDropFiles).Type("TZYNOnFormDropFile");
    P.Add("OnEachDroppedFile", &C::GetOnEachDroppedFile, &C::SetOnEachDroppedFile)
        .Type("TZYNFormGetFile");
    P.Add("OnSysSize", &C::GetOnSysSize, &C::SetOnSysSize);
    P.Add("OnSysMove", &C::GetOnSysMove, &C::SetOnSysMove);
    P.Add("OnSysMinimize", &C::GetOnSysMinimize, &C::SetOnSysMinimize);
    P.Add("OnSysMaximize", &C::GetOnSysMaximize, &C::SetOnSysMaximize);
    P.Add("OnSysNextWindow", &C::GetOnSysNextWindow, &C::SetOnSysNextWindow);
    P.Add("OnSysPrevWindow", &C::GetOnSysPrevWindow, &C::SetOnSysPrevWindow);
    P.Add("OnSysClose", &C::GetOnSysClose, &C::SetOnSysClose);
    P.Add("OnSysRestore", &C::GetOnSysRestore, &C::SetOnSysRestore);
    P.Add("OnSysTasklist", &C::GetOnSysTasklist, &C::SetOnSysTasklist);
    P.Add("OnSysScreenSave", &C::GetOnSysScreenSave, &C::SetOnSysScreenSave);
    P.Add("OnSysHotkey", &C::GetOnSysHotkey, &C::SetOnSysHotkey);
    P.Add("OnSysDefault", &C::GetOnSysDefault, &C::SetOnSysDefault);
    P.Add("OnSysMonitorPower", &C::GetOnSysMonitorPower, &C::SetOnSysMonitorPower);
    P.Add("OnSysContextHelp", &C::GetOnSysContextHelp, &C::SetOnSysContextHelp);
    P.Add("OnSysOther", &C::GetOnSysOther, &C::SetOnSysOther);
}

// ---------------------------------------------------------------------------------------------
// Store settings

void TZYNFormStore::SetStore(TZYNStoreData* Value) {
    // The free notification lets the manager's Notification save one last time and drop FStore
    // before the store goes away.
    if (FStore == Value) return;
    FStore = Value;
    if (Value) Value->FreeNotification(FManager);
}

// Only a switch from off to on saves. Size going false to true writes the store, while true to
// true or true to false does not. The field is written first so the save already includes the new
// setting.
void TZYNFormStore::Switch(bool& Field, bool Value) {
    const bool On = Value && !Field;
    Field = Value;
    if (On) FManager->SaveStore();
}

void TZYNFormStore::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TZYNFormStore*>(Source);
    // Assign goes through SetStore so the free notification is registered, and it bypasses Switch,
    // so copying never triggers a save.
    if (!S) return TPersistent::Assign(Source);
    SetStore(S->FStore);
    FStoreKey = S->FStoreKey;
    FSize = S->FSize;
    FLocation = S->FLocation;
    FState = S->FState;
    FVisible = S->FVisible;
}

// ---------------------------------------------------------------------------------------------
// Caption buttons

TZYNCButton::TZYNCButton(TCollection* Collection)
    : TCollectionItem(Collection), FFont(std::make_unique<TFont>()) {
    // The font size is half the caption button width metric, rounded: an SM_CXSIZE of 25 gives
    // 12.5, which rounds to 13.
    FFont->SetSize(static_cast<Integer>(std::lround(Metric(SM_CXSIZE) / 2.0)));
    Changed();
}

TZYNCButton::~TZYNCButton() {
    // The item is still in its collection here, so clearing FVisible keeps Paint from drawing it
    // during the frame change that follows.
    FVisible = false;
    if (TZYNFormManager* M = Manager(); M && !ZYNHasState(M, csDestroying)) M->FrameChanged();
}

TZYNFormManager* TZYNCButton::Manager() const {
    // Gives nullptr when the collection is not a TZYNCButtons or its owner is not a manager, and
    // every caller checks for that.
    auto* Buttons = dynamic_cast<TZYNCButtons*>(GetCollection());
    return Buttons ? dynamic_cast<TZYNFormManager*>(Buttons->GetOwner()) : nullptr;
}

// Every change makes the frame be calculated again (not while the form file is read).
void TZYNCButton::Changed() {
    if (TZYNFormManager* M = Manager(); M && !ZYNHasState(M, csLoading)) M->FrameChanged();
}

void TZYNCButton::SetColor(TColor Value) {
    FColor = Value;
    Changed();
}

void TZYNCButton::SetDropDownmenu(TPopupMenu* Value) {
    FDropDownmenu = Value;
    // Registering with the manager lets its Notification clear this pointer when the menu is
    // removed.
    if (Value && Manager()) Value->FreeNotification(Manager());
    Changed();
}

void TZYNCButton::SetWidth(Integer Value) {
    // A negative width is ignored and causes no frame change.
    if (Value < 0) return;
    FWidth = Value;
    Changed();
}

void TZYNCButton::SetEnabled(bool Value) {
    FEnabled = Value;
    Changed();
}

void TZYNCButton::SetVisible(bool Value) {
    FVisible = Value;
    Changed();
}

// At run time a caption makes the button as wide as its text on the form's canvas, plus 2.
void TZYNCButton::SetCaption(const String& Value) {
    FCaption = Value;
    TZYNFormManager* M = Manager();
    if (M && !ZYNHasState(M, csDesigning) && !ZYNHasState(M, csLoading))
        if (TCustomForm* F = M->Form()) {
            TCanvas* Canvas = F->GetCanvas();
            // The canvas takes the button's font so TextWidth measures in the font Paint uses. A
            // caption 28 pixels wide makes FWidth 30.
            Canvas->GetFont()->Assign(FFont.get());
            FWidth = Canvas->TextWidth(Value) + 2;
        }
    Changed();
}

void TZYNCButton::SetFont(TFont* Value) {
    FFont->Assign(Value);
    // The size is set again after Assign, so an assigned font's size never survives.
    FFont->SetSize(static_cast<Integer>(std::lround(Metric(SM_CXSIZE) / 2.0)));
    Changed();
}

// Where the button sits in the caption bar, from the form's styles: right of the buttons with
// lower indexes' left, left of the system buttons.
void TZYNCButton::CalcArea() {
    TZYNFormManager* M = Manager();
    const HWND H = M ? M->GetOwnerHandle() : nullptr;
    if (!H) return;
    const auto Style = static_cast<DWORD>(GetWindowLong(H, GWL_STYLE));
    const auto Ex = static_cast<DWORD>(GetWindowLong(H, GWL_EXSTYLE));
    const bool Thick = Style & WS_THICKFRAME;
    int Offset, HeightMetric, WidthMetric;
    // Tool windows use the small caption metrics, with a system menu adding 4 pixels rather than
    // 2.
    if (Ex & WS_EX_TOOLWINDOW) {
        Offset = Metric(Thick ? SM_CXFRAME : SM_CXFIXEDFRAME) +
                 Metric(SM_CXSMSIZE) + ((Style & WS_SYSMENU) ? 4 : 2);
        HeightMetric = Metric(SM_CYSMSIZE);
        WidthMetric = Metric(SM_CXSMSIZE);
    } else {
        Offset = Metric(Thick ? SM_CXFRAME : SM_CXDLGFRAME);
        if (Style & WS_SYSMENU) {
            Offset += Metric(SM_CXSIZE);
            // With minimise or maximise boxes the offset spans three system buttons. With a thick
            // frame of 4, SM_CXSIZE 25 and both boxes it is 4 + 25 + 48 = 77. The help button is
            // counted only when neither box is present.
            if (Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
                Offset += 2 * Metric(SM_CXSIZE) - 2;
            else if (Ex & WS_EX_CONTEXTHELP)
                Offset += Metric(SM_CXSIZE) - 2;
        }
        HeightMetric = Metric(SM_CYSIZE);
        WidthMetric = Metric(SM_CXSIZE);
    }
    int Top = Metric(Thick ? SM_CYFRAME : SM_CYFIXEDFRAME) + 2;
    // A static edge without a modal dialog frame moves the button one pixel up and one to the
    // right.
    if ((Ex & WS_EX_STATICEDGE) && !(Ex & WS_EX_DLGMODALFRAME)) {
        --Top;
        --Offset;
    }
    RECT W;
    GetWindowRect(H, &W);
    const int FormWidth = W.right - W.left;
    const Integer Index = GetIndex();
    if (Index == 0) {
        // On an 800-pixel-wide window with offset 77, the first button gets right 720. With width
        // metric 25 and FWidth 30 its left is 800 - 77 - 25 - 30 - 1 = 667.
        FArea.right = FormWidth - Offset - 3;
        FArea.left = FormWidth - Offset - WidthMetric - FWidth - 1;
    } else {
        // Depends on the previous button's area already being computed, which CalcAndPaint ensures
        // by going in index order.
        const TRect Prev = static_cast<TZYNCButton*>(GetCollection()->GetItem(Index - 1))->FArea;
        FArea.right = Prev.left - 1;
        FArea.left = Prev.left - Metric(SM_CXSIZE) - FWidth - 1;
    }
    FArea.top = Top;
    // Coordinates are window coordinates, relative to the window rectangle, which is what
    // GetWindowDC in Paint and the hit tests in the mouse handlers use.
    FArea.bottom = Top + HeightMetric - 4;
}

void TZYNCButton::Paint() {
    TZYNFormManager* M = Manager();
    const HWND H = M ? M->GetOwnerHandle() : nullptr;
    // A left edge of 4 or less means the button would reach the caption's left edge, so it is not
    // drawn.
    if (!H || ZYNHasState(M, csLoading) || !FVisible || FArea.left <= 4) return;
    // WS_CAPTION is two style bits, and both must be set for a caption bar to be there.
    if ((GetWindowLong(H, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) return;
    HDC DC = GetWindowDC(H);
    RECT R = FArea;
    DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (FDown ? DFCS_PUSHED : 0));
    // The face is filled 2 pixels inside the frame edge, and the text rectangle is then one pixel
    // larger again.
    InflateRect(&R, -2, -2);
    HBRUSH Face = CreateSolidBrush(ColorRefOf(FColor));
    FillRect(DC, &R, Face);
    DeleteObject(Face);
    InflateRect(&R, 1, 1);
    SetBkMode(DC, TRANSPARENT);
    OffsetRect(&R, 2, 0);
    // The text sits one pixel up and left when released, so pressing the button shifts it.
    if (!FDown) OffsetRect(&R, -1, -1);
    HGDIOBJ OldFont = SelectObject(DC, FFont->GetHandle());
    const UINT Format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    if (FEnabled) {
        SetTextColor(DC, ColorRefOf(FFont->GetColor()));
        DrawText(DC, FCaption.c_str(), -1, &R, Format);
    } else {
        // A disabled caption is drawn twice: first a copy moved one pixel down and right, then the
        // text itself in a second colour over it.
        RECT Shade = R;
        OffsetRect(&Shade, 1, 1);
        InflateRect(&Shade, 0, -1);
        SetTextColor(DC, 0xFFFFFF);
        DrawText(DC, FCaption.c_str(), -1, &Shade, Format);
        SetTextColor(DC, 0x808080);
        DrawText(DC, FCaption.c_str(), -1, &R, Format);
    }
    SelectObject(DC, OldFont);
    ReleaseDC(H, DC);
}

// The drop-down menu opens under the button (from the window rectangle, right also for a
// docked or MDI child form), then OnClick.
void TZYNCButton::Click() {
    TZYNFormManager* M = Manager();
    if (M && !ZYNHasState(M, csDesigning) && FDropDownmenu) {
        RECT W;
        GetWindowRect(M->GetOwnerHandle(), &W);
        // FArea is added to the window's screen origin, so the menu opens at the button's lower
        // left corner.
        FDropDownmenu->Popup(W.left + FArea.left, W.top + FArea.bottom);
    }
    // ButtonsUp reaches Click only for tracking buttons, and ButtonsDown makes only enabled
    // buttons track.
    if (FEnabled && FOnClick) FOnClick(this);
}

void TZYNCButton::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TZYNCButton*>(Source);
    if (!S) return TCollectionItem::Assign(Source);
    // Fields are copied directly and Changed runs once at the end. The setters' side effects, such
    // as the caption width measurement, do not happen here.
    FColor = S->FColor;
    FDropDownmenu = S->FDropDownmenu;
    FWidth = S->FWidth;
    FEnabled = S->FEnabled;
    FVisible = S->FVisible;
    FCaption = S->FCaption;
    FFont->Assign(S->FFont.get());
    FOnClick = S->FOnClick;
    Changed();
}

TZYNCButtons::TZYNCButtons(TZYNFormManager* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNCButton>()) {}

// ---------------------------------------------------------------------------------------------
// The manager

TZYNFormManager::TZYNFormManager(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
    // The owner must be a windowed control, because GetOwnerHandle and the style functions cast it
    // to TWinControl.
    ZYNCheckOwner<TWinControl>(this, AOwner);
    // Checked before any hook goes in, so that a refused manager leaves nothing behind.
    ZYNCheckOnePerForm(this);
    FButtons = std::make_unique<TZYNCButtons>(this);
    FFormStore = std::make_unique<TZYNFormStore>(this);
    FConstraints = std::make_unique<TZYNFormConstraints>();
    // A change of limits posts WM_SIZE, so the new limits take effect after the current message
    // rather than inside the setter.
    FConstraints->SetOnChange([this](TObject*) {
        if (HWND H = GetOwnerHandle()) PostMessage(H, WM_SIZE, 0, 0);
    });
    FBackground = std::make_unique<TZYNFormBackground>(OwnerControl());
    FBackground->SetOnChanged([this](TObject*) { OnBackChange(); });
    // All system-command events start empty, so SysCommand calls none until one is assigned.
    for (auto& E : FOnSys) E = nullptr;
    // Without a window handle yet this is an empty set, and Loaded applies the streamed properties
    // later.
    FProperties = GetFormProperties();
    // The hooks go in last, once every member a hook handler touches exists.
    AddHooks();
}

TZYNFormManager::~TZYNFormManager() {
    // Hooks are removed first, so no message reaches the manager while it is being taken apart.
    if (HookList) HookList->Remove(this);
    // In the designer the form gets its full frame back, as if preview had been switched off.
    if (Designing()) ResetProperties();
    const HWND H = GetOwnerHandle();
    // The whole window is invalidated so it repaints without this manager's background and
    // buttons.
    if (H) InvalidateRect(H, nullptr, TRUE);
    if (!Designing() && FTopMost) SetTopMost(false);
    // The buttons are freed explicitly before the background.
    FButtons.reset();
    FBackground.reset();
}

bool TZYNFormManager::Designing() const {
    return ZYNHasState(this, csDesigning);
}

// The client hook first, the form hook last: on a form that is no MDI frame both sit on the
// form's window and the form hook sees each message first.
void TZYNFormManager::AddHooks() {
    // The true argument marks the client hook, whose handler is MDIHooked.
    FClientHook = HookList->Add(this, GetOwner(), true);
    FClientHook->SetBeforeMessage([this](TMessage& Msg, bool& Handled) { MDIHooked(Msg, Handled); });
    FClientHook->SetOnReloadHook([this](TObject*) {
        if (HWND C = GetMDIHandle()) SendMessage(C, WM_ERASEBKGND, 0, 0);
    });
    FFormHook = HookList->Add(this, GetOwner(), false);
    FFormHook->SetBeforeMessage([this](TMessage& Msg, bool& Handled) { OwnerHooked(Msg, Handled); });
    FFormHook->SetOnReloadHook([this](TObject*) {
        Update();
        // After a reload the styles are applied again and the whole frame is repainted, which
        // redraws the buttons through the form hook.
        if (HWND H = GetOwnerHandle()) SendMessage(H, WM_NCPAINT, 1, 0);
    });
}

HWND TZYNFormManager::GetOwnerHandle() const {
    auto* C = dynamic_cast<TWinControl*>(GetOwner());
    // Returns nullptr while the owner is being destroyed, and every window call after this checks
    // for nullptr.
    if (!C || ZYNHasState(C, csDestroying)) return nullptr;
    return C->GetHandle();
}

HWND TZYNFormManager::GetMDIHandle() const {
    TCustomForm* F = Form();
    // For a form that is not an MDI frame this is the form's own window, so both hooks sit on the
    // same window.
    if (F && F->GetFormStyle() == fsMDIForm && F->GetClientHandle()) return F->GetClientHandle();
    return GetOwnerHandle();
}

void TZYNFormManager::Loaded() {
    TZYNSystemComponent::Loaded();
    TZYNStoreData* Store = FFormStore->FStore;
    const String Key = FFormStore->FStoreKey;
    // SaveStore writes the key under its own name, so finding it there shows the form was saved
    // before and its values can be loaded.
    if (Store && Store->ReadStr(Key, "") == Key) LoadStore();
    // Properties streamed from the form file are put onto the window once loading is over.
    SetFormProperties(FProperties);
}

void TZYNFormManager::SetTopMost(bool Value) {
    FTopMost = Value;
    // The value is always kept but applied only at run time and only to a TForm owner.
    if (Designing() || !dynamic_cast<TForm*>(GetOwner())) return;
    if (HWND H = GetOwnerHandle())
        SetWindowPos(H, Value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// ---------------------------------------------------------------------------------------------
// Window styles

TZYNFormPropertySet TZYNFormManager::GetFormProperties() const {
    auto* C = dynamic_cast<TWinControl*>(GetOwner());
    if (!C || !C->HandleAllocated()) return TZYNFormPropertySet();
    const HWND H = C->GetHandle();
    // The style bits are read from the live window, so the set reflects the window as it is now.
    return ZYNStyleSet(static_cast<DWORD>(GetWindowLong(H, GWL_STYLE)),
                       static_cast<DWORD>(GetWindowLong(H, GWL_EXSTYLE)), wsCaption, StyleBits,
                       ExStyleBits);
}

void TZYNFormManager::SetFormProperties(TZYNFormPropertySet Value) {
    // dsgnPreview only has meaning in the designer and is dropped everywhere else.
    if (!Designing()) Value.Exclude(dsgnPreview);
    auto* C = dynamic_cast<TWinControl*>(GetOwner());
    if (!C || !C->HandleAllocated() || ZYNHasState(C, csDestroying)) {
        // Without a usable handle the set is only kept, and Loaded or Update applies it later.
        FProperties = Value;
        return;
    }
    const HWND H = C->GetHandle();
    auto Style = static_cast<DWORD>(GetWindowLong(H, GWL_STYLE));
    auto Ex = static_cast<DWORD>(GetWindowLong(H, GWL_EXSTYLE));
    // ZYNApplyStyleSet only changes the local copies. The window keeps its old styles until
    // ApplyStyles runs.
    ZYNApplyStyleSet(Value, wsCaption, StyleBits, ExStyleBits, Style, Ex);
    // Turning preview off gives the designed form its full frame again.
    if (Designing() && FProperties.Contains(dsgnPreview) && !Value.Contains(dsgnPreview))
        ResetProperties();
    FProperties = Value;
    // In the designer the styles reach the window only while preview is on.
    if (!Designing() || Value.Contains(dsgnPreview)) {
        // A docked form keeps no dialog frame.
        ApplyStyles(FParent ? Style & ~WS_DLGFRAME : Style, Ex);
    }
    // Accepting files follows wsexAcceptFiles even in the designer, but CommonMessage ignores
    // dropped files there.
    DragAcceptFiles(H, Value.Contains(wsexAcceptFiles));
}

void TZYNFormManager::ApplyStyles(DWORD Style, DWORD Ex) {
    const HWND H = GetOwnerHandle();
    if (!H) return;
    // The extended style is written before the style. SWP_FRAMECHANGED then makes the window
    // recalculate and repaint its frame.
    SetWindowLong(H, GWL_EXSTYLE, static_cast<LONG_PTR>(Ex));
    SetWindowLong(H, GWL_STYLE, static_cast<LONG_PTR>(Style));
    SetWindowPos(H, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Only the active window gets an extra frame redraw.
    if (GetActiveWindow() == H) RedrawWindow(H, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void TZYNFormManager::ResetProperties() {
    const HWND H = GetOwnerHandle();
    if (!H) return;
    auto Ex = static_cast<DWORD>(GetWindowLong(H, GWL_EXSTYLE));
    // These extended bits are cleared, any others are kept, and WS_EX_CONTROLPARENT is switched
    // on.
    Ex &= ~(WS_EX_APPWINDOW | WS_EX_STATICEDGE | WS_EX_CONTEXTHELP | WS_EX_CLIENTEDGE |
            WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_DLGMODALFRAME);
    Ex |= WS_EX_CONTROLPARENT;
    const auto Style = static_cast<DWORD>(GetWindowLong(H, GWL_STYLE)) | WS_CAPTION | WS_SYSMENU |
                       WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    ApplyStyles(Style, Ex);
}

void TZYNFormManager::Update() {
    // Applies the kept properties again, for example after docking or after a hook reload.
    SetFormProperties(FProperties);
}

// ---------------------------------------------------------------------------------------------
// Docking

// A panel of the form itself is refused before anything changes; an MDI child form stays
// without a parent. Otherwise the form goes into the panel (aligned there as ParentAlign says)
// or back to the desktop, and the hooks come back on its new window.
void TZYNFormManager::SetParent(TPanel* Value) {
    if (Value == FParent) return;
    auto* Own = dynamic_cast<TWinControl*>(GetOwner());
    // Walks up the panel's parent chain. Finding the owner there means the panel is part of the
    // form itself.
    for (TWinControl* P = Value; P; P = P->GetParent())
        if (P == Own) return;
    TCustomForm* F = Form();
    if (F && F->GetFormStyle() == fsMDIChild) {
        FParent = nullptr;
        Update();
        return;
    }
    // The hooks come off before the owner changes parent and go back on afterwards, so they sit on
    // the window the form has at that point.
    HookList->Remove(this);
    FParent = Value;
    if (!Designing() && Own) {
        Own->SetParent(Value);
        if (Value) {
            // The free notification lets Notification clear FParent when the panel is destroyed.
            Value->FreeNotification(this);
            if (FParentAlign != alNone) Own->SetAlign(FParentAlign);
        }
    }
    Update();
    AddHooks();
}

void TZYNFormManager::SetParentAlign(TAlign Value) {
    FParentAlign = Value;
    // Alignment applies only while docked at run time. Otherwise it is kept for the next
    // SetParent.
    if (auto* Own = dynamic_cast<TWinControl*>(GetOwner()); Own && FParent && !Designing())
        Own->SetAlign(Value);
}

// ---------------------------------------------------------------------------------------------
// Store

namespace {

String ValueName(const TZYNFormStore* S, const TComponent* C, const char* Suffix) {
    // With StoreKey "Cfg" and the form named "MainForm", the suffix "_Width" gives
    // "CfgMainForm_Width".
    return S->GetStoreKey() + C->GetName() + Suffix;
}

}  // namespace

void TZYNFormManager::LoadStore() {
    TZYNStoreData* Store = FFormStore->FStore;
    auto* C = dynamic_cast<TWinControl*>(GetOwner());
    if (Designing() || !Store || !C) return;
    const TZYNFormStore* S = FFormStore.get();
    // Current values serve as defaults, so a missing entry leaves that value as it is.
    Integer L = C->GetLeft(), T = C->GetTop(), W = C->GetWidth(), H = C->GetHeight();
    if (S->GetSize()) {
        W = Store->ReadInt(ValueName(S, C, "_Width"), W);
        H = Store->ReadInt(ValueName(S, C, "_Height"), H);
    }
    if (S->GetLocation()) {
        T = Store->ReadInt(ValueName(S, C, "_Top"), T);
        L = Store->ReadInt(ValueName(S, C, "_Left"), L);
    }
    C->SetBounds(L, T, W, H);
    if (S->GetVisible()) C->SetVisible(Store->ReadBool(ValueName(S, C, "_Visible"), C->GetVisible()));
    if (S->GetState())
        if (TCustomForm* F = Form()) {
            // State is encoded as 1 for minimised, 2 for normal and 3 for maximised. A stored
            // value outside that range changes nothing.
            const Integer Now = F->GetWindowState() == wsMinimized   ? 1
                                : F->GetWindowState() == wsMaximized ? 3
                                                                     : 2;
            switch (Store->ReadInt(ValueName(S, C, "_WindowState"), Now)) {
                case 1: F->SetWindowState(wsMinimized); break;
                case 2: F->SetWindowState(wsNormal); break;
                case 3: F->SetWindowState(wsMaximized); break;
                default: break;
            }
        }
}

// Size and place are kept only from the normal state when the state is kept too: a maximised
// form keeps the bounds it comes back to.
void TZYNFormManager::SaveStore() {
    TZYNStoreData* Store = FFormStore->FStore;
    auto* C = dynamic_cast<TWinControl*>(GetOwner());
    // Nothing is written while the form file is being read, so settings arriving one by one cannot
    // trigger saves.
    if (Designing() || ZYNHasState(this, csLoading) || !Store || !C) return;
    const TZYNFormStore* S = FFormStore.get();
    TCustomForm* F = Form();
    const TWindowState State = F ? F->GetWindowState() : wsNormal;
    const bool Normal = State == wsNormal;
    // For a maximised form with State kept, only _WindowState (3) is written, and the stored
    // bounds remain the normal ones.
    if (S->GetSize() && (!S->GetState() || Normal)) {
        Store->WriteInt(ValueName(S, C, "_Width"), C->GetWidth());
        Store->WriteInt(ValueName(S, C, "_Height"), C->GetHeight());
    }
    if (S->GetLocation() && (!S->GetState() || Normal)) {
        Store->WriteInt(ValueName(S, C, "_Top"), C->GetTop());
        Store->WriteInt(ValueName(S, C, "_Left"), C->GetLeft());
    }
    if (S->GetVisible()) Store->WriteBool(ValueName(S, C, "_Visible"), C->GetVisible());
    if (S->GetState())
        Store->WriteInt(ValueName(S, C, "_WindowState"),
                        State == wsMinimized ? 1 : State == wsMaximized ? 3 : 2);
    // The key stored under its own name is the marker that Loaded checks.
    Store->WriteStr(S->GetStoreKey(), S->GetStoreKey());
}

void TZYNFormManager::Notification(TComponent* AComponent, TOperation Operation) {
    TZYNSystemComponent::Notification(AComponent, Operation);
    // Nothing is done once FButtons has been freed in the destructor.
    if (Operation != opRemove || !FButtons) return;
    for (Integer I = 0; I < FButtons->GetCount(); ++I)
        if (TZYNCButton* B = FButtons->GetZYNCButton(I); B->FDropDownmenu == AComponent)
            B->FDropDownmenu = nullptr;
    if (FFormStore && AComponent == FFormStore->FStore) {
        // The store is written one last time before it goes away.
        SaveStore();
        FFormStore->FStore = nullptr;
    }
    if (AComponent == FParent) FParent = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The hooks

void TZYNFormManager::FrameChanged() {
    // No frame changes happen during loading. Loaded applies the properties, and their frame
    // change recalculates the buttons.
    if (ZYNHasState(this, csLoading)) return;
    if (HWND H = GetOwnerHandle())
        SetWindowPos(H, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TZYNFormManager::CalcAndPaint(bool Paint) {
    // Index order matters because each button's area starts from the previous one's left edge.
    for (Integer I = 0; I < FButtons->GetCount(); ++I) {
        FButtons->GetZYNCButton(I)->CalcArea();
        if (Paint) FButtons->GetZYNCButton(I)->Paint();
    }
}

void TZYNFormManager::OnBackChange() {
    const HWND H = GetOwnerHandle();
    if (!H) return;
    InvalidateRect(H, nullptr, TRUE);
    // An MDI frame's client window is invalidated too, because that is where the client hook
    // erases the background.
    if (HWND Client = GetMDIHandle(); Client && Client != H) InvalidateRect(Client, nullptr, TRUE);
}

// What both hooks do alike: OnMessage, moves, saving at a close, low memory, dropped files;
// true when the message was one of those.
bool TZYNFormManager::CommonMessage(TMessage& Msg, bool& Handled) {
    // OnMessage sees every message a hook receives, before any handling.
    if (FOnMessage) FOnMessage(this, Msg);
    switch (Msg.Msg) {
        case WM_MOVE:
            if (FOnMove) FOnMove(this);
            // These cases leave Handled as it is, so the window still gets its default handling.
            return true;
        case WM_CLOSE:
            SaveStore();
            return true;
        case WM_COMPACTING:
            if (FOnSysMemLow) FOnSysMemLow(this, static_cast<Integer>(Msg.WParam));
            return true;
        case WM_DROPFILES:
            // WParam is the drop handle. The files are delivered only at run time and only when
            // there is a handle.
            if (!Designing() && Msg.WParam) {
                ZYNDeliverDroppedFiles(Msg.WParam, this, FOnDropFiles, FOnEachDroppedFile);
                Handled = true;
            }
            return true;
        default:
            return false;
    }
}

void TZYNFormManager::OwnerHooked(TMessage& Msg, bool& Handled) {
    try {
        if (CommonMessage(Msg, Handled)) return;
        switch (Msg.Msg) {
            case WM_SIZE:
            case WM_WINDOWPOSCHANGED:
                if (ZYNHasState(this, csDestroying)) break;
                // The default handling runs first so the window has its new size and frame before
                // the areas are computed. Handled then stops it from running a second time.
                FFormHook->DefaultMessage(Msg);
                CalcAndPaint(true);
                Handled = true;
                break;
            case WM_SETTINGCHANGE:
            case WM_NCPAINT:
            case WM_NCACTIVATE:
                // The system paints the frame first, and the buttons are drawn over it afterwards.
                FFormHook->DefaultMessage(Msg);
                CalcAndPaint(true);
                Handled = true;
                break;
            case WM_GETMINMAXINFO: {
                Integer MinW = FConstraints->GetMinWidth(), MaxW = FConstraints->GetMaxWidth();
                Integer MinH = FConstraints->GetMinHeight(), MaxH = FConstraints->GetMaxHeight();
                // The handler may change any of the four limits before they go into the
                // MINMAXINFO.
                if (FOnGetConstraints) FOnGetConstraints(this, MinW, MaxW, MinH, MaxH);
                ZYNApplySizeLimits(reinterpret_cast<MINMAXINFO*>(Msg.LParam), MinW, MaxW, MinH,
                                   MaxH);
                break;
            }
            case WM_NCLBUTTONDOWN:
            case WM_NCLBUTTONDBLCLK:
                // Handled is set only when a button was hit, so presses elsewhere still move the
                // window and reach the system buttons.
                Handled = ButtonsDown(Msg);
                break;
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
                // A move is taken from the form only while some button tracks the mouse.
                if (ButtonsTrack(Msg)) Handled = true;
                break;
            case WM_LBUTTONUP:
            case WM_LBUTTONDBLCLK:
                for (Integer I = 0; I < FButtons->GetCount(); ++I)
                    if (FButtons->GetZYNCButton(I)->FTracking) {
                        ButtonsUp(Msg);
                        Handled = true;
                        break;
                    }
                break;
            case WM_SYSCOMMAND:
                // The low four bits of the command are masked off before matching. Commands reach
                // the events only while this window is active.
                if (GetActiveWindow() == GetOwnerHandle()) SysCommand(Msg.WParam & 0xFFF0);
                break;
            default:
                break;
        }
    } catch (...) {
        // Exceptions go to the application's handler so none leave the hook.
        if (Application) Application->HandleException(this);
    }
}

void TZYNFormManager::MDIHooked(TMessage& Msg, bool& Handled) {
    try {
        if (CommonMessage(Msg, Handled)) return;
        // Any style other than bNormal paints the background itself.
        const bool Painted = FBackground->GetBackgroundStyle() != bNormal;
        const HWND Client = GetMDIHandle();
        switch (Msg.Msg) {
            case WM_SIZE:
                // A resize repaints the whole client area, because the painted background depends
                // on its size.
                if (Painted && (!Designing() || FProperties.Contains(dsgnPreview)))
                    InvalidateRect(Client, nullptr, TRUE);
                break;
            case WM_PAINT:
                if (Painted) InvalidateRect(Client, nullptr, TRUE);
                Msg.Result = 1;
                break;
            case WM_ERASEBKGND: {
                // WParam carries the DC, and a zero one is passed on untouched.
                if (Designing() || !Msg.WParam) break;
                auto* C = dynamic_cast<TWinControl*>(GetOwner());
                // When Draw paints nothing, the message is left to the default erase.
                if (C && FBackground->Draw(reinterpret_cast<HDC>(Msg.WParam), C->GetWidth(), true,
                                           C->GetHeight())) {
                    Msg.Result = 1;
                    Handled = true;
                }
                break;
            }
            case WM_HSCROLL:
            case WM_VSCROLL:
                // Scrolling invalidates without erasing the background.
                InvalidateRect(Client, nullptr, FALSE);
                break;
            case WM_PALETTECHANGED:
                InvalidateRect(Client, nullptr, TRUE);
                break;
            default:
                break;
        }
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

// The button under the press (in window coordinates from the window rectangle, right for a
// docked or MDI child form too) takes the mouse; true when one was hit.
bool TZYNFormManager::ButtonsDown(TMessage& Msg) {
    const HWND H = GetOwnerHandle();
    RECT W;
    GetWindowRect(H, &W);
    // Non-client mouse messages carry screen coordinates, and taking off the window origin gives
    // the window coordinates FArea uses.
    const POINT P{GET_X_LPARAM(Msg.LParam) - W.left, GET_Y_LPARAM(Msg.LParam) - W.top};
    bool Hit = false;
    for (Integer I = 0; I < FButtons->GetCount(); ++I) {
        TZYNCButton* B = FButtons->GetZYNCButton(I);
        if (!B->FVisible || !PtInRect(&B->FArea, P)) continue;
        Hit = true;
        // The mouse is captured even for a disabled button, but only an enabled button is pressed
        // and tracks.
        SetCapture(H);
        if (!B->FEnabled) continue;
        B->FDown = B->FTracking = true;
        B->Paint();
    }
    return Hit;
}

// While a button tracks the mouse it shows pressed only with the mouse over it; true when
// one tracks (the move is the button's, not the form's).
bool TZYNFormManager::ButtonsTrack(TMessage& Msg) {
    const HWND H = GetOwnerHandle();
    POINT P{GET_X_LPARAM(Msg.LParam), GET_Y_LPARAM(Msg.LParam)};
    // WM_MOUSEMOVE carries client coordinates, so it is brought to screen coordinates first, like
    // WM_NCMOUSEMOVE.
    if (Msg.Msg == WM_MOUSEMOVE) ClientToScreen(H, &P);
    RECT W;
    GetWindowRect(H, &W);
    P.x -= W.left;
    P.y -= W.top;
    bool Tracking = false;
    for (Integer I = 0; I < FButtons->GetCount(); ++I) {
        TZYNCButton* B = FButtons->GetZYNCButton(I);
        if (!B->FTracking) continue;
        Tracking = true;
        const bool Over = PtInRect(&B->FArea, P) != FALSE;
        // A button is repainted only when its pressed state changes.
        if (Over == B->FDown) continue;
        B->FDown = Over;
        B->Paint();
    }
    return Tracking;
}

// A release over the button that was pressed clicks it; anywhere else it only comes up.
void TZYNFormManager::ButtonsUp(TMessage& Msg) {
    const HWND H = GetOwnerHandle();
    POINT P{GET_X_LPARAM(Msg.LParam), GET_Y_LPARAM(Msg.LParam)};
    // With the mouse captured, the release arrives in client coordinates and is converted the same
    // way as in ButtonsTrack.
    ClientToScreen(H, &P);
    RECT W;
    GetWindowRect(H, &W);
    P.x -= W.left;
    P.y -= W.top;
    for (Integer I = 0; I < FButtons->GetCount(); ++I) {
        TZYNCButton* B = FButtons->GetZYNCButton(I);
        // Every button comes up. Only the tracking one under the release is clicked, and enabled
        // ones are repainted raised.
        B->FDown = false;
        if (B->FTracking && B->FVisible && PtInRect(&B->FArea, P)) {
            B->Click();
            B->Paint();
        } else if (B->FEnabled) {
            B->Paint();
        }
    }
    Msg.Result = 1;
    // Tracking ends for all buttons before the default handling runs.
    for (Integer I = 0; I < FButtons->GetCount(); ++I) FButtons->GetZYNCButton(I)->FTracking = false;
    FFormHook->DefaultMessage(Msg);
    if (GetCapture() == H) ReleaseCapture();
}

void TZYNFormManager::SysCommand(WPARAM Command) {
    // Starts at the array's size, the index of OnSysOther, for a command that is not listed. For
    // example, SC_CLOSE is found at 6 and calls OnSysClose.
    size_t Index = std::size(SysCommands);
    for (size_t I = 0; I < std::size(SysCommands); ++I)
        if (SysCommands[I] == Command) Index = I;
    if (FOnSys[Index]) FOnSys[Index](this);
}

