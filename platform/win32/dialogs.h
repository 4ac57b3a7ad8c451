// Dialog keys and message boxes of the OS model: what any window class answers so that Enter,
// Esc and Tab work in a dialog (WM_GETDLGCODE, DM_GETDEFID, BM_CLICK), the dialog-key
// handling itself (IsDialogMessage) and MessageBox as a modal window.
#pragma once

#include "platform/win32/sound.h"
#include "platform/win32/stdctrls.h"
#include "platform/win32/user.h"

// The WM_GETDLGCODE answers and the button styles and messages are in stdctrls.h.
inline constexpr LRESULT DLGC_WANTMESSAGE = DLGC_WANTALLKEYS;

// Dialog messages: the default push button's id (low word) with DC_HASDEFID (high word).
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Command ids of the standard buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
// The next (or previous) visible, enabled child with WS_TABSTOP after hCtl, wrapping.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// Handles a message meant for the dialog hDlg or its children: Tab and Shift+Tab move the
// focus, Enter clicks the focused push button or else the default one (DM_GETDEFID, or the
// child with BS_DEFPUSHBUTTON, or IDOK), Esc clicks IDCANCEL. A default or cancel button that
// is hidden or disabled is not pressed. Controls keep the keys they ask for with
// WM_GETDLGCODE. Returns TRUE when the message was handled (it is then dispatched or eaten).
BOOL IsDialogMessage(HWND hDlg, MSG* lpMsg);
// The dialog-key part of IsDialogMessage alone: TRUE when the key was a dialog key.
BOOL ZynDialogKey(HWND hDlg, const MSG& Msg);

// MessageBox
// MB_OK and the icon types are in sound.h (MessageBeep takes them too).
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_TASKMODAL = 0x2000;

// Shows a modal message box owned by hWnd (disabled meanwhile) with an icon, the text and the
// buttons of the type, and returns the id of the button pressed (IDOK, IDCANCEL, ...). Esc and
// the close box answer IDCANCEL when there is a Cancel button (IDOK for MB_OK alone) and do
// nothing otherwise. Returns 0 when the window cannot be made or its loop gives up.
int MessageBox(HWND hWnd, const char* lpText, const char* lpCaption, UINT uType);
// Draws the 32 x 32 picture of a message-box icon type (MB_ICONHAND, MB_ICONQUESTION,
// MB_ICONEXCLAMATION, MB_ICONASTERISK) with its top left at X, Y; nothing for 0.
void ZynDrawMessageIcon(HDC DC, UINT IconType, int X, int Y);
// The class names of the message box window and of its buttons.
inline constexpr const char* ZYN_MESSAGEBOX_CLASS = "MessageBox";
inline constexpr const char* ZYN_PUSHBUTTON_CLASS = "PushButton";
