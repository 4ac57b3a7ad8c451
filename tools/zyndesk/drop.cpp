// zyndesk drop: files dropped on a window of the session, as from a file manager.
#include <iostream>

#include "platform/win32/dropfiles.h"
#include "platform/win32/session.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// Splits at the first comma. Numbers go through ZynDeskParseNumber, so prefixes count: "0x10,8"
// gives 16,8. The result is left untouched on failure.
bool ParsePoint(const std::string& Text, POINT& P) {
    const auto Comma = Text.find(',');
    long long X = 0, Y = 0;
    if (Comma == std::string::npos || !ZynDeskParseNumber(Text.substr(0, Comma), X) ||
        !ZynDeskParseNumber(Text.substr(Comma + 1), Y))
        return false;
    P = POINT{static_cast<LONG>(X), static_cast<LONG>(Y)};
    return true;
}

int Drop(const TZynDeskArgs& Args) {
    std::string Which;
    // The client point used when --at is not given.
    POINT At{8, 8};
    std::string Names;
    int Count = 0;
    // --at may appear anywhere. The first other argument names the window and the rest are files.
    // A trailing "--at" with no value is taken as a name.
    for (size_t I = 0; I < Args.size(); ++I) {
        if (Args[I] == "--at" && I + 1 < Args.size()) {
            if (!ParsePoint(Args[++I], At))
                return ZynDeskUsage("drop", "bad point '" + Args[I] + "' (X,Y)");
        } else if (Which.empty()) {
            Which = Args[I];
        } else if (Args[I].find('\n') != std::string::npos) {
            return ZynDeskUsage("drop", "a file name cannot hold a line break");
        } else {
            Names += Args[I] + "\n";
            ++Count;
        }
    }
    if (Which.empty() || Count == 0) return ZynDeskUsage("drop", "give a window and files");
    HWND Window = nullptr;
    // Tried as a hex handle first, then as a title. A title that is valid hex, such as "beef", is
    // therefore read as a handle.
    if (!ZynDeskParseHandle(Which, Window)) Window = FindWindow(nullptr, Which.c_str());
    if (!Window || !IsWindow(Window)) return ZynDeskFail(ExitRefused, "no window '" + Which + "'");
    DWORD_PTR Result = 0;
    // The point travels in wParam (16 bits per coordinate) and the name list in lParam. The
    // pointer is valid only while this synchronous send lasts. A failed or timed-out send, or a
    // zero result, all count as refused.
    if (!SendMessageTimeout(Window, ZYN_DROPFILESAT, MAKELPARAM(At.x, At.y),
                            reinterpret_cast<LPARAM>(Names.c_str()), SMTO_ABORTIFHUNG, 5000,
                            &Result) ||
        !Result)
        return ZynDeskFail(ExitRefused, "the window takes no files there");
    std::cout << "dropped " << Count << " on " << ZynDeskHandle(Window) << "\n";
    return ExitDone;
}

const TZynDeskCommands Commands{
    {"drop", "WINDOW [--at X,Y] FILE...", "drops files on a window",
     "Drops the files, in the order given and exactly as written, on the window with that\n"
     "title or handle, at the client point X,Y (8,8 unless given): the window there that\n"
     "accepts files, or the nearest of its parents that does, gets WM_DROPFILES.\n"
     "Exit code 1 when there is no such window or nothing there accepts files.\n",
     Drop},
};

}  // namespace
