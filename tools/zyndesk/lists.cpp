// zyndesk windows | taskbar | tray | hotkeys: what the session holds, one item a line, fields
// separated by tabs.
#include <iostream>

#include "platform/win32/session.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// One line per window, in ZynSessionWindows order. The state field starts with visible or hidden
// and appends flags with commas, for example "visible,minimized,flashing".
int Windows(const TZynDeskArgs& Args) {
    if (!Args.empty()) return ZynDeskUsage("windows", "takes no arguments");
    for (const auto& W : ZynSessionWindows())
        std::cout << ZynDeskHandle(W.Handle) << "\t" << W.ProcessId << "\t"
                  << (W.Visible ? "visible" : "hidden") << (W.Iconic ? ",minimized" : "")
                  << (W.Foreground ? ",foreground" : "") << (W.Flashing ? ",flashing" : "")
                  << "\t" << W.ClassName << "\t" << W.Title << "\n";
    return ExitDone;
}

// The state field is "-" when the button is not active, so it is never empty: "-" or "-,flashing".
int Taskbar(const TZynDeskArgs& Args) {
    if (!Args.empty()) return ZynDeskUsage("taskbar", "takes no arguments");
    for (const auto& B : ZynTaskbarButtons())
        std::cout << ZynDeskHandle(B.Window) << "\t" << B.ProcessId << "\t"
                  << (B.Active ? "active" : "-") << (B.Flashing ? ",flashing" : "") << "\t"
                  << B.Title << "\n";
    return ExitDone;
}

// Fields are printed as window handle, icon id, process id and tip. click-tray takes the handle
// and --id values in the same form.
int Tray(const TZynDeskArgs& Args) {
    if (!Args.empty()) return ZynDeskUsage("tray", "takes no arguments");
    for (const auto& I : ZynTrayIcons())
        std::cout << ZynDeskHandle(I.Window) << "\t" << I.Id << "\t" << I.ProcessId << "\t"
                  << I.Tip << "\n";
    return ExitDone;
}

// Each combination uses the same text form that the key command prints, followed by the holder's
// handle, id and process.
int HotKeys(const TZynDeskArgs& Args) {
    if (!Args.empty()) return ZynDeskUsage("hotkeys", "takes no arguments");
    for (const auto& K : ZynHotKeys())
        std::cout << ZynKeyCombinationText(K.Modifiers, K.Key) << "\t" << ZynDeskHandle(K.Window)
                  << "\t" << K.Id << "\t" << K.ProcessId << "\n";
    return ExitDone;
}

const TZynDeskCommands Commands{
    {"windows", "", "the top-level windows of the session",
     "Lists every top-level window of the session: handle, process id, state (visible or\n"
     "hidden, minimized, foreground, flashing), class name and title.\n",
     Windows},
    {"taskbar", "", "the taskbar buttons",
     "Lists the taskbar buttons: handle, process id, state (active, flashing) and title.\n"
     "A visible top-level window has one unless it is a tool window or has an owner; the\n"
     "app-window style gives one to any visible window.\n",
     Taskbar},
    {"tray", "", "the tray icons",
     "Lists the tray icons: window handle, icon id, process id and tip.\n", Tray},
    {"hotkeys", "", "the hot keys held",
     "Lists the hot keys: combination, window handle, id and process id.\n", HotKeys},
};

}  // namespace
