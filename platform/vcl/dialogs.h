// The class library's message dialogs and input boxes: modal forms built at run time.
//
//   if (MessageDlg("Save the changes?", mtConfirmation, mbYesNoCancel, 0) == mrYes) Save();
//   String Name = "draft";
//   if (InputQuery("Save as", "File name:", Name)) SaveAs(Name);
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/rtl/tset.h"
#include "platform/vcl/forms.h"

ZYN_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom);
ZYN_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
         mbYesToAll, mbHelp);
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The dialog's window title for each type (the custom type takes the application's title).
inline constexpr const char* SMsgDlgWarning = "Warning";
inline constexpr const char* SMsgDlgError = "Error";
inline constexpr const char* SMsgDlgInformation = "Information";
inline constexpr const char* SMsgDlgConfirm = "Confirm";
// The buttons' captions, in the order of TMsgDlgBtn.
inline constexpr const char* SMsgDlgButtonCaptions[] = {
    "&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "N&o to All",
    "Yes to &All", "&Help"};

// A message dialog, laid out and ready to show modally; the caller frees it. The buttons are
// named after their kind ("Yes", "OK", "NoToAll"), the text is the label "Message".
TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
// Shows a message dialog centred on the screen and returns the modal result of the button
// chosen (mrYes, mrOk, ...; mrCancel when the dialog is closed otherwise). The help button asks
// the application for help on HelpCtx and leaves the dialog open.
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                   Integer HelpCtx);
// The same with the dialog's top left at X, Y (-1: centred in that direction).
Integer MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                      Integer HelpCtx, Integer X, Integer Y);
// An OK message titled with the application's title.
void ShowMessage(const String& Msg);
// Asks for a line of text; True and the text in Value when the user pressed OK, Value
// unchanged otherwise.
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
// Asks for a line of text; ADefault when the user cancels.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault);
