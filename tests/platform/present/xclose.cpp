// Asks an X window to close the way a window manager does (WM_DELETE_WINDOW), apart from the
// tests so that Xlib's macros stay out of them.
#include <X11/Xlib.h>

bool ZynXAskToClose(unsigned long WindowId) {
    Display* D = XOpenDisplay(nullptr);
    if (!D) return false;
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = WindowId;
    E.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
    E.xclient.format = 32;
    E.xclient.data.l[0] = static_cast<long>(XInternAtom(D, "WM_DELETE_WINDOW", False));
    E.xclient.data.l[1] = CurrentTime;
    const bool Sent = XSendEvent(D, WindowId, False, NoEventMask, &E) != 0;
    XCloseDisplay(D);  // flushes
    return Sent;
}
