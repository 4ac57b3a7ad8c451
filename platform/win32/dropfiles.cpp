/*
 * Keeps a process-wide table of drop objects, and also builds and parses the CF_HDROP record.
 * ZynDropFiles finds the accepting window under a screen point, stores the names and the client
 * point under a new handle, and posts WM_DROPFILES with that handle as wParam. The receiver reads
 * it with DragQueryFile and DragQueryPoint and releases it with DragFinish, which erases the
 * entry. One mutex guards the table, and each call takes it on its own. ZynBuildDropFiles and
 * ZynReadDropFiles turn a list of names into a DROPFILES block and back without touching the
 * table.
 */
#include "platform/win32/dropfiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/com.h"
#include "platform/win32/gdi.h"

namespace {

struct TDrop {
    std::vector<String> Files;
    POINT Point{0, 0};  // client coordinates of the target
    bool InClient = true;
};

struct TDrops {
    std::mutex Lock;
    std::map<uintptr_t, TDrop> Live;
    // Handles count up from 1, so the first handle is not null, and a released handle finds no
    // entry in Live.
    uintptr_t Next = 1;
};

TDrops& Drops() {
    static TDrops D;
    return D;
}

}  // namespace

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    if (!IsWindow(hWnd)) return;
    const auto Ex = static_cast<DWORD>(GetWindowLong(hWnd, GWL_EXSTYLE));
    const DWORD New = fAccept ? Ex | WS_EX_ACCEPTFILES : Ex & ~WS_EX_ACCEPTFILES;
    if (New != Ex) SetWindowLong(hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(New));
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, char* lpszFile, UINT cch) {
    std::lock_guard<std::mutex> G(Drops().Lock);
    auto It = Drops().Live.find(reinterpret_cast<uintptr_t>(hDrop));
    if (It == Drops().Live.end()) return 0;
    const auto& Files = It->second.Files;
    // A count of 0xFFFFFFFF is answered before any index check, so it never reads a name.
    if (iFile == 0xFFFFFFFF) return static_cast<UINT>(Files.size());
    if (iFile >= Files.size()) return 0;
    const String& Name = Files[iFile];
    if (!lpszFile) return static_cast<UINT>(Name.size());
    if (cch == 0) return 0;
    // For example, with cch 4 and the name "abcdef", "abc" and a zero are copied and 3 is
    // returned.
    const size_t N = std::min<size_t>(Name.size(), cch - 1);
    std::memcpy(lpszFile, Name.data(), N);
    lpszFile[N] = '\0';
    return static_cast<UINT>(N);
}

BOOL DragQueryPoint(HDROP hDrop, POINT* lppt) {
    std::lock_guard<std::mutex> G(Drops().Lock);
    auto It = Drops().Live.find(reinterpret_cast<uintptr_t>(hDrop));
    if (It == Drops().Live.end() || !lppt) return FALSE;
    *lppt = It->second.Point;
    // The point is written even when it lies outside the client area; the return value only says
    // whether it lies inside.
    return It->second.InClient;
}

void DragFinish(HDROP hDrop) {
    std::lock_guard<std::mutex> G(Drops().Lock);
    Drops().Live.erase(reinterpret_cast<uintptr_t>(hDrop));
}

std::vector<String> ZynDragFiles(HDROP hDrop) {
    std::lock_guard<std::mutex> G(Drops().Lock);
    auto It = Drops().Live.find(reinterpret_cast<uintptr_t>(hDrop));
    return It == Drops().Live.end() ? std::vector<String>() : It->second.Files;
}

std::vector<String> ZynTakeDrop(HDROP hDrop, POINT* Point) {
    // Each of the three calls locks the table on its own. The names and point are read before
    // DragFinish erases the entry.
    std::vector<String> Files = ZynDragFiles(hDrop);
    if (Point) DragQueryPoint(hDrop, Point);
    DragFinish(hDrop);
    return Files;
}

