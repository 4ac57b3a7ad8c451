// zyndesk click-tray | key: acting as the person at the desktop.
#include <iostream>

#include "platform/win32/session.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// Flags may come in any order, and the last of --double and --right wins. The default click is a
// single left click.
int ClickTray(const TZynDeskArgs& Args) {
    std::string Which;
    long long Id = -1;
    TZynTrayClick Click = ztcLeft;
    for (size_t I = 0; I < Args.size(); ++I) {
        if (Args[I] == "--double")
            Click = ztcLeftDouble;
        else if (Args[I] == "--right")
            Click = ztcRight;
        else if (Args[I] == "--id" && I + 1 < Args.size()) {
            // The id must be zero or more, because -1 stands for "any icon of the match".
            if (!ZynDeskParseNumber(Args[++I], Id) || Id < 0)
                return ZynDeskUsage("click-tray", "bad icon id '" + Args[I] + "'");
        } else if (Which.empty())
            Which = Args[I];
        else
            return ZynDeskUsage("click-tray", "unexpected '" + Args[I] + "'");
    }
    if (Which.empty()) return ZynDeskUsage("click-tray", "which icon? (a tip or a window handle)");
    HWND Window = nullptr;
    // Text that reads as a hex handle is matched against the icons' windows; any other text must
    // equal an icon's tip exactly.
    const bool ByHandle = ZynDeskParseHandle(Which, Window);
    // Only the first matching icon in ZynTrayIcons order is clicked. For example, a window with
    // two icons and no --id gets its first listed one clicked.
    for (const auto& Icon : ZynTrayIcons()) {
        const bool Match = ByHandle ? Icon.Window == Window : Icon.Tip == Which;
        if (!Match || (Id >= 0 && Icon.Id != static_cast<UINT>(Id))) continue;
        ZynClickTrayIcon(Icon.Window, Icon.Id, Click);
        std::cout << "clicked " << ZynDeskHandle(Icon.Window) << " " << Icon.Id << "\n";
        return ExitDone;
    }
    return ZynDeskFail(ExitRefused, "no tray icon '" + Which + "'");
}

// Exactly one argument is taken, so "Ctrl+K Shift+F5" is refused rather than pressed twice.
int Key(const TZynDeskArgs& Args) {
    if (Args.size() != 1) return ZynDeskUsage("key", "give one key combination");
    UINT Mods = 0, Vk = 0;
    if (!ZynParseKeyCombination(Args[0], Mods, Vk))
        return ZynDeskUsage("key", "unknown key combination '" + Args[0] + "'");
    // The return value only chooses the wording of the output. Both paths exit as done.
    if (ZynPressKeyCombination(Mods, Vk))
        std::cout << "hot key " << ZynKeyCombinationText(Mods, Vk) << "\n";
    else
        std::cout << "pressed " << ZynKeyCombinationText(Mods, Vk) << "\n";
    return ExitDone;
}

const TZynDeskCommands Commands{
    {"click-tray", "TIP|HANDLE [--id N] [--double|--right]", "clicks a tray icon",
     "Clicks the tray icon with that tip (or of the window with that handle; --id picks one\n"
     "of its icons): its window gets its callback message for each mouse message of a left\n"
     "click, a double click (--double) or a right click (--right).\n"
     "Exit code 1 when there is no such icon.\n",
     ClickTray},
    {"key", "COMBINATION", "presses a key combination",
     "Presses a key combination such as Ctrl+Alt+K, Shift+F5 or Win+Space (modifiers Ctrl,\n"
     "Alt, Shift, Win; keys A-Z, 0-9, F1-F24, Space, Enter, Esc, Tab, Backspace, Home, End,\n"
     "PgUp, PgDn, Ins, Del, Left, Right, Up, Down, Pause, Apps, #NN for a virtual key). A\n"
     "combination held as a hot key goes to its holder (\"hot key ...\"); any other to the\n"
     "foreground window (\"pressed ...\").\n",
     Key},
};

}  // namespace
