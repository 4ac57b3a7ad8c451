// zynapplet: the control-panel runner of the OS model.
//
//   rundll32.exe shell32.dll,Control_RunDLL [FILE.cpl[,@MODULE[,TAB]]]
//
// opens a top-level window of the class "ZynApplet" whose title is the applet as asked
// ("Main.cpl,@1,2"; "Control Panel" without one), so that the desktop (and a test) sees which
// applet and page are open. It stays until the window is closed.
#include <cstdio>
#include <string>

#include "platform/win32/session.h"
#include "platform/win32/user.h"

namespace {

LRESULT AppletProc(HWND Window, UINT Msg, WPARAM W, LPARAM L) {
    if (Msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(Window, Msg, W, L);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string Entry = argc > 1 ? argv[1] : "";
    if (Entry != "shell32.dll,Control_RunDLL" || argc > 3) {
        std::fprintf(stderr,
                     "rundll32: only shell32.dll,Control_RunDLL [FILE.cpl[,@MODULE[,TAB]]] "
                     "is known here\n");
        return 2;
    }
    const std::string Applet = argc > 2 ? argv[2] : "";
    if (!Applet.empty() && Applet.find(".cpl") == std::string::npos) {
        std::fprintf(stderr, "rundll32: '%s' is not a control-panel applet\n", Applet.c_str());
        return 2;
    }
    WNDCLASS C{};
    C.lpfnWndProc = WndProcOf(AppletProc);
    C.lpszClassName = "ZynApplet";
    RegisterClass(&C);
    const std::string Title = Applet.empty() ? "Control Panel" : Applet;
    HWND Window = CreateWindowEx(0, "ZynApplet", Title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    if (!Window || !ZynJoinSession()) {
        std::fprintf(stderr, "rundll32: %s\n", ZynSessionError().c_str());
        return 3;
    }
    MSG Msg;
    while (GetMessage(&Msg, nullptr, 0, 0) > 0) DispatchMessage(&Msg);
    return 0;
}
