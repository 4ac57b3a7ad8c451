/*
 * Renders a window and its descendants as indented text lines for comparison with an expected
 * file. ZynWindowTreeText takes the root's screen rectangle as the origin and hands it to Dump.
 * Dump writes one line per window and recurses over the children in the order GW_CHILD and
 * GW_HWNDNEXT give, so each position is relative to the root and each z number is the window's
 * index among its siblings. Names turns style bits into names from the tables below and writes any
 * bits they do not cover in hex.
 */
#include "platform/win32/windowtree.h"

#include <utility>
#include <vector>

#include "platform/rtl/strings.h"

namespace {

using TNames = std::vector<std::pair<DWORD, const char*>>;

// Order matters: Names clears each mask it matches, so CAPTION (the border and dialog-frame bits
// together) must come before BORDER and DLGFRAME, or a caption window would print as
// BORDER|DLGFRAME.
const TNames& StyleNames() {
    static const TNames N = {{WS_POPUP, "POPUP"},
                             {WS_CHILD, "CHILD"},
                             {WS_MINIMIZE, "MINIMIZE"},
                             {WS_DISABLED, "DISABLED"},
                             {WS_CLIPSIBLINGS, "CLIPSIBLINGS"},
                             {WS_CLIPCHILDREN, "CLIPCHILDREN"},
                             {WS_MAXIMIZE, "MAXIMIZE"},
                             {WS_CAPTION, "CAPTION"},
                             {WS_BORDER, "BORDER"},
                             {WS_DLGFRAME, "DLGFRAME"},
                             {WS_VSCROLL, "VSCROLL"},
                             {WS_HSCROLL, "HSCROLL"},
                             {WS_SYSMENU, "SYSMENU"},
                             {WS_THICKFRAME, "THICKFRAME"}};
    return N;
}

const TNames& ExStyleNames() {
    static const TNames N = {
        {WS_EX_DLGMODALFRAME, "DLGMODALFRAME"}, {WS_EX_TOPMOST, "TOPMOST"},
        {WS_EX_TOOLWINDOW, "TOOLWINDOW"},       {WS_EX_WINDOWEDGE, "WINDOWEDGE"},
        {WS_EX_CLIENTEDGE, "CLIENTEDGE"},       {WS_EX_CONTEXTHELP, "CONTEXTHELP"},
        {WS_EX_CONTROLPARENT, "CONTROLPARENT"}, {WS_EX_STATICEDGE, "STATICEDGE"},
        {WS_EX_APPWINDOW, "APPWINDOW"}};
    return N;
}

// Names of the set bits; a combined name (CAPTION) takes its bits before the single ones.
String Names(DWORD Bits, const TNames& Table, std::vector<std::pair<DWORD, const char*>> Low) {
    String Out;
    auto Add = [&](const char* Name) { Out += (Out.empty() ? "" : "|") + String(Name); };
    for (const auto& [Bit, Name] : Table)
        if ((Bits & Bit) == Bit) {
            Add(Name);
            Bits &= ~Bit;
        }
    for (const auto& [Bit, Name] : Low)
        if ((Bits & Bit) == Bit) {
            Add(Name);
            Bits &= ~Bit;
        }
    if (Bits) Add(IntToHex(static_cast<uint64_t>(Bits), 8).c_str());
    return Out.empty() ? String("0") : Out;
}

String Text(HWND W, bool Class) {
    char B[256];
    // A failed or empty query returns 0 or less and gives an empty string. Names longer than the
    // 256-byte buffer come back cut short by the call.
    const int N = Class ? GetClassName(W, B, sizeof B) : GetWindowText(W, B, sizeof B);
    return String(B, static_cast<size_t>(N > 0 ? N : 0));
}

void Dump(HWND W, const RECT& Origin, int Depth, int Z, String& Out) {
    RECT R;
    GetWindowRect(W, &R);
    const DWORD Style = static_cast<DWORD>(GetWindowLong(W, GWL_STYLE));
    const DWORD Ex = static_cast<DWORD>(GetWindowLong(W, GWL_EXSTYLE));
    // In the platform, WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and
    // WS_MAXIMIZEBOX, so Child decides which pair of names those bits get.
    const bool Child = Style & WS_CHILD;
    // The low word of a child's style belongs to its class: name the ones every control knows.
    const String S =
        Names(Style & ~WS_VISIBLE, StyleNames(),
              Child ? std::vector<std::pair<DWORD, const char*>>{{WS_GROUP, "GROUP"},
                                                                 {WS_TABSTOP, "TABSTOP"}}
                    : std::vector<std::pair<DWORD, const char*>>{{WS_MINIMIZEBOX, "MINIMIZEBOX"},
                                                                 {WS_MAXIMIZEBOX, "MAXIMIZEBOX"}});
    // WS_VISIBLE prints as a separate visible or hidden word. It is masked out of S above because
    // no table names it, and it would otherwise show up as hex. The root, at depth 0, has no z
    // number and always starts at (0,0).
    Out += StringOfChar(' ', Depth * 2) + Text(W, true) + " \"" + Text(W, false) + "\" (" +
           IntToStr(R.left - Origin.left) + "," + IntToStr(R.top - Origin.top) + ")-(" +
           IntToStr(R.right - Origin.left) + "," + IntToStr(R.bottom - Origin.top) + ")" +
           (Depth ? " z" + IntToStr(Z) : String()) +
           ((Style & WS_VISIBLE) ? " visible " : " hidden ") + S;
    if (Ex) Out += " ex " + Names(Ex, ExStyleNames(), {});
    // An id is printed only for a child window, and only when that id is nonzero.
    if (Child && GetWindowLong(W, GWL_ID))
        Out += " id " + IntToStr(static_cast<Integer>(GetWindowLong(W, GWL_ID)));
    Out += "\n";
    // K restarts at 0 for each parent, so z numbers count siblings, not the whole tree.
    int K = 0;
    for (HWND C = GetWindow(W, GW_CHILD); C; C = GetWindow(C, GW_HWNDNEXT))
        Dump(C, Origin, Depth + 1, K++, Out);
}

}  // namespace

String ZynWindowTreeText(HWND Root) {
    // A handle that is not a window gives an empty text instead of a line.
    if (!IsWindow(Root)) return String();
    RECT Origin;
    GetWindowRect(Root, &Origin);
    String Out;
    Dump(Root, Origin, 0, 0, Out);
    return Out;
}
