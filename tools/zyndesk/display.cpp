// zyndesk display: the display device's modes.
#include <iostream>

#include "platform/win32/display.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// Any behaviour other than zmbNeedsRestart or zmbFails prints as "switches".
const char* BehaviourText(TZynModeBehaviour B) {
    return B == zmbNeedsRestart ? "needs restart" : B == zmbFails ? "fails" : "switches";
}

// Turns a ChangeDisplaySettings result into the words the help text lists. Every code not named
// here prints as "refused".
const char* ResultText(LONG R) {
    switch (R) {
        case DISP_CHANGE_SUCCESSFUL:
            return "changed";
        case DISP_CHANGE_RESTART:
            return "needs a restart";
        case DISP_CHANGE_FAILED:
            return "failed";
        case DISP_CHANGE_BADMODE:
            return "no such mode";
        case DISP_CHANGE_NOTUPDATED:
            return "changed, not stored";
        default:
            return "refused";
    }
}

// No arguments, or just "list", lists the modes. "current" prints the active mode. Everything else
// must be the set form.
int Display(const TZynDeskArgs& Args) {
    if (Args.empty() || (Args.size() == 1 && Args[0] == "list")) {
        const TZynDisplayMode Now = ZynCurrentDisplayMode();
        // A mode is marked current only when all four fields equal the active mode, so
        // 1024x768x16@60 and 1024x768x16@75 are separate lines and at most the exact match is
        // marked.
        for (const auto& M : ZynDisplayModes())
            std::cout << ZynDisplayModeText(M) << "\t" << BehaviourText(M.Behaviour)
                      << (M.Width == Now.Width && M.Height == Now.Height &&
                                  M.BitsPerPixel == Now.BitsPerPixel && M.Frequency == Now.Frequency
                              ? "\tcurrent"
                              : "")
                      << "\n";
        return ExitDone;
    }
    if (Args[0] == "current" && Args.size() == 1) {
        std::cout << ZynDisplayModeText(ZynCurrentDisplayMode()) << "\n";
        return ExitDone;
    }
    // Accepts only "set MODE" or "set MODE --store". For example, "set 800x600x8 --now" goes to
    // the usage message with exit code 2.
    if (Args[0] != "set" || Args.size() < 2 || Args.size() > 3 ||
        (Args.size() == 3 && Args[2] != "--store"))
        return ZynDeskUsage("display", "expected list, current or set MODE [--store]");
    TZynDisplayMode M;
    if (!ZynParseDisplayMode(Args[1], M))
        return ZynDeskUsage("display", "bad mode '" + Args[1] + "' (WIDTHxHEIGHTxBITS[@HZ])");
    DEVMODE D{};
    D.dmSize = DEVMODE_SIZE;
    D.dmPelsWidth = M.Width;
    D.dmPelsHeight = M.Height;
    D.dmBitsPerPel = M.BitsPerPixel;
    D.dmDisplayFrequency = M.Frequency;
    // A frequency of 0 (the rate left out of MODE) leaves DM_DISPLAYFREQUENCY clear, so no refresh
    // rate is asked for.
    D.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | (M.Frequency ? DM_DISPLAYFREQUENCY : 0);
    // The third argument can only be --store at this point, and it alone adds CDS_UPDATEREGISTRY.
    const LONG R = ChangeDisplaySettings(&D, Args.size() == 3 ? CDS_UPDATEREGISTRY : 0);
    std::cout << ResultText(R) << "\n";
    // Only a successful change exits as done. A mode that needs a restart, or one changed but not
    // stored, still exits refused.
    return R == DISP_CHANGE_SUCCESSFUL ? ExitDone : ExitRefused;
}

// Registers the command in zyndesk's table at static initialisation.
const TZynDeskCommands Commands{
    {"display", "[list | current | set MODE [--store]]", "lists or changes the display mode",
     "list (the default) prints every mode of the display device (WIDTHxHEIGHTxBITS@HZ), what\n"
     "switching to it does, and which is current. set switches to MODE (the rate may be left\n"
     "out) and tells every top-level window (WM_DISPLAYCHANGE); --store also stores it in the\n"
     "registry. Prints changed, needs a restart, failed, no such mode or changed, not\n"
     "stored; exit code 1 for all but changed.\n",
     Display},
};

}  // namespace
