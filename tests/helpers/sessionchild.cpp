// The other process of the desktop-session tests: it makes a top-level window and reports on
// standard output what reaches it, one line an event.
//
//   sessionchild window CLASS TITLE [veto]   a window; answers WM_QUERYENDSESSION with 0 (veto)
//   sessionchild hotkey CLASS MODS VK        a window that registers MODS+VK as hot key 7
//   sessionchild tray CLASS TIP              a window with a tray icon (id 3, WM_USER + 2)
//   sessionchild windows CLASS COUNT         COUNT windows of CLASS (titles CLASS0, CLASS1, ...)
//   sessionchild dropfiles CLASS             a window that accepts files and prints each drop:
//                                            "drop X Y COUNT", then "file NAME" for each
//   sessionchild shellnotify EVENT PATH [PATH2]
//                                            SHChangeNotify of the paths (EVENT in hex), then
//                                            prints "notified" and ends
//   sessionchild clipboard-put TEXT FORMAT BYTES   puts TEXT and the registered FORMAT holding
//                                            BYTES on the clipboard with its window, prints
//                                            "format N", then stays
//   sessionchild clipboard-get FORMAT        prints "format N", "text T", "bytes B", "owner H"
//                                            for the clipboard now and ends (no window)
//   sessionchild clipboard-hold              opens the clipboard, prints "ready 0 PID", stays
//   sessionchild clipboard-listen CLASS      a window that listens and prints "update" for each
//                                            WM_CLIPBOARDUPDATE
//   sessionchild ole-get                     reads the OLE clipboard: "cida COUNT PARENTPATH",
//                                            then "file PATH" for each CF_HDROP name, and ends
//
// It first prints "ready <handle in hex> <pid>" (for "windows": one line a window), then runs
// its message loop. Messages the window answers:
//   WM_USER + 1 (W)  answers W * 2                 WM_USER + 3 (W)  prints "busy", sleeps W ms
//   WM_USER + 4      prints "posted"               WM_USER + 5 (H)  sends WM_USER + 1 (10) to
//                                                                    window H, answers that + 1
// and prints a line for WM_COPYDATA ("copydata NUMBER SIZE BYTESUM from SENDER"; answers SIZE),
// WM_QUERYENDSESSION, WM_ENDSESSION, WM_DISPLAYCHANGE, WM_HOTKEY,
// WM_KEYDOWN, WM_FONTCHANGE, WM_DEVICECHANGE (volume records), WM_SETTINGCHANGE and the tray
// callback.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/shell/shelldataobject.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/dropfiles.h"
#include "platform/win32/session.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/user.h"

