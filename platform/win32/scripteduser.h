// The scripted user: what a person would do when a modal window appears, registered in
// advance and played inside the modal loop through input injection (the component is never
// called directly).
//
//   ZynWhenModal("Confirm").Click("&Yes");                // a message box titled Confirm
//   ZynWhenModal().PickMenu("File|Open...");              // the next modal window, any
//   ZynWhenModal("TOptionsForm").Type("42").Key(VK_RETURN);
//   int Answer = MessageBox(Owner, "Save?", "Confirm", MB_YESNO);
//
// A script binds to the first modal window that appears while it waits and whose caption or
// class name matches (empty: any). Each step runs when its loop has nothing else to do, so
// the previous step's messages are handled first. A modal window that no script answers (or
// that stays open after its script ended) is reported to the failure handler after the
// time-out, with the window tree in the message, and its loop gives up as if cancelled.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/win32/user.h"

class TZynScript {
public:
    explicit TZynScript(String Match) : FMatch(std::move(Match)) {}

    // Clicks, in the modal window, the item of an open popup menu, a child window or a menu
    // bar item whose caption is What ('&' and a short-cut after a tab are ignored, letters
    // compare case-insensitively), or else a child window of that class.
    TZynScript& Click(const String& What);
    // Types text into the focus window.
    TZynScript& Type(const String& Text);
    TZynScript& Key(Byte VirtualKey, UINT Modifiers = 0);
    // Opens the menu bar's item and then each submenu item of the path ("File|Open...").
    TZynScript& PickMenu(const String& Path);
    // Closes the window as a person would: Esc for a popup menu, Alt+F4 otherwise.
    TZynScript& Close();
    // Looks at the window without acting (a test checks what it shows).
    TZynScript& Inspect(std::function<void(HWND ModalWindow)> Look);

    const String& GetMatch() const { return FMatch; }

    // The steps, for the player.
    struct TStep {
        std::function<bool(HWND ModalWindow, String& Error)> Run;
        String Text;
        // A continuation runs in whatever modal window is innermost (a submenu that the
        // previous step opened), not only in the window the script is bound to.
        bool Continuation = false;
    };
    std::vector<TStep>& Steps() { return FSteps; }

private:
    TZynScript& Add(String Text, std::function<bool(HWND, String&)> Run, bool Continuation = false);
    String FMatch;
    std::vector<TStep> FSteps;
};

// Registers a script for the next modal window whose caption or class matches Match.
TZynScript& ZynWhenModal(const String& Match = String());

// Turns the scripted user on for this process: modal loops consult it, and a failure (an
// unanswered window, a step that cannot be done) goes to Handler. The default handler writes
// to standard error.
void ZynUseScriptedUser(std::function<void(const String& Message)> Handler);
void ZynSetModalTimeout(DWORD Milliseconds);  // 3000 by default
// Drops every script; returns the number registered that never met their window.
int ZynResetScriptedUser();

// Where the scripted user clicks for a caption in a window (screen point); false when there
// is no such control, menu item or bar item.
bool ZynFindClickPoint(HWND Window, const String& What, POINT& At);
