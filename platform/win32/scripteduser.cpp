/*
 * Plays registered scripts of user actions inside modal loops. ZynWhenModal queues a TZynScript in
 * one process-wide TPlayer and installs Observe as the modal observer; the builder methods append
 * steps, each a closure that finds a control or menu item by caption and injects mouse or key
 * input. On each call Observe drops scripts whose window is gone and picks the script that acts in
 * the given modal window. It then copies out one step under the lock and runs it outside, or it
 * starts and checks a time-out for a window with nothing to run. Failures and time-outs go to the
 * failure handler, with the window tree in the message.
 */
#include "platform/win32/scripteduser.h"

#include <deque>
#include <iostream>
#include <mutex>

#include "platform/rtl/strings.h"
#include "platform/win32/clock.h"
#include "platform/win32/menus_internal.h"
#include "platform/win32/modal.h"
#include "platform/win32/windowtree.h"

namespace {

struct TBinding {
    std::unique_ptr<TZynScript> Script;
    HWND Window = nullptr;  // nullptr: waiting for its window
    size_t Next = 0;        // the next step
};

// Shared by the builders and Observe, and every field is read and written under Lock. Each binding
// holds its script through unique_ptr, so the reference ZynWhenModal returns stays on the same
// object when other bindings are erased.
struct TPlayer {
    std::mutex Lock;
    std::deque<TBinding> Scripts;
    std::function<void(const String&)> Fail;
    DWORD Timeout = 3000;
    HWND Waiting = nullptr;  // the window that has no step to run, and since when
    uint64_t Since = 0;
};

TPlayer& Player() {
    static TPlayer P;
    return P;
}

String Caption(HWND W) {
    char Text[256];
    const int N = GetWindowText(W, Text, sizeof Text);
    return String(Text, static_cast<size_t>(std::max(0, N)));
}

String ClassOf(HWND W) {
    char Name[256];
    const int N = GetClassName(W, Name, sizeof Name);
    return String(Name, static_cast<size_t>(std::max(0, N)));
}

// A caption as the user reads it: without '&' markers and the short-cut column.
String Plain(const String& Text) {
    // A '&' drops out and the character after it is kept whatever it is, so "&Yes" gives "Yes" and
    // "&&" gives "&"; a '&' as the last character stays.
    String Out;
    const String L = MenuDetail::LabelOf(Text);
    for (size_t I = 0; I < L.size(); ++I) {
        if (L[I] == '&' && I + 1 < L.size()) ++I;
        Out += L[I];
    }
    return Out;
}

// An empty Match takes any window. Captions compare after Plain on both sides, class names as they
// are, and both go through SameText.
bool Matches(HWND W, const String& Match) {
    return Match.empty() || SameText(Plain(Caption(W)), Plain(Match)) ||
           SameText(ClassOf(W), Match);
}

POINT Centre(const RECT& R) {
    return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
}

bool MenuItemPoint(HWND Window, HMENU Menu, const String& What, POINT& At) {
    const int N = GetMenuItemCount(Menu);
    for (int I = 0; I < N; ++I) {
        char Text[256];
        GetMenuString(Menu, static_cast<UINT>(I), Text, sizeof Text, MF_BYPOSITION);
        RECT R;
        if (SameText(Plain(Text), Plain(What)) &&
            GetMenuItemRect(Window, Menu, static_cast<UINT>(I), &R)) {
            At = Centre(R);
            return true;
        }
    }
    return false;
}

struct TChildSearch {
    String What;
    bool ByClass;
    HWND Found = nullptr;
};

// The callback skips hidden windows and returns FALSE on the first hit, which ends the
// enumeration, so Found holds the first match or stays nullptr.
HWND FindChild(HWND Window, const String& What, bool ByClass) {
    TChildSearch S{What, ByClass};
    EnumChildWindows(
        Window,
        [](HWND H, LPARAM L) -> BOOL {
            auto* S = reinterpret_cast<TChildSearch*>(L);
            if (!IsWindowVisible(H)) return TRUE;
            const bool Hit = S->ByClass ? SameText(ClassOf(H), S->What)
                                        : SameText(Plain(Caption(H)), Plain(S->What));
            if (Hit) S->Found = H;
            return !Hit;
        },
        reinterpret_cast<LPARAM>(&S));
    return S.Found;
}

String TreeOf(HWND Window) {
    return ZynWindowTreeText(GetAncestor(Window, GA_ROOT));
}

// The handler is copied under the lock and called outside it, so a handler that registers scripts
// or changes settings (which take the same non-recursive mutex) cannot block on it.
void Report(const String& Message) {
    std::function<void(const String&)> Fail;
    {
        std::lock_guard<std::mutex> G(Player().Lock);
        Fail = Player().Fail;
    }
    if (Fail)
        Fail(Message);
    else
        std::cerr << Message << "\n";
}

// The window a script binds to: a menu loop's popups belong to the window that owns the
// loop, so one script follows the menu from popup to popup.
HWND BindingWindow(HWND Modal) {
    const HWND Owner = MenuDetail::PopupOwner(Modal);
    return Owner ? Owner : Modal;
}

// Which script acts now in the modal window, binding a waiting one if it matches. Lock held.
TBinding* ChooseLocked(TPlayer& P, HWND Modal) {
    Modal = BindingWindow(Modal);
    // A script that has played all its steps leaves the window to the next one.
    for (TBinding& B : P.Scripts)
        if (B.Window == Modal && B.Next < B.Script->Steps().size()) return &B;
    for (TBinding& B : P.Scripts) {
        auto& Steps = B.Script->Steps();
        if (B.Window && IsWindow(B.Window) && B.Next < Steps.size() && Steps[B.Next].Continuation)
            return &B;
    }
    for (TBinding& B : P.Scripts)
        if (!B.Window && Matches(Modal, B.Script->GetMatch())) {
            B.Window = Modal;
            return &B;
        }
    return nullptr;
}

// The observer of the modal loops: runs one step, or counts the time a window waits.
bool Observe(HWND Modal) {
    // Returns true only after a report, and false after a step that succeeded or while a waiting
    // window is still inside the time-out.
    TPlayer& P = Player();
    TZynScript::TStep Step;
    {
        std::lock_guard<std::mutex> G(P.Lock);
        // Scripts whose window went away are done.
        std::erase_if(P.Scripts, [](const TBinding& B) { return B.Window && !IsWindow(B.Window); });
        TBinding* B = ChooseLocked(P, Modal);
        if (B && B->Next < B->Script->Steps().size()) {
            Step = B->Script->Steps()[B->Next++];
            P.Waiting = nullptr;
        } else {
            // The first call for a window sets Since. With Timeout 3000, a first call at tick
            // 10000 and a call at 12999 both return false, while a call at 13000 falls through
            // with no step and reports. Waiting is cleared so that a later call for the same
            // window starts a new wait.
            const uint64_t Now = GetTickCount64();
            if (P.Waiting != BindingWindow(Modal)) {
                P.Waiting = BindingWindow(Modal);
                P.Since = Now;
            }
            if (Now - P.Since < P.Timeout) return false;
            P.Waiting = nullptr;
        }
    }
    if (!Step.Run) {
        Report("A modal window was not answered by the scripted user: \"" + Caption(Modal) +
               "\" (" + ClassOf(Modal) + ")\nWindow tree:\n" + TreeOf(Modal));
        return true;
    }
    String Error;
    if (Step.Run(Modal, Error)) return false;
    Report("The scripted user could not " + Step.Text + ": " + Error + "\nWindow tree:\n" +
           TreeOf(Modal));
    return true;
}

}  // namespace

