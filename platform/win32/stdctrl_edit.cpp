// The EDIT class: single and multi line text with a selection, the caret, the clipboard keys,
// undo, a length limit, upper or lower case, password masks and read-only text. Lines of a
// multi-line edit end in CR LF; the window text is the whole text. Without ES_AUTOHSCROLL a
// multi-line edit shows its lines wrapped to its width, and the caret keys, the mouse and the
// line messages go by the rows shown.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win32/stdctrls_internal.h"

using namespace StdCtrlDetail;

namespace {

// Per-window state of an edit, held in States() from WM_NCCREATE to WM_NCDESTROY. Positions are
// byte offsets into Text, and a CR LF counts as two.
struct TEdit {
    String Text;
    int Anchor = 0;  // the selection runs from Anchor to Caret
    int Caret = 0;
    // The most characters Replace lets the text hold; EM_LIMITTEXT keeps it at or below
    // ZYN_EDIT_DEFAULT_LIMIT.
    int Limit = ZYN_EDIT_DEFAULT_LIMIT;
    // Set by each real change and by Undo; cleared by WM_SETTEXT and EM_SETMODIFY.
    bool Modified = false;
    bool Focus = false;
    bool Dragging = false;
    char Password = '*';
    // One level of undo: Undo swaps these with Text and Caret, so a second undo restores the
    // change.
    String UndoText;
    int UndoCaret = 0;
    bool CanUndo = false;
    // Pixels scrolled to the left; ScrollToCaret leaves it alone while the text wraps.
    int ScrollX = 0;
    // Index of the row drawn at the top of the client area.
    int FirstLine = 0;
    // Null means DefaultControlFont; this file never deletes a font it is given.
    HFONT Font = nullptr;
};
TStates<TEdit>& States() {
    // Made with new and never deleted, so the map outlives every static object.
    static auto* S = new TStates<TEdit>;
    return *S;
}

// Pixels left free at the left of each row; taken twice from the width the rows may use.
constexpr int Margin = 1;

HFONT FontOf(const TEdit& E) {
    return E.Font ? E.Font : DefaultControlFont();
}
bool Multi(HWND W) {
    return StyleOf(W) & ES_MULTILINE;
}
int SelMin(const TEdit& E) {
    return std::min(E.Anchor, E.Caret);
}
int SelMax(const TEdit& E) {
    return std::max(E.Anchor, E.Caret);
}

// A line as shown: the characters [Start, End). A line of the text ends before its CR LF; a
// wrapped line ends where the next one starts, its trailing spaces included.
struct TRow {
    int Start, End;
    bool Wrapped;  // the text goes on in the next row without a line break
};
using TRows = std::vector<TRow>;

// A multi-line edit without horizontal scrolling wraps its lines to the client width.
bool Wraps(HWND W) {
    return Multi(W) && !(StyleOf(W) & ES_AUTOHSCROLL);
}

// What is shown of the text: masks for a password edit.
String Shown(HWND W, const TEdit& E, const String& Part) {
    // Only a single-line password edit with a nonzero mask char is masked. The mask keeps the
    // part's length, so widths and caret positions match what is drawn.
    if ((StyleOf(W) & ES_PASSWORD) && !Multi(W) && E.Password)
        return String(Part.size(), E.Password);
    return Part;
}

int WidthOf(HWND W, const TEdit& E, int From, int To) {
    return TextWidth(FontOf(E), Shown(W, E, E.Text.substr(From, To - From)));
}

// The end of the longest run of whole words from Start that fits Room (Start when not even
// the first word does), and where the scan stopped (Stop when all of it fits).
std::pair<int, int> WordsThatFit(HWND W, const TEdit& E, int Start, int Stop, int Room) {
    // Widths are measured from Start, so the spaces kept after earlier words count toward a later
    // word. Example: "ab cd" with room for "ab " but not "ab cd". The first pass skips the space
    // and ends at Fit = I = 3; the second breaks on "ab cd", and the result is {3, 3}.
    int Fit = Start, I = Start;
    while (I < Stop) {
        int J = I;
        while (J < Stop && E.Text[J] != ' ') ++J;
        if (J > I && WidthOf(W, E, Start, J) > Room) break;
        while (J < Stop && E.Text[J] == ' ') ++J;  // spaces stay at the end of the row
        Fit = I = J;
    }
    return {Fit, I};
}

// Breaks the text line [Start, Stop) into rows at word boundaries; a word wider than Room
// breaks inside, after at least one character.
void WrapLine(HWND W, const TEdit& E, int Start, int Stop, int Room, TRows& Out) {
    // The last piece, an empty line included, goes out unwrapped. Every earlier row is marked
    // Wrapped, so RowCaretEnd keeps the caret before its last character.
    while (true) {
        auto [Fit, Scanned] = WordsThatFit(W, E, Start, Stop, Room);
        if (Scanned >= Stop) break;
        // When not even one word fits, the cut goes inside it: one character at least, so the loop
        // always moves on, then as many more as fit.
        if (Fit == Start) {
            Fit = Start + 1;
            while (Fit < Stop && WidthOf(W, E, Start, Fit + 1) <= Room) ++Fit;
        }
        Out.push_back(TRow{Start, Fit, true});
        Start = Fit;
    }
    Out.push_back(TRow{Start, Stop, false});
}

// The rows of the text (one for a single-line edit).
TRows Rows(HWND W, const TEdit& E) {
    // Each CR LF closes a text line and is skipped (Start = Stop + 2), so no row holds it.
    // Example: "a\r\nb" gives [0,1) and [3,4). An empty text or a trailing CR LF yields a last
    // empty row, so there is always at least one row.
    const int N = static_cast<int>(E.Text.size());
    if (!Multi(W)) return TRows{TRow{0, N, false}};
    RECT R;
    GetClientRect(W, &R);
    // The width left after both margins, at least 1, so a zero-width window still wraps one
    // character per row.
    const int Room = std::max(1, static_cast<int>(R.right) - 2 * Margin);
    TRows Out;
    for (int Start = 0;;) {
        const size_t Break = E.Text.find("\r\n", static_cast<size_t>(Start));
        const int Stop = Break == String::npos ? N : static_cast<int>(Break);
        if (Wraps(W))
            WrapLine(W, E, Start, Stop, Room, Out);
        else
            Out.push_back(TRow{Start, Stop, false});
        if (Break == String::npos) return Out;
        Start = Stop + 2;
    }
}

// Finds the last row whose Start is at or before Pos. A position inside a CR LF falls to the row
// before it, and the shared edge of wrapped rows goes to the later row. Example: with rows [0,3)
// wrapped and [3,5), position 3 gives row 1.
int RowOf(const TRows& Rows, int Pos) {
    const auto After = std::upper_bound(Rows.begin(), Rows.end(), Pos,
                                        [](int P, const TRow& R) { return P < R.Start; });
    return std::max(0, static_cast<int>(After - Rows.begin()) - 1);
}

// The last caret position of a row: a wrapped row's end is the next row's start, so the caret
// stays before its last character.
int RowCaretEnd(const TRow& Row) {
    // Example: the wrapped row [0,3) gives 2; the text line [3,5) gives 5.
    return Row.Wrapped ? std::max(Row.Start, Row.End - 1) : Row.End;
}

// x is measured from the row's start, less ScrollX; y is negative for rows above FirstLine.
POINT PosOfChar(HWND W, const TEdit& E, int Pos) {
    const TRows All = Rows(W, E);
    const int Line = RowOf(All, Pos);
    const int H = LineHeight(FontOf(E));
    return POINT{Margin + WidthOf(W, E, All[Line].Start, Pos) - E.ScrollX,
                 (Line - E.FirstLine) * H};
}

// The row comes from y, clamped to the existing rows. Each caret position in it is tried and kept
// while x reaches the middle of the character before it. Example: edges at 10 and 16 give (10 + 16
// + 1) / 2 = 13, so x 12 stays before that character and x 13 goes after it.
int CharFromPos(HWND W, const TEdit& E, POINT P) {
    const TRows All = Rows(W, E);
    const int H = std::max(1, LineHeight(FontOf(E)));
    const TRow& Row = All[std::clamp(P.y / H + E.FirstLine, 0, static_cast<int>(All.size()) - 1)];
    int Best = Row.Start;
    for (int I = Row.Start; I <= RowCaretEnd(Row); ++I) {
        const int X = Margin + WidthOf(W, E, Row.Start, I) - E.ScrollX;
        if (I > Row.Start) {
            const int Prev = Margin + WidthOf(W, E, Row.Start, I - 1) - E.ScrollX;
            if (P.x < (Prev + X + 1) / 2) break;
        }
        Best = I;
    }
    return Best;
}

// Keeps the caret inside the client area by scrolling.
void ScrollToCaret(HWND W, TEdit& E) {
    RECT R;
    GetClientRect(W, &R);
    const TRows All = Rows(W, E);
    const int Line = RowOf(All, E.Caret);
    const int H = std::max(1, LineHeight(FontOf(E)));
    const int Shown = std::max(1, static_cast<int>(R.bottom) / H);
    if (Line < E.FirstLine) E.FirstLine = Line;
    if (Line >= E.FirstLine + Shown) E.FirstLine = Line - Shown + 1;
    if (Wraps(W)) return;  // wrapped text never scrolls sideways
    const int X = WidthOf(W, E, All[Line].Start, E.Caret);
    const int Room = std::max(1, static_cast<int>(R.right) - 2 * Margin - 1);
    if (X < E.ScrollX) E.ScrollX = std::max(0, X - Room / 3);
    if (X > E.ScrollX + Room) E.ScrollX = X - Room + Room / 3;
}

void PaintLine(HDC DC, HWND W, const TEdit& E, int From, int To, int Y, bool ShowSel) {
    int X = Margin - E.ScrollX;
    // The four cuts split the row into before, selected and after. Clamping empties the middle
    // part when the selection lies outside the row, and empty parts are skipped.
    const int Cuts[] = {From, std::clamp(SelMin(E), From, To), std::clamp(SelMax(E), From, To), To};
    for (int I = 0; I < 3; ++I) {
        if (Cuts[I + 1] <= Cuts[I]) continue;
        const String Part = Shown(W, E, E.Text.substr(Cuts[I], Cuts[I + 1] - Cuts[I]));
        const bool Sel = ShowSel && I == 1;
        // The colours are saved and put back after each part, and the mode is reset to TRANSPARENT
        // as Paint set it, because the selection is drawn OPAQUE to show its highlight.
        const COLORREF Ink = GetTextColor(DC), Ground = GetBkColor(DC);
        if (Sel) {
            SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
            SetBkColor(DC, GetSysColor(COLOR_HIGHLIGHT));
            SetBkMode(DC, OPAQUE);
        }
        TextOut(DC, X, Y, Part.c_str(), static_cast<int>(Part.size()));
        X += TextWidth(FontOf(E), Part);
        SetTextColor(DC, Ink);
        SetBkColor(DC, Ground);
        SetBkMode(DC, TRANSPARENT);
    }
}

void Paint(HWND W, HDC DC) {
    const TEdit& E = States().Of(W);
    const DWORD Style = StyleOf(W);
    RECT R;
    GetClientRect(W, &R);
    // A read-only or disabled edit asks its parent with WM_CTLCOLORSTATIC on a button-face
    // default. The grey text of a disabled edit is set afterwards, so it overrides the parent's
    // colour.
    const bool Grey = (Style & ES_READONLY) || !IsWindowEnabled(W);
    HBRUSH Back = Grey ? ControlColors(W, DC, WM_CTLCOLORSTATIC, COLOR_BTNFACE)
                       : ControlColors(W, DC, WM_CTLCOLOREDIT, COLOR_WINDOW);
    FillRect(DC, &R, Back);
    if (!IsWindowEnabled(W)) SetTextColor(DC, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ Old = SelectObject(DC, FontOf(E));
    SetBkMode(DC, TRANSPARENT);
    const TRows All = Rows(W, E);
    const int H = LineHeight(FontOf(E));
    const bool ShowSel = E.Focus || (Style & ES_NOHIDESEL);
    for (int L = E.FirstLine; L < static_cast<int>(All.size()); ++L) {
        const int Y = (L - E.FirstLine) * H;
        if (Y >= R.bottom) break;
        PaintLine(DC, W, E, All[L].Start, All[L].End, Y, ShowSel);
    }
    // The caret is drawn here as a one-pixel rectangle, not as a system caret, and only while the
    // edit has the focus and no selection.
    if (E.Focus && E.Anchor == E.Caret) {
        // The caret: a line of the text's height in the text colour.
        const POINT P = PosOfChar(W, E, E.Caret);
        HBRUSH Ink = CreateSolidBrush(GetTextColor(DC));
        const RECT C{P.x, P.y, P.x + 1, P.y + H};
        FillRect(DC, &C, Ink);
        DeleteObject(Ink);
    }
    SelectObject(DC, Old);
}

// The default window text is kept in step, so WM_GETTEXT (which goes to DefWindowProc) and TextOf
// read the current text. EN_UPDATE comes before the repaint and EN_CHANGE after it.
void Changed(HWND W, TEdit& E, bool Notify) {
    DefWindowProc(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(E.Text.c_str()));
    ScrollToCaret(W, E);
    if (Notify) ZynNotifyParent(W, EN_UPDATE);
    Repaint(W);
    if (Notify) ZynNotifyParent(W, EN_CHANGE);
}

String Converted(HWND W, String S) {
    const DWORD Style = StyleOf(W);
    for (char& C : S) {
        // Upper case is applied first, so with both styles set the text ends up lower case.
        if (Style & ES_UPPERCASE)
            C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
        if (Style & ES_LOWERCASE)
            C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    }
    if (!Multi(W)) {
        // A single line keeps what comes before the first line break.
        const size_t Break = S.find_first_of("\r\n");
        // Example: "ab\ncd" becomes "ab".
        if (Break != String::npos) S.resize(Break);
    }
    return S;
}

// Replaces the selection by the text, within the limit (EN_MAXTEXT when cut short).
void Replace(HWND W, TEdit& E, String Insert, bool Undoable, bool Notify) {
    Insert = Converted(W, std::move(Insert));
    const int From = SelMin(E), To = SelMax(E);
    // Room is what the limit allows beyond the text outside the selection. Example: limit 10, text
    // 8 and a selection of 2 give room 4.
    const int Room = std::max(0, E.Limit - (static_cast<int>(E.Text.size()) - (To - From)));
    bool Cut = false;
    if (static_cast<int>(Insert.size()) > Room) {
        Insert.resize(static_cast<size_t>(Room));
        Cut = true;
    }
    // The undo copy is taken even when nothing changes, and it replaces the previous one.
    if (Undoable) {
        E.UndoText = E.Text;
        E.UndoCaret = E.Caret;
        E.CanUndo = true;
    }
    // An empty insert over an empty selection changes nothing and sends no change notification.
    // EN_MAXTEXT still follows when the insert was cut to nothing.
    const bool Same = Insert.empty() && From == To;
    E.Text.replace(From, To - From, Insert);
    E.Anchor = E.Caret = From + static_cast<int>(Insert.size());
    if (!Same) {
        E.Modified = true;
        Changed(W, E, Notify);
    }
    if (Cut) ZynNotifyParent(W, EN_MAXTEXT);
}

void SetSel(HWND W, TEdit& E, int Anchor, int Caret) {
    const int N = static_cast<int>(E.Text.size());
    // Example: EM_SETSEL(0, -1) selects everything, while an anchor of -1 keeps the caret and
    // removes the selection.
    if (Anchor < 0) {
        Anchor = Caret = E.Caret;  // -1 removes the selection
    }
    E.Anchor = std::clamp(Anchor, 0, N);
    E.Caret = Caret < 0 ? N : std::clamp(Caret, 0, N);
    ScrollToCaret(W, E);
    Repaint(W);
}

void Copy(HWND W, const TEdit& E) {
    // Nothing is copied for an empty selection or for any edit with ES_PASSWORD.
    if (SelMin(E) == SelMax(E) || (StyleOf(W) & ES_PASSWORD)) return;
    ZynSetClipboardText(W, E.Text.substr(SelMin(E), SelMax(E) - SelMin(E)));
}

bool ReadOnly(HWND W) {
    return StyleOf(W) & ES_READONLY;
}

void Paste(HWND W, TEdit& E) {
    if (ReadOnly(W)) return;
    // Because it goes through Replace, pasted text gets the case styles, the cut at the first line
    // break in a single-line edit and the limit, and it can be undone.
    Replace(W, E, ZynGetClipboardText(), true, true);
}

void Undo(HWND W, TEdit& E) {
    if (!E.CanUndo || ReadOnly(W)) return;
    // Swapping keeps the replaced text as the undo copy, so undoing again redoes the change. The
    // old caret may lie past a shorter text, hence the clamp.
    std::swap(E.Text, E.UndoText);
    std::swap(E.Caret, E.UndoCaret);
    E.Caret = std::min(E.Caret, static_cast<int>(E.Text.size()));
    E.Anchor = E.Caret;
    E.Modified = true;
    Changed(W, E, true);
}

void DeleteChars(HWND W, TEdit& E, bool Backward) {
    if (ReadOnly(W)) return;
    // With no selection, the character (or the whole CR LF) next to the caret becomes the
    // selection, and Replace then deletes it. Example: in "ab\r\ncd", Backspace at 4 reaches 3,
    // sees the CR LF at 2 and selects [2,4); Delete at 2 selects [2,4) as well.
    if (E.Anchor == E.Caret) {
        const int N = static_cast<int>(E.Text.size());
        int Other = Backward ? E.Caret - 1 : E.Caret + 1;
        // A line break goes as a whole.
        if (Backward && Other > 0 && E.Text.compare(Other - 1, 2, "\r\n") == 0) --Other;
        if (!Backward && Other < N && E.Text.compare(E.Caret, 2, "\r\n") == 0) ++Other;
        // Backspace at 0, or Delete at the end, does nothing.
        if (Other < 0 || Other > N) return;
        E.Anchor = Other;
    }
    Replace(W, E, String(), true, true);
}

// Where a movement key takes the caret.
int Moved(HWND W, const TEdit& E, WPARAM Key) {
    const TRows All = Rows(W, E);
    const int Line = RowOf(All, E.Caret);
    const int N = static_cast<int>(E.Text.size());
    const int Lines = static_cast<int>(All.size());
    switch (Key) {
        case VK_LEFT:
            if (E.Caret >= 2 && E.Text.compare(E.Caret - 2, 2, "\r\n") == 0) return E.Caret - 2;
            return std::max(0, E.Caret - 1);
        case VK_RIGHT:
            if (E.Text.compare(E.Caret, 2, "\r\n") == 0) return E.Caret + 2;
            return std::min(N, E.Caret + 1);
        case VK_HOME:
            return GetKeyState(VK_CONTROL) < 0 ? 0 : All[Line].Start;
        case VK_END:
            return GetKeyState(VK_CONTROL) < 0 ? N : RowCaretEnd(All[Line]);
        case VK_UP:
        case VK_DOWN: {
            const int Target = Line + (Key == VK_UP ? -1 : 1);
            if (Target < 0 || Target >= Lines) return E.Caret;
            POINT P = PosOfChar(W, E, E.Caret);
            P.y += (Key == VK_UP ? -1 : 1) * LineHeight(FontOf(E));
            return CharFromPos(W, E, P);
        }
        default:
            return E.Caret;
    }
}

LRESULT KeyDown(HWND W, WPARAM Key) {
    TEdit& E = States().Of(W);
    const bool Ctrl = GetKeyState(VK_CONTROL) < 0, Shift = GetKeyState(VK_SHIFT) < 0;
    switch (Key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_UP:
        case VK_DOWN: {
            const int To = Moved(W, E, Key);
            // With Shift the anchor stays, which extends the selection; otherwise the anchor and
            // caret move together.
            SetSel(W, E, Shift ? E.Anchor : To, To);
            return 0;
        }
        case VK_DELETE:
            // The clipboard keys send messages to the window itself, so they run the same WM_CUT,
            // WM_COPY and WM_PASTE handling as when a parent sends them.
            if (Shift)
                SendMessage(W, WM_CUT, 0, 0);
            else
                DeleteChars(W, E, false);
            return 0;
        case VK_INSERT:
            if (Ctrl) SendMessage(W, WM_COPY, 0, 0);
            if (Shift) SendMessage(W, WM_PASTE, 0, 0);
            return 0;
        default:
            break;
    }
    // Ctrl letters are handled here; TypedChar drops the characters they also produce.
    if (!Ctrl) return 0;
    switch (Key) {
        case 'A':
            SetSel(W, E, 0, -1);
            break;
        case 'C':
            SendMessage(W, WM_COPY, 0, 0);
            break;
        case 'X':
            SendMessage(W, WM_CUT, 0, 0);
            break;
        case 'V':
            SendMessage(W, WM_PASTE, 0, 0);
            break;
        case 'Z':
            SendMessage(W, WM_UNDO, 0, 0);
            break;
        default:
            break;
    }
    return 0;
}

LRESULT TypedChar(HWND W, WPARAM Ch) {
    TEdit& E = States().Of(W);
    // Only Ctrl+Enter passes; other Ctrl characters were already taken as keys in KeyDown.
    if (GetKeyState(VK_CONTROL) < 0 && Ch != '\r') return 0;  // handled as keys
    if (Ch == VK_BACK) {
        DeleteChars(W, E, true);
        return 0;
    }
    // Backspace is handled above because DeleteChars checks read-only itself. Enter adds a CR LF
    // only in a multi-line edit.
    if (ReadOnly(W)) return 0;
    if (Ch == '\r') {
        if (Multi(W)) Replace(W, E, "\r\n", true, true);
        return 0;
    }
    // Other control characters are dropped, and ES_NUMBER accepts digits only.
    if (Ch < 0x20) return 0;
    if ((StyleOf(W) & ES_NUMBER) && !std::isdigit(static_cast<int>(Ch))) return 0;
    Replace(W, E, String(1, static_cast<char>(Ch)), true, true);
    return 0;
}

LRESULT Mouse(HWND W, UINT Msg, LPARAM L) {
    TEdit& E = States().Of(W);
    const POINT P{GET_X_LPARAM(L), GET_Y_LPARAM(L)};
    switch (Msg) {
        case WM_LBUTTONDOWN: {
            // A press moves the caret, or extends from the anchor with Shift. The capture keeps
            // the drag going outside the window until the button is let go or the capture is lost.
            if (GetFocus() != W) SetFocus(W);
            const int At = CharFromPos(W, E, P);
            SetSel(W, E, GetKeyState(VK_SHIFT) < 0 ? E.Anchor : At, At);
            E.Dragging = true;
            SetCapture(W);
            break;
        }
        case WM_LBUTTONDBLCLK:
            // A double click selects the whole text, not a word.
            SetSel(W, E, 0, -1);
            break;
        case WM_MOUSEMOVE:
            if (E.Dragging) SetSel(W, E, E.Anchor, CharFromPos(W, E, P));
            break;
        case WM_LBUTTONUP:
            if (E.Dragging) {
                E.Dragging = false;
                if (GetCapture() == W) ReleaseCapture();
            }
            break;
        default:
            break;
    }
    return 0;
}

LRESULT GetLine(HWND W, const TEdit& E, WPARAM Line, LPARAM Buffer) {
    const TRows All = Rows(W, E);
    auto* Out = reinterpret_cast<char*>(Buffer);
    // The first WORD of the buffer gives its size, as EM_GETLINE expects. The row's text, trailing
    // spaces of a wrapped row included, is copied up to that many chars, and a row past the end
    // gives 0.
    if (!Out || Line >= All.size()) return 0;
    WORD Max;
    std::memcpy(&Max, Out, sizeof Max);
    const TRow& Row = All[Line];
    const String S = E.Text.substr(Row.Start, Row.End - Row.Start);
    const size_t N = std::min<size_t>(S.size(), Max);
    std::memcpy(Out, S.data(), N);  // not terminated, as the platform does
    return static_cast<LRESULT>(N);
}

LRESULT LineMessage(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TEdit& E = States().Of(W);
    // Line numbers here are rows as shown, so a wrapping edit counts each wrapped row.
    const TRows All = Rows(W, E);
    const int Lines = static_cast<int>(All.size());
    switch (Msg) {
        case EM_GETLINECOUNT:
            return Lines;
        case EM_LINEINDEX: {
            // -1 means the caret's row; a row past the last gives -1.
            const int L = static_cast<int>(static_cast<LPARAM>(wParam)) < 0
                              ? RowOf(All, E.Caret)
                              : static_cast<int>(wParam);
            return L < Lines ? All[L].Start : -1;
        }
        case EM_LINELENGTH: {
            // A negative wParam means the caret position; the length leaves out the CR LF.
            const int Pos = static_cast<LPARAM>(wParam) < 0 ? E.Caret : static_cast<int>(wParam);
            const TRow& Row = All[RowOf(All, Pos)];
            return Row.End - Row.Start;
        }
        case EM_LINEFROMCHAR: {
            const int Pos = static_cast<LPARAM>(wParam) < 0 ? E.Caret : static_cast<int>(wParam);
            return RowOf(All, Pos);
        }
        case EM_GETLINE:
            return GetLine(W, E, wParam, lParam);
        case EM_GETFIRSTVISIBLELINE:
            return E.FirstLine;
        default:
            return 0;
    }
}

LRESULT EditMessage(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TEdit& E = States().Of(W);
    switch (Msg) {
        case EM_GETSEL:
            // The pointers get the full offsets, while the return value packs both into 16-bit
            // halves capped at 0xFFFF.
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelMin(E));
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelMax(E));
            return MAKELPARAM(std::min(SelMin(E), 0xFFFF), std::min(SelMax(E), 0xFFFF));
        case EM_SETSEL:
            SetSel(W, E, static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
            return 0;
        case EM_REPLACESEL:
            // wParam says whether the replacement can be undone.
            Replace(W, E, lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0, true);
            return 0;
        case EM_GETMODIFY:
            return E.Modified;
        case EM_SETMODIFY:
            E.Modified = wParam != 0;
            return 0;
        case EM_LIMITTEXT:
            // 0 restores the default limit, and larger values are capped at it; text already there
            // is not cut.
            E.Limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, ZYN_EDIT_DEFAULT_LIMIT))
                             : ZYN_EDIT_DEFAULT_LIMIT;
            return 0;
        case EM_GETLIMITTEXT:
            return E.Limit;
        case EM_CANUNDO:
            return E.CanUndo;
        case EM_UNDO:
        case WM_UNDO:
            Undo(W, E);
            return TRUE;
        case EM_EMPTYUNDOBUFFER:
            E.CanUndo = false;
            return 0;
        case EM_SETPASSWORDCHAR:
            // A zero char turns masking off, since Shown tests for it.
            E.Password = static_cast<char>(wParam);
            Repaint(W);
            return 0;
        case EM_GETPASSWORDCHAR:
            return static_cast<unsigned char>(E.Password);
        case EM_SETREADONLY:
            // Only the style bit changes; ReadOnly and Paint read it from the style each time.
            SetWindowLong(W, GWL_STYLE,
                          static_cast<LONG_PTR>(wParam ? StyleOf(W) | ES_READONLY
                                                       : StyleOf(W) & ~ES_READONLY));
            Repaint(W);
            return TRUE;
        case EM_SCROLLCARET:
            ScrollToCaret(W, E);
            Repaint(W);
            return TRUE;
        case EM_POSFROMCHAR: {
            const POINT P = PosOfChar(W, E, static_cast<int>(wParam));
            // Both coordinates are packed into 16-bit halves.
            return MAKELPARAM(P.x, P.y);
        }
        case EM_CHARFROMPOS:
            return CharFromPos(W, E, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        default:
            return LineMessage(W, Msg, wParam, lParam);
    }
}

