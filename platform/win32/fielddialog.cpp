// The field dialog: laid out once when it is made, run in a modal loop like a message box.
#include "platform/win32/fielddialog.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/modal.h"
#include "platform/win32/stdctrls.h"
#include "platform/win32/syscolors.h"

namespace {

// Layout is in client pixels and each field row takes RowH + RowGap = 28 pixels, a figure Create
// uses both to find the error line and to place the rows.
constexpr int Margin = 12, LabelW = 96, EditW = 240, RowH = 22, RowGap = 6;
constexpr int ButtonW = 75, ButtonH = 23, ButtonGap = 6, NoteLineH = 14;
// Edit controls get the ids FirstFieldId + index in field order (100, 101, ...). Accept and
// FirstFocus find them by that sum. ErrorId sits below that range so the error line never collides
// with a field.
constexpr int FirstFieldId = 100, ErrorId = 90;

// Shared between ZynFieldDialog, which owns it on its stack, and DialogProc, which reaches it
// through the window's user data. Result stays 0 while the dialog has no answer, and DialogProc
// sets it to IDOK or IDCANCEL.
struct TState {
    std::vector<TZynDialogField>* Fields = nullptr;
    const TZynDialogCheck* Check = nullptr;
    int Result = 0;
};

// The buffer holds one more char for the terminator, then shrinks to the count GetWindowText
// copied, so the string ends with no NUL. For an empty edit N is 0, the buffer has 1 byte and the
// result is empty.
String TextOf(HWND Window) {
    const int N = GetWindowTextLength(Window);
    String S(static_cast<size_t>(N) + 1, '\0');
    S.resize(static_cast<size_t>(GetWindowText(Window, S.data(), N + 1)));
    return S;
}

// OK reads the fields back and asks the check; a refusal is shown and the dialog stays.
void Accept(HWND H, TState& S) {
    // Works on a copy, so a refused check leaves the caller's fields as they were; they are
    // written back only on acceptance.
    std::vector<TZynDialogField> Typed = *S.Fields;
    for (size_t I = 0; I < Typed.size(); ++I)
        Typed[I].Value = TextOf(GetDlgItem(H, FirstFieldId + static_cast<int>(I)));
    // An empty std::function means there is no check, and every input is accepted.
    const String Refusal = *S.Check ? (*S.Check)(Typed) : String();
    if (!Refusal.empty()) {
        SetWindowText(GetDlgItem(H, ErrorId), Refusal.c_str());
        return;
    }
    *S.Fields = Typed;
    // Only acceptance sets Result; after a refusal it stays 0 and the dialog keeps running.
    S.Result = IDOK;
}

LRESULT DialogProc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
    // Until WM_NCCREATE stores the pointer, the user data is still zero, so S is null for the
    // first messages; hence the null checks below.
    auto* S = reinterpret_cast<TState*>(GetWindowLong(H, GWL_USERDATA));
    switch (Msg) {
        // lpCreateParams is the &State that Create passes as CreateWindowEx's last argument.
        case WM_NCCREATE:
            SetWindowLong(
                H, GWL_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(L)->lpCreateParams));
            return DefWindowProc(H, Msg, W, L);
        // The class is registered with no background brush (WNDCLASS C{}), so the button-face fill
        // is done here; returning 1 reports the background as erased.
        case WM_ERASEBKGND: {
            RECT C;
            GetClientRect(H, &C);
            HBRUSH B = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
            FillRect(reinterpret_cast<HDC>(W), &C, B);
            DeleteObject(B);
            return 1;
        }
        case WM_COMMAND:
            // Takes button clicks, and also commands that carry no control handle (lParam zero)
            // with IDOK or IDCANCEL as their id.
            if (S && (HIWORD(W) == BN_CLICKED || !L)) {
                if (LOWORD(W) == IDOK) Accept(H, *S);
                if (LOWORD(W) == IDCANCEL) S->Result = IDCANCEL;
            }
            return 0;
        // The close box counts as Cancel. DefWindowProc is not called, so the window is not
        // destroyed here; ZynFieldDialog destroys it after the loop.
        case WM_CLOSE:
            if (S) S->Result = IDCANCEL;
            return 0;
        case DM_GETDEFID:
            return static_cast<LRESULT>(MAKELPARAM(IDOK, DC_HASDEFID));
        default:
            return DefWindowProc(H, Msg, W, L);
    }
}

// Registers each class name once per process. The mutex guards the set when dialogs start on
// several threads, and a second insert of the same name returns early.
void RegisterDialogClass(const String& ClassName) {
    static std::mutex Lock;
    static std::set<String> Done;
    std::lock_guard G(Lock);
    if (!Done.insert(ClassName).second) return;
    WNDCLASS C{};
    C.lpfnWndProc = WndProcOf(DialogProc);
    C.lpszClassName = ClassName.c_str();
    RegisterClass(&C);
}

// Counts lines as line breaks plus one, so "a\nb" is 2 lines and an empty note is 0.
int NoteLines(const String& Note) {
    return Note.empty() ? 0 : static_cast<int>(std::count(Note.begin(), Note.end(), '\n')) + 1;
}

