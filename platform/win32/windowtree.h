// A stable text of a window and its children for comparison with an expected file: no
// handles, rectangles relative to the root window, styles by name.
//
//   MessageBox "Question" (0,0)-(190,109) visible POPUP|CAPTION|SYSMENU ex DLGMODALFRAME|TOPMOST
//     PushButton "&Yes" (26,66)-(101,89) z0 visible CHILD|TABSTOP|DEFPUSHBUTTON id 6
#pragma once

#include "platform/win32/user.h"

String ZynWindowTreeText(HWND Root);