LRESULT SetText(HWND W, LPARAM lParam) {
    TEdit& E = States().Of(W);
    String T = Converted(W, lParam ? reinterpret_cast<const char*>(lParam) : "");
    E.Text = std::move(T);
    // A new text resets the selection, the scrolling, the modified flag and undo, then notifies
    // like any change.
    E.Anchor = E.Caret = 0;
    E.Modified = false;
    E.CanUndo = false;
    E.ScrollX = E.FirstLine = 0;
    Changed(W, E, true);
    return TRUE;
}

}  // namespace

namespace StdCtrlDetail {

LRESULT EditProc(HWND W, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE: {
            const auto* CS = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // The state gets the converted initial text. The default processing then stores the
            // raw name as the window text, so the second call puts the converted text in its
            // place.
            States().Of(W).Text = Converted(W, CS && CS->lpszName ? CS->lpszName : "");
            DefWindowProc(W, Msg, wParam, lParam);
            DefWindowProc(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(States().Of(W).Text.c_str()));
            return TRUE;
        }
        case WM_NCDESTROY:
            // Falls through to DefWindowProc once the state is gone.
            States().Drop(W);
            break;
        case WM_PAINT:
            return PaintMessage(W, [W](HDC DC) { Paint(W, DC); });
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing first would only flicker.
            return 1;
        case WM_SETTEXT:
            return SetText(W, lParam);
        case WM_KEYDOWN:
            return KeyDown(W, wParam);
        case WM_CHAR:
            return TypedChar(W, wParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            return Mouse(W, Msg, lParam);
        case WM_CAPTURECHANGED:
            // Losing the capture ends a drag, whichever window takes it.
            States().Of(W).Dragging = false;
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The focus decides whether the caret is drawn, and, without ES_NOHIDESEL, the
            // selection too.
            States().Of(W).Focus = Msg == WM_SETFOCUS;
            Repaint(W);
            ZynNotifyParent(W, Msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                   (Multi(W) ? DLGC_WANTALLKEYS : 0);
        case WM_COPY:
            Copy(W, States().Of(W));
            return 0;
        case WM_CUT:
            Copy(W, States().Of(W));
            // A cut copies and then clears the selection; a read-only edit keeps its text.
            [[fallthrough]];
        case WM_CLEAR:
            if (!ReadOnly(W) && SelMin(States().Of(W)) != SelMax(States().Of(W)))
                Replace(W, States().Of(W), String(), true, true);
            return 0;
        case WM_PASTE:
            Paste(W, States().Of(W));
            return 0;
        case WM_SETFONT:
            States().Of(W).Font = reinterpret_cast<HFONT>(wParam);
            // A nonzero lParam asks for an immediate repaint.
            if (lParam) Repaint(W);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(States().Of(W).Font);
        case WM_ENABLE:
            Repaint(W);
            return 0;
        case WM_SIZE:
            // Rows are recomputed at each paint, so a new width needs only a repaint; the message
            // then also goes to DefWindowProc.
            if (Wraps(W)) InvalidateRect(W, nullptr, TRUE);  // the rows follow the width
            break;
        default:
            // EditMessage passes what it does not handle to LineMessage, which answers 0 for
            // unknown messages.
            if ((Msg >= EM_GETSEL && Msg <= EM_CHARFROMPOS) || Msg == WM_UNDO)
                return EditMessage(W, Msg, wParam, lParam);
            break;
    }
    return DefWindowProc(W, Msg, wParam, lParam);
}

}  // namespace StdCtrlDetail
