// The clipboard of the desktop session: one for all the processes of the session. What a
// program puts there is kept in the session folder, so another process reads the same formats
// and bytes; opening it is exclusive across the session (a process that dies holding it open
// gives it up). Formats above the standard ones are registered by name once for the session
// (RegisterClipboardFormatA): the same name gives the same number in every process.
//
// Windows that asked with AddClipboardFormatListener, in any process of the session, get
// WM_CLIPBOARDUPDATE posted when the clipboard's contents change.
#pragma once

#include <vector>

#include "platform/rtl/types.h"
#include "platform/win32/globalmem.h"
#include "platform/win32/user.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_HDROP = 15;
// Registered formats are numbered from here up to 0xFFFF.
inline constexpr UINT ZYN_CF_REGISTERED_FIRST = 0xC000;
inline constexpr UINT WM_CLIPBOARDUPDATE = 0x031D;

// Opening fails (ERROR_ACCESS_DENIED) while any window of the session has it open.
BOOL OpenClipboard(HWND hWndNewOwner);
// Closing posts WM_CLIPBOARDUPDATE to the listeners when the contents changed while open.
BOOL CloseClipboard();
// Needs the clipboard open; the opener becomes its owner.
BOOL EmptyClipboard();
// The data is a block of bytes the clipboard copies (for CF_TEXT: a zero-terminated string).
// Needs the clipboard open. Returns a global block with the bytes, valid while it stays open.
HANDLE SetClipboardData(UINT uFormat, const void* Data, size_t Size);
// The same for a global block (GlobalAlloc): the clipboard takes it over and frees it, so the
// caller must not use or free it afterwards, whatever the answer.
HANDLE SetClipboardData(UINT uFormat, HGLOBAL hMem);
// A global block holding the data of a format while the clipboard is open (nullptr when there
// is none); its handle is the address of the bytes (for CF_TEXT a zero-terminated string). The
// clipboard frees it when it is closed.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
// The format after format (0: the first) while the clipboard is open, in the order they were
// set; 0 after the last.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// The window that emptied the clipboard last (it may belong to another process), nullptr when
// none or it is gone.
HWND GetClipboardOwner();
// The window that has the clipboard open now, in any process.
HWND GetOpenClipboardWindow();
// Counts each change of the contents, session-wide.
DWORD GetClipboardSequenceNumber();

// A number for a format name (0xC000..0xFFFF), the same for the same name (compared without
// regard to case) in every process of the session; 0 for an empty name or a full table.
UINT RegisterClipboardFormatA(const char* lpszFormat);
inline UINT RegisterClipboardFormat(const char* lpszFormat) {
    return RegisterClipboardFormatA(lpszFormat);
}
// Copies the registered name of format (at most cchMaxCount - 1 characters and a zero) and
// answers its length; 0 for a standard or unknown format.
int GetClipboardFormatNameA(UINT format, char* lpszFormatName, int cchMaxCount);
inline int GetClipboardFormatName(UINT format, char* lpszFormatName, int cchMaxCount) {
    return GetClipboardFormatNameA(format, lpszFormatName, cchMaxCount);
}

BOOL AddClipboardFormatListener(HWND hwnd);
BOOL RemoveClipboardFormatListener(HWND hwnd);

// Text helpers over the functions above, for the controls and for tests.
BOOL ZynSetClipboardText(HWND Owner, const String& Text);
String ZynGetClipboardText();
// The bytes of a format on the clipboard now (without opening it); false when there are none.
bool ZynGetClipboardBytes(UINT Format, std::vector<char>& Bytes);