HWND Child(HWND Parent, const char* Class, const String& Text, DWORD Style, int X, int Y, int Width,
           int Height, int Id) {
    HWND H = CreateWindowEx(0, Class, Text.c_str(), WS_CHILD | WS_VISIBLE | Style, X, Y, Width,
                            Height, Parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(Id)),
                            nullptr, nullptr);
    // A new child comes on top; the tab order follows the order of making instead.
    if (H) SetWindowPos(H, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return H;
}

// Sizes the client area from the field count. For example, 2 fields and no note give ErrorY = 12 +
// 2*28 = 68, then Y = 68 + 14 + 6 = 88, ClientH = 88 + 23 + 12 = 123 and ClientW = 12 + 96 + 240 +
// 12 = 360.
HWND Create(HWND Owner, const String& ClassName, const String& Caption, TState& State,
            const String& Note, const String& OkText) {
    RegisterDialogClass(ClassName);
    const int Rows = static_cast<int>(State.Fields->size());
    const int NoteH = NoteLines(Note) * NoteLineH;
    const int ClientW = Margin + LabelW + EditW + Margin;
    int Y = Margin + Rows * (RowH + RowGap) + (NoteH ? NoteH + RowGap : 0);
    const int ErrorY = Y;
    Y += NoteLineH + RowGap;
    const int ClientH = Y + ButtonH + Margin;
    const DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD Ex = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    RECT R{0, 0, ClientW, ClientH};
    // Grows the rectangle by the caption and frame, so the client area comes out exactly ClientW
    // by ClientH.
    AdjustWindowRectEx(&R, Style, FALSE, Ex);
    const int W = R.right - R.left, Hh = R.bottom - R.top;
    // Centres the window on the screen and clamps it to 0 when the window is larger than the
    // screen.
    const int X0 = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - W) / 2);
    const int Y0 = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - Hh) / 2);
    HWND H = CreateWindowEx(Ex, ClassName.c_str(), Caption.c_str(), Style, X0, Y0, W, Hh, Owner,
                            nullptr, nullptr, &State);
    if (!H) return nullptr;
    int Row = Margin;
    for (int I = 0; I < Rows; ++I) {
        const TZynDialogField& F = (*State.Fields)[static_cast<size_t>(I)];
        // The label is moved 3 down and made 6 shorter, so that its text lines up with the edit
        // box beside it; id -1 because it is never looked up.
        Child(H, "Static", F.Label, SS_LEFT, Margin, Row + 3, LabelW - 6, RowH - 6, -1);
        // F.Style adds the caller's ES_PASSWORD or ES_READONLY to the edit box.
        Child(H, "Edit", F.Value, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | F.Style,
              Margin + LabelW, Row, EditW, RowH, FirstFieldId + I);
        Row += RowH + RowGap;
    }
    // The note starts right after the last row, matching the NoteH + RowGap already counted into
    // ErrorY.
    if (NoteH) Child(H, "Static", Note, SS_LEFT, Margin, Row, LabelW + EditW, NoteH, -1);
    // The error line starts empty; Accept writes a refusal into it.
    Child(H, "Static", "", SS_LEFT, Margin, ErrorY, LabelW + EditW, NoteLineH, ErrorId);
    // Right-aligns the buttons. With ClientW 360, Bx = 360 - 12 - 150 - 6 = 192, so Cancel spans
    // 273..348, ending one margin from the edge.
    const int Bx = ClientW - Margin - 2 * ButtonW - ButtonGap, By = ClientH - Margin - ButtonH;
    Child(H, "Button", OkText, WS_TABSTOP | BS_DEFPUSHBUTTON, Bx, By, ButtonW, ButtonH, IDOK);
    Child(H, "Button", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, Bx + ButtonW + ButtonGap, By, ButtonW,
          ButtonH, IDCANCEL);
    return H;
}

// The first field the user can type into, else OK.
HWND FirstFocus(HWND H, const std::vector<TZynDialogField>& Fields) {
    // Skips read-only fields; with no fields, or only read-only ones, OK gets the focus.
    for (size_t I = 0; I < Fields.size(); ++I)
        if (!(Fields[I].Style & ES_READONLY))
            return GetDlgItem(H, FirstFieldId + static_cast<int>(I));
    return GetDlgItem(H, IDOK);
}

}  // namespace

// Disables the owner's top-level window for the run and re-enables it only if it was enabled
// before and still exists.
int ZynFieldDialog(HWND Owner, const String& ClassName, const String& Caption,
                   std::vector<TZynDialogField>& Fields, const TZynDialogCheck& Check,
                   const String& Note, const String& OkText) {
    TState State;
    State.Fields = &Fields;
    State.Check = &Check;
    const HWND Root = Owner ? GetAncestor(Owner, GA_ROOT) : nullptr;
    const bool WasEnabled = Root && IsWindowEnabled(Root);
    if (WasEnabled) EnableWindow(Root, FALSE);
    // State lives in this frame and the window holds a pointer to it, so the window is destroyed
    // below before the function returns.
    const HWND H = Create(Owner, ClassName, Caption, State, Note, OkText);
    if (H) {
        ShowWindow(H, SW_SHOW);
        SetFocus(FirstFocus(H, Fields));
        UpdateWindow(H);
        ZynRunDialogLoop(H, State.Result);
    }
    if (WasEnabled && IsWindow(Root)) EnableWindow(Root, TRUE);
    // IsWindow guards against a window that is already gone.
    if (H && IsWindow(H)) DestroyWindow(H);
    // Stays 0 when Create failed, since nothing set it.
    return State.Result;
}