BOOL ZynDropFiles(POINT ScreenPoint, const std::vector<String>& Files) {
    HWND Target = WindowFromPoint(ScreenPoint);
    // Climbs from the window under the point through its parents only while the current window is
    // a child, so the search ends at the top-level window. A top-level window without
    // WS_EX_ACCEPTFILES gets nothing.
    while (Target && !(GetWindowLong(Target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        Target = (GetWindowLong(Target, GWL_STYLE) & WS_CHILD) ? GetParent(Target) : nullptr;
    if (!Target) return FALSE;
    TDrop Drop;
    Drop.Files = Files;
    Drop.Point = ScreenPoint;
    // The stored point is in the target's client coordinates. InClient is false when the drop
    // lands on the non-client part of the window.
    ScreenToClient(Target, &Drop.Point);
    RECT Client;
    GetClientRect(Target, &Client);
    Drop.InClient = PtInRect(&Client, Drop.Point);
    uintptr_t Handle;
    {
        std::lock_guard<std::mutex> G(Drops().Lock);
        Handle = Drops().Next++;
        Drops().Live.emplace(Handle, std::move(Drop));
    }
    // The handle travels as wParam. If posting fails, no receiver will call DragFinish, so the
    // entry is released here.
    if (!PostMessage(Target, WM_DROPFILES, Handle, 0)) {
        DragFinish(reinterpret_cast<HDROP>(Handle));
        return FALSE;
    }
    return TRUE;
}

int ZynLiveDropCount() {
    std::lock_guard<std::mutex> G(Drops().Lock);
    return static_cast<int>(Drops().Live.size());
}

HGLOBAL ZynBuildDropFiles(const std::vector<String>& Files) {
    // The block holds the header, each name with its zero and one extra zero ending the list, so
    // the names "a" and "bc" need 20 + 2 + 3 + 1 = 26 bytes.
    size_t Size = sizeof(DROPFILES) + 1;
    for (const String& F : Files) Size += F.size() + 1;
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, Size);
    auto* P = static_cast<char*>(GlobalLock(Block));
    if (!P) return nullptr;
    // pFiles is 20, so the names start right after the header; the point is 0,0, and fNC and fWide
    // are false.
    DROPFILES Header{sizeof(DROPFILES), {0, 0}, FALSE, FALSE};
    std::memcpy(P, &Header, sizeof Header);
    size_t At = sizeof Header;
    for (const String& F : Files) {
        std::memcpy(P + At, F.c_str(), F.size() + 1);
        At += F.size() + 1;
    }
    GlobalUnlock(Block);  // the final zero came with the block
    return Block;
}

bool ZynReadDropFiles(const void* Data, size_t Size, std::vector<String>& Files, POINT* Point) {
    if (!Data || Size < sizeof(DROPFILES)) return false;
    DROPFILES Header;
    std::memcpy(&Header, Data, sizeof Header);
    // pFiles must point past the header and inside the block. The scan below then checks where
    // each name ends.
    if (Header.pFiles < sizeof(DROPFILES) || Header.pFiles >= Size) return false;
    const auto* Bytes = static_cast<const char*>(Data);
    std::vector<String> Out;
    size_t At = Header.pFiles;
    const size_t Unit = Header.fWide ? sizeof(WCHAR) : 1;
    for (;;) {
        // Each name, and the empty name that ends the list, must end inside the block.
        size_t End = At;
        bool Zero = false;
        // A name ends at the first unit whose bytes are all zero: one byte for narrow names, two
        // for wide ones. A block that ends mid-name or lacks the final zero is rejected.
        while (Size - End >= Unit) {
            bool AllZero = true;
            for (size_t I = 0; I < Unit; ++I) AllZero = AllZero && Bytes[End + I] == 0;
            if (AllZero) {
                Zero = true;
                break;
            }
            End += Unit;
        }
        if (!Zero) return false;
        // A zero unit right at the start of a name is the empty name that ends the list.
        if (End == At) break;
        if (Header.fWide) {
            std::wstring W((End - At) / Unit, L'\0');
            std::memcpy(W.data(), Bytes + At, End - At);
            Out.push_back(ZynAnsiFromWide(W.c_str()));
        } else {
            Out.emplace_back(Bytes + At, End - At);
        }
        // Steps past the terminating zero unit to the start of the next name.
        At = End + Unit;
    }
    // Files and Point are written only after the whole list has parsed, so a rejected block leaves
    // them unchanged.
    Files = std::move(Out);
    if (Point) *Point = Header.pt;
    return true;
}
