/*
 * Defines the shared tables the package's enums index, both in enum order: the special-folder
 * number for each TZYNShellFolder value and the display-name flags for each TZYNShellPathType
 * value. It also publishes the components' About property and gives the package's collections a
 * Delete that reports failure instead of throwing.
 */
#include "shell/zynshellclass.h"

#include "platform/classes/published.h"
#include "platform/vcl/application.h"

const int IntShellFolder[SFCSIDL_HISTORY + 1] = {
    CSIDL_DESKTOP, CSIDL_INTERNET, CSIDL_PROGRAMS, CSIDL_CONTROLS, CSIDL_PRINTERS,
    CSIDL_PERSONAL, CSIDL_FAVORITES, CSIDL_STARTUP, CSIDL_RECENT, CSIDL_SENDTO,
    CSIDL_BITBUCKET, CSIDL_STARTMENU, CSIDL_DESKTOPDIRECTORY, CSIDL_DRIVES, CSIDL_NETWORK,
    CSIDL_NETHOOD, CSIDL_FONTS, CSIDL_TEMPLATES, CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS,
    CSIDL_COMMON_STARTUP, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_APPDATA, CSIDL_PRINTHOOD,
    CSIDL_ALTSTARTUP, CSIDL_COMMON_ALTSTARTUP, CSIDL_COMMON_FAVORITES, CSIDL_INTERNET_CACHE,
    CSIDL_COOKIES, CSIDL_HISTORY};

const DWORD ShellPathFlags[ptRename + 1] = {
    SHGDN_INFOLDER | SHGDN_FORADDRESSBAR,  // ptText: the caption in trees and views
    SHGDN_INFOLDER | SHGDN_FORPARSING,     // ptItemPath: the parsing name within the parent
    SHGDN_FORPARSING,                      // ptFullPath
    SHGDN_INFOLDER | SHGDN_FORPARSING};    // ptRename: the name offered for editing

ZYN_PROPERTIES(TZYNShellComponent, TComponent) {
    P.Add("About", &TZYNShellComponent::GetAbout, &TZYNShellComponent::SetAbout).Stored(false);
}

bool TZYNShellCollection::Delete(Integer Index) {
    try {
        TCollection::Delete(Index);
        return true;
    } catch (...) {
        if (Application) Application->HandleException(this);
        return false;
    }
}