namespace {

bool Veto = false;

void Say(const std::string& Line) {
    std::fputs((Line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Hex(const void* P) {
    char B[32];
    std::snprintf(B, sizeof B, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(P)));
    return B;
}

LRESULT Proc(HWND H, UINT M, WPARAM W, LPARAM L) {
    switch (M) {
        case WM_USER + 1:
            return static_cast<LRESULT>(W * 2);
        case WM_USER + 2:
            Say("tray " + std::to_string(W) + " " + std::to_string(L));
            return 0;
        case WM_USER + 3:
            Say("busy");
            usleep(static_cast<useconds_t>(W) * 1000);
            return 0;
        case WM_USER + 4:
            Say("posted");
            return 0;
        case WM_DROPFILES: {
            auto Drop = reinterpret_cast<HDROP>(W);
            const UINT Count = DragQueryFile(Drop, 0xFFFFFFFF, nullptr, 0);
            POINT P{};
            const auto Files = ZynTakeDrop(Drop, &P);
            Say("drop " + std::to_string(P.x) + " " + std::to_string(P.y) + " " +
                std::to_string(Count));
            for (const auto& F : Files) Say("file " + F);
            return 0;
        }
        case WM_CLIPBOARDUPDATE:
            Say("update");
            return 0;
        case WM_USER + 5:
            return SendMessage(reinterpret_cast<HWND>(W), WM_USER + 1, 10, 0) + 1;
        case WM_COPYDATA: {
            const auto* C = reinterpret_cast<const COPYDATASTRUCT*>(L);
            unsigned Sum = 0;
            for (DWORD I = 0; I < C->cbData; ++I)
                Sum += static_cast<const unsigned char*>(C->lpData)[I];
            Say("copydata " + std::to_string(C->dwData) + " " + std::to_string(C->cbData) + " " +
                std::to_string(Sum) + " from " + Hex(reinterpret_cast<void*>(W)));
            return static_cast<LRESULT>(C->cbData);
        }
        case WM_QUERYENDSESSION:
            Say("query " + std::to_string(L));
            return Veto ? 0 : 1;
        case WM_ENDSESSION:
            Say("endsession " + std::to_string(W));
            return 0;
        case WM_DISPLAYCHANGE:
            Say("display " + std::to_string(W) + " " + std::to_string(LOWORD(L)) + " " +
                std::to_string(HIWORD(L)) + " " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) +
                " " + std::to_string(GetSystemMetrics(SM_CYSCREEN)));
            return 0;
        case WM_HOTKEY:
            Say("hotkey " + std::to_string(W) + " " + std::to_string(L));
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            Say("key " + std::to_string(W));
            return 0;
        case WM_FONTCHANGE:
            Say("fontchange");
            return 5;
        case WM_SETTINGCHANGE:
            Say(std::string("setting ") + (L ? reinterpret_cast<const char*>(L) : "-"));
            return 0;
        case WM_DEVICECHANGE:
            if (L) {
                const auto* V = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(L);
                Say("device " + std::to_string(W) + " " + std::to_string(V->dbcv_devicetype) + " " +
                    std::to_string(V->dbcv_unitmask) + " " + std::to_string(V->dbcv_flags));
            }
            return TRUE;
        default:
            return DefWindowProc(H, M, W, L);
    }
}

HWND MakeWindow(const char* Class, const char* Title) {
    WNDCLASS C{};
    C.lpfnWndProc = WndProcOf(Proc);
    C.lpszClassName = Class;
    RegisterClass(&C);
    HWND H = CreateWindowEx(0, Class, Title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                            nullptr, nullptr, nullptr, nullptr);
    SetFocus(H);
    // An application joins the session when it first reads its queue; say "ready" only after.
    ZynJoinSession();
    return H;
}

int Loop() {
    MSG M;
    while (GetMessage(&M, nullptr, 0, 0) > 0) {
        TranslateMessage(&M);
        DispatchMessage(&M);
    }
    return 0;
}

void Ready(HWND H) {
    Say("ready " + Hex(H) + " " + std::to_string(getpid()));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string Cmd = argc > 1 ? argv[1] : "";
    if (Cmd == "window" && argc >= 4) {
        Veto = argc > 4 && std::string(argv[4]) == "veto";
        Ready(MakeWindow(argv[2], argv[3]));
        return Loop();
    }
    if (Cmd == "hotkey" && argc == 5) {
        HWND H = MakeWindow(argv[2], argv[2]);
        const BOOL Ok = RegisterHotKey(H, 7, static_cast<UINT>(std::atoi(argv[3])),
                                       static_cast<UINT>(std::atoi(argv[4])));
        Ready(H);
        Say(std::string("registered ") + (Ok ? "1" : "0"));
        return Loop();
    }
    if (Cmd == "tray" && argc == 4) {
        HWND H = MakeWindow(argv[2], argv[2]);
        NOTIFYICONDATA D{};
        D.cbSize = NOTIFYICONDATA_V1_SIZE;
        D.hWnd = H;
        D.uID = 3;
        D.uFlags = NIF_MESSAGE | NIF_TIP;
        D.uCallbackMessage = WM_USER + 2;
        std::strncpy(D.szTip, argv[3], sizeof D.szTip - 1);
        if (!Shell_NotifyIcon(NIM_ADD, &D)) Say("tray failed");
        Ready(H);
        return Loop();
    }
    if (Cmd == "dropfiles" && argc == 3) {
        HWND H = MakeWindow(argv[2], argv[2]);
        DragAcceptFiles(H, TRUE);
        Ready(H);
        return Loop();
    }
    if (Cmd == "shellnotify" && (argc == 4 || argc == 5)) {
        SHChangeNotify(static_cast<LONG>(std::strtoul(argv[2], nullptr, 16)), SHCNF_PATHA,
                       argv[3], argc == 5 ? argv[4] : nullptr);
        Say("notified");
        return 0;
    }
    if (Cmd == "windows" && argc == 4) {
        for (int I = 0, N = std::atoi(argv[3]); I < N; ++I)
            Ready(MakeWindow(argv[2], (std::string(argv[2]) + std::to_string(I)).c_str()));
        return Loop();
    }
    if (Cmd == "clipboard-put" && argc == 5) {
        HWND H = MakeWindow("ClipChild", "ClipChild");
        const UINT Format = RegisterClipboardFormatA(argv[3]);
        OpenClipboard(H);
        EmptyClipboard();
        SetClipboardData(CF_TEXT, argv[2], std::strlen(argv[2]) + 1);
        SetClipboardData(Format, argv[4], std::strlen(argv[4]));
        CloseClipboard();
        Ready(H);
        Say("format " + std::to_string(Format));
        return Loop();
    }
    if (Cmd == "clipboard-get" && argc == 3) {
        ZynJoinSession();
        const UINT Format = RegisterClipboardFormatA(argv[2]);
        Say("format " + std::to_string(Format));
        Say("text " + ZynGetClipboardText());
        std::vector<char> Bytes;
        ZynGetClipboardBytes(Format, Bytes);
        Say("bytes " + std::string(Bytes.begin(), Bytes.end()));
        Say("owner " + Hex(GetClipboardOwner()));
        return 0;
    }
    if (Cmd == "clipboard-hold") {
        ZynJoinSession();
        if (!OpenClipboard(nullptr)) Say("open failed");
        Say("ready 0 " + std::to_string(getpid()));
        for (;;) pause();
    }
    if (Cmd == "clipboard-listen" && argc == 3) {
        HWND H = MakeWindow(argv[2], argv[2]);
        AddClipboardFormatListener(H);
        Ready(H);
        return Loop();
    }
    if (Cmd == "ole-get") {
        ZynJoinSession();
        OleInitialize(nullptr);
        IDataObject* Data = nullptr;
        if (OleGetClipboard(&Data) != S_OK) return 1;
        TZynCIDAContents Items;
        if (ZynReadCIDA(Data, Items))
            Say("cida " + std::to_string(Items.Count()) + " " + ZynPathFromIDList(Items.Parent()));
        std::vector<char> Bytes;
        std::vector<String> Files;
        if (ZynDataObjectBytes(Data, CF_HDROP, Bytes) &&
            ZynReadDropFiles(Bytes.data(), Bytes.size(), Files))
            for (const auto& F : Files) Say("file " + F);
        Data->Release();
        OleUninitialize();
        return 0;
    }
    std::fprintf(stderr, "sessionchild: bad arguments\n");
    return 2;
}
