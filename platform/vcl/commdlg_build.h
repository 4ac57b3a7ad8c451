// Building the common dialogs' forms at run time: a dialog form and its named controls.
#pragma once

#include <memory>

#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

namespace commdlg {

inline constexpr int Margin = 8, ButtonW = 75, ButtonH = 25, EditH = 21, LabelH = 13;

// A dialog-framed form of the given client size, centred on the screen when shown.
std::unique_ptr<TForm> NewDialogForm(const String& Caption, int ClientW, int ClientH);

// A control of class T named Name on Form at the given bounds.
template <class T>
T* AddControl(TForm* Form, const String& Name, int Left, int Top, int Width, int Height) {
    auto* Control = new T(Form);
    Control->SetName(Name);
    Control->SetParent(Form);
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
}

// A label with an accelerator that focuses Focus.
TLabel* AddLabel(TForm* Form, const String& Caption, int Left, int Top, TWinControl* Focus);
// A push button: Result is its modal result (mrNone: its OnClick decides).
TButton* AddButton(TForm* Form, const String& Name, const String& Caption, int Left, int Top,
                   TModalResult Result);
// The OK (default) and Cancel buttons of a dialog, one above the other at Left, Top.
TButton* AddOkCancel(TForm* Form, const String& OkCaption, int Left, int Top,
                     TModalResult OkResult = mrOk);

}  // namespace commdlg