TZynScript& TZynScript::Add(String Text, std::function<bool(HWND, String&)> Run,
                            bool Continuation) {
    FSteps.push_back(TStep{std::move(Run), std::move(Text), Continuation});
    return *this;
}

// The search order is: items of an open popup menu (nothing else is tried then), a visible child
// by caption, a visible child by class name, and then the menu-bar items. At is the centre of the
// child's window rectangle or of the item's rectangle.
bool ZynFindClickPoint(HWND Window, const String& What, POINT& At) {
    if (HMENU Popup = ZynMenuOfPopupWindow(Window)) return MenuItemPoint(Window, Popup, What, At);
    HWND Child = FindChild(Window, What, false);
    if (!Child) Child = FindChild(Window, What, true);
    if (Child) {
        RECT R;
        GetWindowRect(Child, &R);
        At = Centre(R);
        return true;
    }
    if (HMENU Bar = GetMenu(Window)) return MenuItemPoint(Window, Bar, What, At);
    return false;
}

TZynScript& TZynScript::Click(const String& What) {
    return Add("click \"" + What + "\"", [What](HWND W, String& Error) {
        POINT At;
        if (!ZynFindClickPoint(W, What, At)) {
            Error = "no control or menu item \"" + What + "\" in \"" + Caption(W) + "\"";
            return false;
        }
        ZynMouseClick(At);
        return true;
    });
}

