// A small modal dialog of labelled one-line fields with OK and Cancel, for the system's own
// prompts (dial-up entries, mail logon, sending mail). The scripted user answers it like any
// modal window: the focus starts in the first editable field and Tab moves to the next.
#pragma once

#include <functional>
#include <vector>

#include "platform/win32/user.h"

struct TZynDialogField {
    String Label;
    String Value;     // shown at first; the text typed when the dialog ends with OK
    DWORD Style = 0;  // ES_PASSWORD or ES_READONLY for the edit box
};

// Checks the fields when OK is pressed: an empty text accepts them, any other text is shown
// in the dialog, which stays open.
using TZynDialogCheck = std::function<String(const std::vector<TZynDialogField>& Fields)>;

// Shows the dialog owned by Owner (disabled meanwhile) and returns IDOK or IDCANCEL, or 0 when
// the window cannot be made or its loop gives up. Note, when not empty, is shown read-only
// below the fields.
int ZynFieldDialog(HWND Owner, const String& ClassName, const String& Caption,
                   std::vector<TZynDialogField>& Fields, const TZynDialogCheck& Check,
                   const String& Note = String(), const String& OkText = "OK");
