// The class library's own component classes are known by name as soon as the library is loaded,
// so that form files holding them load without the application registering anything.
#include "platform/classes/formfile.h"
#include "platform/vcl/commdlg.h"
#include "platform/vcl/datamodule.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/scktcomp.h"

namespace {

const bool Registered =
    (RegisterClasses<TForm, TDataModule, TTimer, TClientSocket, TOpenDialog, TSaveDialog,
                     TFontDialog, TColorDialog, TPrinterSetupDialog>(),
     true);

}  // namespace
