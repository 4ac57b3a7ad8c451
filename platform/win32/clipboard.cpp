// The clipboard of the OS model: one per process for now, holding blocks of bytes by format.
// Everything goes through the functions of stdctrls.h, so that the desktop session can share
// it between processes later without touching its users.
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/stdctrls.h"
#include "platform/win32/winerror.h"

namespace {

struct TClipboard {
    std::mutex Lock;
    bool Open = false;
    HWND Opener = nullptr;
    HWND Owner = nullptr;
    std::map<UINT, std::vector<char>> Data;
};
TClipboard& Board() {
    static auto* B = new TClipboard;
    return *B;
}

}  // namespace

BOOL OpenClipboard(HWND hWndNewOwner) {
    TClipboard& B = Board();
    std::lock_guard<std::mutex> G(B.Lock);
    if (B.Open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    B.Open = true;
    B.Opener = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard() {
    TClipboard& B = Board();
    std::lock_guard<std::mutex> G(B.Lock);
    if (!B.Open) return FALSE;
    B.Open = false;
    B.Opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    TClipboard& B = Board();
    std::lock_guard<std::mutex> G(B.Lock);
    if (!B.Open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    B.Data.clear();
    B.Owner = B.Opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, const void* Data, size_t Size) {
    TClipboard& B = Board();
    std::lock_guard<std::mutex> G(B.Lock);
    if (!B.Open || (!Data && Size)) {
        SetLastError(B.Open ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::vector<char> Bytes(static_cast<const char*>(Data), static_cast<const char*>(Data) + Size);
    // Text always ends in a zero, whatever the caller passed.
    if (uFormat == CF_TEXT && (Bytes.empty() || Bytes.back() != 0)) Bytes.push_back(0);
    auto& Slot = B.Data[uFormat];
    Slot = std::move(Bytes);
    return Slot.data();
}

HANDLE GetClipboardData(UINT uFormat) {
    TClipboard& B = Board();
    std::lock_guard<std::mutex> G(B.Lock);
    if (!B.Open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto It = B.Data.find(uFormat);
    return It == B.Data.end() ? nullptr : It->second.data();
}

BOOL IsClipboardFormatAvailable(UINT format) {
    TClipboard& B = Board();
    std::lock_guard<std::mutex> G(B.Lock);
    return B.Data.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
    TClipboard& B = Board();
    std::lock_guard<std::mutex> G(B.Lock);
    return B.Owner;
}

BOOL ZynSetClipboardText(HWND Owner, const String& Text) {
    if (!OpenClipboard(Owner)) return FALSE;
    EmptyClipboard();
    const bool Done = SetClipboardData(CF_TEXT, Text.c_str(), Text.size() + 1) != nullptr;
    CloseClipboard();
    return Done ? TRUE : FALSE;
}

String ZynGetClipboardText() {
    if (!OpenClipboard(nullptr)) return String();
    String Text;
    if (const auto* P = static_cast<const char*>(GetClipboardData(CF_TEXT))) Text = P;
    CloseClipboard();
    return Text;
}