TZynScript& TZynScript::Type(const String& Text) {
    return Add("type \"" + Text + "\"", [Text](HWND, String&) {
        ZynTypeText(Text);
        return true;
    });
}

TZynScript& TZynScript::Key(Byte VirtualKey, UINT Modifiers) {
    return Add("press key " + IntToStr(VirtualKey), [VirtualKey, Modifiers](HWND, String&) {
        ZynKeyPress(VirtualKey, Modifiers);
        return true;
    });
}

// Each '|'-separated part becomes one Click step. Only the first is bound to the script's window;
// the others are continuations and run in the popup the previous click opened. "File|Open..."
// gives Click("File") and then Click("Open...") as a continuation.
TZynScript& TZynScript::PickMenu(const String& Path) {
    bool First = true;
    size_t Start = 0;
    while (Start <= Path.size()) {
        const size_t Bar = Path.find('|', Start);
        const String Part = Path.substr(Start, Bar == String::npos ? String::npos : Bar - Start);
        Click(Part);
        FSteps.back().Continuation = !First;
        First = false;
        if (Bar == String::npos) break;
        Start = Bar + 1;
    }
    return *this;
}

TZynScript& TZynScript::Close() {
    return Add("close the window", [](HWND W, String&) {
        if (ZynMenuOfPopupWindow(W))
            ZynKeyPress(VK_ESCAPE);
        else
            ZynKeyPress(VK_F4, ZYN_ALT);
        return true;
    });
}

TZynScript& TZynScript::Inspect(std::function<void(HWND)> Look) {
    return Add("inspect the window", [Look = std::move(Look)](HWND W, String&) {
        Look(W);
        // Looking takes no input: let the next step run at once.
        PostMessage(W, WM_NULL, 0, 0);
        return true;
    });
}

TZynScript& ZynWhenModal(const String& Match) {
    TPlayer& P = Player();
    std::lock_guard<std::mutex> G(P.Lock);
    // A default handler is set only when none exists, so a handler given earlier to
    // ZynUseScriptedUser is kept.
    if (!P.Fail) P.Fail = [](const String& M) { std::cerr << M << "\n"; };
    ZynSetModalObserver(Observe);
    P.Scripts.push_back(TBinding{std::make_unique<TZynScript>(Match)});
    return *P.Scripts.back().Script;
}

void ZynUseScriptedUser(std::function<void(const String&)> Handler) {
    {
        std::lock_guard<std::mutex> G(Player().Lock);
        Player().Fail = std::move(Handler);
    }
    ZynSetModalObserver(Observe);
}

void ZynSetModalTimeout(DWORD Milliseconds) {
    std::lock_guard<std::mutex> G(Player().Lock);
    Player().Timeout = Milliseconds;
}

// Counts the bindings that never got a window, then empties the queue and the wait. The handler
// and the time-out stay as they were.
int ZynResetScriptedUser() {
    TPlayer& P = Player();
    std::lock_guard<std::mutex> G(P.Lock);
    int Unused = 0;
    for (const TBinding& B : P.Scripts)
        if (!B.Window) ++Unused;
    P.Scripts.clear();
    P.Waiting = nullptr;
    return Unused;
}
