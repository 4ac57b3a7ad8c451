// EDIT driven by injected keys and mouse: limits and case, masks, selection, the clipboard,
// undo, lines, read-only; the clipboard itself.
#include <gtest/gtest.h>

#include "tests/platform/win32/stdctrls_fixture.h"

namespace {

using EditTest = TControlTest;

String Text(HWND W) {
    char B[512];
    return String(B, static_cast<size_t>(GetWindowText(W, B, sizeof B)));
}

std::pair<int, int> Sel(HWND W) {
    DWORD A = 0, B = 0;
    SendMessage(W, EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
    return {static_cast<int>(A), static_cast<int>(B)};
}

TEST_F(EditTest, TypingFollowsCaseLimitAndReadOnly) {
    struct {
        DWORD Style;
        int Limit;
        const char* Typed;
        const char* Expected;
        int MaxText;  // EN_MAXTEXT notifications
    } Cases[] = {
        {ES_UPPERCASE, 5, "hello world", "HELLO", 6},
        {ES_LOWERCASE, 0, "Hello World", "hello world", 0},
        {0, 3, "ab\bcde", "acd", 1},  // backspace makes room again
        {ES_READONLY, 0, "abc", "", 0},
        {ES_NUMBER, 0, "a1b2", "12", 0},
        {0, 0, "one\rtwo", "onetwo", 0},  // Enter does not break a single line
    };
    for (const auto& C : Cases) {
        HWND E = Make("EDIT", C.Style, RECT{10, 10, 200, 30});
        if (C.Limit) SendMessage(E, EM_LIMITTEXT, static_cast<WPARAM>(C.Limit), 0);
        SetFocus(E);
        Type(C.Typed);
        EXPECT_EQ(Text(E), C.Expected) << C.Typed;
        EXPECT_EQ(CountNotes(E, EN_MAXTEXT), C.MaxText) << C.Typed;
        EXPECT_EQ(CountNotes(E, EN_CHANGE), CountNotes(E, EN_UPDATE));
        EXPECT_EQ(SendMessage(E, EM_GETMODIFY, 0, 0), String(C.Expected).empty() ? 0 : 1);
        DestroyWindow(E);
        Parent->Details.clear();
    }
}

TEST_F(EditTest, PasswordEditPaintsOnlyMasks) {
    HWND Secret = Make("EDIT", ES_PASSWORD, RECT{10, 10, 200, 30}, "", 1);
    HWND Plain = Make("EDIT", 0, RECT{10, 40, 200, 60}, "", 2);
    SetFocus(Secret);
    Type("Secret7");
    SetFocus(Plain);
    Type("*******");
    SetFocus(Parent->Handle);  // neither shows a caret now
    ZynPumpMessages();
    EXPECT_EQ(Text(Secret), "Secret7");
    EXPECT_GT(CountInk(Secret, RECT{0, 0, 190, 20}), 10);
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 190; ++X)
            ASSERT_EQ(Pixel(Secret, X, Y), Pixel(Plain, X, Y)) << X << "," << Y;
    SendMessage(Secret, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(SendMessage(Secret, EM_GETPASSWORDCHAR, 0, 0), '#');
    // A password is never copied out.
    ZynSetClipboardText(nullptr, "before");
    SendMessage(Secret, EM_SETSEL, 0, -1);
    SendMessage(Secret, WM_COPY, 0, 0);
    EXPECT_EQ(ZynGetClipboardText(), "before");
}

TEST_F(EditTest, SelectionClipboardKeysAndUndo) {
    HWND E = Make("EDIT", ES_AUTOHSCROLL, RECT{10, 10, 300, 30});
    SetFocus(E);
    Type("hello world");
    Key(VK_LEFT, ZYN_SHIFT);
    Key(VK_LEFT, ZYN_SHIFT);
    EXPECT_EQ(Sel(E), std::make_pair(9, 11));
    Key(VK_HOME, ZYN_SHIFT);
    EXPECT_EQ(Sel(E), std::make_pair(0, 11));
    Key('C', ZYN_CTRL);
    EXPECT_EQ(ZynGetClipboardText(), "hello world");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    Key(VK_END);
    Key('V', ZYN_CTRL);
    EXPECT_EQ(Text(E), "hello worldhello world");
    Key('Z', ZYN_CTRL);
    EXPECT_EQ(Text(E), "hello world");
    Key('A', ZYN_CTRL);
    Key('X', ZYN_CTRL);
    EXPECT_EQ(Text(E), "");
    EXPECT_EQ(ZynGetClipboardText(), "hello world");

    // Selecting with the mouse: a drag from the first character to far right selects all.
    SetWindowText(E, "drag me");
    ZynMouseDrag(At(E, 1, 8), At(E, 280, 8));
    ZynPumpMessages();
    EXPECT_EQ(Sel(E), std::make_pair(0, 7));
    // The selection shows in the highlight colour while the edit has the focus.
    EXPECT_GT(CountColor(E, RECT{0, 0, 40, 14}, GetSysColor(COLOR_HIGHLIGHT)), 20);
    SendMessage(E, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("new"));
    EXPECT_EQ(Text(E), "new");
    SendMessage(E, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(E), "drag me");
}

TEST_F(EditTest, MultiLineEditKeepsLines) {
    HWND E = Make("EDIT", ES_MULTILINE | ES_WANTRETURN, RECT{10, 10, 200, 100});
    SetFocus(E);
    Type("first\rsecond line\rx");
    EXPECT_EQ(Text(E), "first\r\nsecond line\r\nx");
    EXPECT_EQ(SendMessage(E, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(E, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(E, EM_LINELENGTH, 7, 0), 11);
    char Line[16] = {};
    *reinterpret_cast<WORD*>(Line) = sizeof Line;
    EXPECT_EQ(SendMessage(E, EM_GETLINE, 1, reinterpret_cast<LPARAM>(Line)), 11);
    EXPECT_EQ(String(Line, 11), "second line");
    // A position beyond the int range is taken as before the text, not read out of bounds.
    EXPECT_EQ(SendMessage(E, EM_LINEFROMCHAR, 0x80000000u, 0), 0);
    EXPECT_EQ(SendMessage(E, EM_LINELENGTH, 0x80000000u, 0), 5);
    Key(VK_UP);
    Key(VK_HOME);
    Key(VK_BACK);  // joins the first two lines
    EXPECT_EQ(Text(E), "firstsecond line\r\nx");
    // Ink on the second row only after the line break.
    EXPECT_GT(CountInk(E, RECT{0, 14, 100, 26}), 5);
}

// The rows of a multi-line edit as its line messages give them.
std::vector<String> Rows(HWND E) {
    std::vector<String> Out;
    const int N = static_cast<int>(SendMessage(E, EM_GETLINECOUNT, 0, 0));
    for (int I = 0; I < N; ++I) {
        char Line[256] = {};
        *reinterpret_cast<WORD*>(Line) = sizeof Line;
        const auto Got =
            SendMessage(E, EM_GETLINE, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(Line));
        const auto Index = SendMessage(E, EM_LINEINDEX, static_cast<WPARAM>(I), 0);
        EXPECT_EQ(SendMessage(E, EM_LINELENGTH, static_cast<WPARAM>(Index), 0), Got) << I;
        EXPECT_EQ(SendMessage(E, EM_LINEFROMCHAR, static_cast<WPARAM>(Index), 0), I);
        Out.emplace_back(Line, static_cast<size_t>(Got));
    }
    return Out;
}

TEST_F(EditTest, MultiLineEditWrapsLongLinesWithoutChangingTheText) {
    const String Words = "the quick brown fox jumps over the lazy dog";
    HWND E = Make("EDIT", ES_MULTILINE | ES_WANTRETURN, RECT{10, 10, 110, 130}, "", 1);
    SetFocus(E);
    Type(Words + "\rend");
    EXPECT_EQ(Text(E), Words + "\r\nend");
    // The long line shows as rows broken after spaces; the line break still ends a row.
    const auto All = Rows(E);
    ASSERT_GE(All.size(), 4u);
    String Joined;
    for (size_t I = 0; I + 1 < All.size(); ++I) {
        if (I + 2 < All.size()) {
            EXPECT_EQ(All[I].back(), ' ') << All[I];
        }
        Joined += All[I];
    }
    EXPECT_EQ(Joined, Words);
    EXPECT_EQ(All.back(), "end");
    // Each row is painted on a row of its own.
    const auto Second = SendMessage(E, EM_LINEINDEX, 1, 0);
    const int H = HIWORD(SendMessage(E, EM_POSFROMCHAR, static_cast<WPARAM>(Second), 0));
    ASSERT_GT(H, 8);
    for (int I = 0; I < static_cast<int>(All.size()); ++I)
        EXPECT_GT(CountInk(E, RECT{0, I * H, 100, (I + 1) * H}), 5) << I;
    EXPECT_EQ(CountInk(E, RECT{0, static_cast<int>(All.size()) * H, 100, 120}), 0);

    // The caret keys and the mouse go by rows.
    Key(VK_HOME, ZYN_CTRL);
    Key(VK_DOWN);
    EXPECT_EQ(Sel(E), std::make_pair(static_cast<int>(Second), static_cast<int>(Second)));
    Key(VK_UP);
    Key(VK_END);  // stays on the first row, before the space it wrapped at
    EXPECT_EQ(Sel(E).second, static_cast<int>(Second) - 1);
    Click(E, 2, H + H / 2);
    ZynPumpMessages();
    EXPECT_EQ(Sel(E).second, static_cast<int>(Second));
    EXPECT_EQ(Text(E), Words + "\r\nend");

    // A word wider than the edit breaks inside; with ES_AUTOHSCROLL nothing wraps.
    HWND Long = Make("EDIT", ES_MULTILINE, RECT{10, 140, 60, 200}, "", 2);
    SetWindowText(Long, "abcdefghijklmnopqrstuvwxyz");
    const auto Pieces = Rows(Long);
    ASSERT_GE(Pieces.size(), 2u);
    String Whole;
    for (const String& P : Pieces) Whole += P;
    EXPECT_EQ(Whole, "abcdefghijklmnopqrstuvwxyz");
    HWND Scrolled = Make("EDIT", ES_MULTILINE | ES_AUTOHSCROLL, RECT{10, 210, 110, 260}, "", 3);
    SetWindowText(Scrolled, Words.c_str());
    EXPECT_EQ(SendMessage(Scrolled, EM_GETLINECOUNT, 0, 0), 1);
}

TEST(Clipboard, OpensOnceAndKeepsTextByFormat) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_TEXT, "abc", 3));  // terminated by the clipboard
    EXPECT_STREQ(static_cast<const char*>(GetClipboardData(CF_TEXT)), "abc");
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(ZynGetClipboardText(), "abc");
}

}  // namespace
