// What the dialog package does when its library is loaded: every component and settings class
// becomes known by name, so that a form file holding any of them loads without the application
// registering anything.
#include "dialogs/zyndialogclass.h"
#include "dialogs/zynttiptrickdlg.h"
#include "dialogs/zyntcolorpopup.h"
#include "dialogs/zyntappletdialog.h"
#include "dialogs/zyntqueryaccess.h"
#include "platform/classes/formfile.h"

namespace {

const bool Registered =
    (RegisterClasses<TZYNButtonDetails, TZYNTipTricks, TZYNCheckBoxInfo, TZYNColorPopup,
                     TZYNColorOptions, TZYNClrButton, TZYNClrDetailBtn, TZYNColorRGB,
                     TZYNDrawButton, TZYNAppletDialog, TZYNQueryAccess>(),
     true);

}  // namespace

bool ZynDialogPackageLinked() {
    return true;
}
