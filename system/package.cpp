// What the system package does when its library is loaded: every component, collection and
// settings class becomes known by name, so that a form file holding any of them loads without
// the application registering anything.
#include "platform/classes/formfile.h"
#include "platform/win32/resources.h"
#include "system/zyntappmanager.h"
#include "system/zyntappstarter.h"
#include "system/zyntcmdpipe.h"
#include "system/zyntcontrolmanager.h"
#include "system/zyntdiskmonitor.h"
#include "system/zyntdisplaymanager.h"
#include "system/zyntdrivedetails.h"
#include "system/zyntfilecollector.h"
#include "system/zyntfiledetails.h"
#include "system/zyntfileholder.h"
#include "system/zyntfontholder.h"
#include "system/zyntformbackground.h"
#include "system/zyntformexplode.h"
#include "system/zyntformmanager.h"
#include "system/zynthotkeyholder.h"
#include "system/zynthotspotmanager.h"
#include "system/zyntlistholder.h"
#include "system/zyntlogfile.h"
#include "system/zyntmousecontroller.h"
#include "system/zyntmsgboxes.h"
#include "system/zyntmsgboxholder.h"
#include "system/zyntmsgdlgholder.h"
#include "system/zyntmultithread.h"
#include "system/zyntrasmanager.h"
#include "system/zyntresourcedetails.h"
#include "system/zyntscheduler.h"
#include "system/zyntstoredata.h"
#include "system/zyntsystemdetails.h"
#include "system/zyntsystemmanager.h"
#include "system/zynttextreplace.h"
#include "system/zynttimetrigger.h"
#include "system/zyntversiondetails.h"
#include "system/zyntwaveholder.h"

namespace {

// The comma operator runs RegisterClasses while this file's statics are initialized, and the
// constant only records true. The list covers each component together with the collections and
// items it owns, so a form file that names any of them can be streamed in.
const bool Registered = (RegisterClasses<
    TZYNStoreData, TZYNDataStore, TZYNRegistry, TZYNIniFile,
    TZYNScheduler, TZYNSchedules, TZYNScheduledTime, TZYNTimeTrigger,
    TZYNMultiThreader, TZYNTimedThreads, TZYNTimedThread,
    TZYNDiskMonitor, TZYNDiskLocations, TZYNDiskLocation, TZYNCmdPipe,
    TZYNDisplayManager, TZYNHotKeyHolder, TZYNHotKeys, TZYNHotKey,
    TZYNFormBackground, TZYNFormGradient, TZYNFormTexture, TZYNFormBrushFill,
    TZYNMsgBoxes, zyntmsgboxes::TZYNMessages, zyntmsgboxes::TZYNMessage,
    TZYNMsgBoxHolder, TZYNMessagesEx, TZYNMessageEx, TZYNButtonClass, TZYNBaseButtonClass,
    TZYNMsgButtonClass, TZYNHelpButtonClass, TZYNCheckButtonClass,
    TZYNMsgDlgHolder, TZYNMsgDlgs, TZYNMsgDlg, TZYNBaseDlgButtonClass, TZYNMsgDlgButtonClass,
    TZYNDlgHelpButtonClass, TZYNDlgEditClass,
    TZYNMouseController, TZYNHotSpotManager, TZYNHotSpots, TZYNHotSpot, TZYNFormExplode,
    TZYNControlManager, TZYNManagedControls, TZYNManagedControl, TZYNControlConstraints,
    TZYNSysControlStore, TZYNFormManager, TZYNCButtons, TZYNCButton, TZYNFormConstraints,
    TZYNFormStore,
    TZYNAppManager, TZYNInstance, TZYNTrayIcon, TZYNAutoStart, TZYNAssociations,
    TZYNAppStarter, TZYNStartItems, TZYNStartableItem,
    TZYNListHolder, TZYNStringLists, TZYNStrings, TZYNLogFile, TZYNTextReplace,
    TZYNFileCollector, TZYNFileHolder, TZYNStoredFiles, TZYNStoredFile,
    TZYNFontHolder, TZYNStoredFonts, TZYNStoredFont,
    TZYNWaveHolder, TZYNInternalWaves, TZYNInternalWave, TZYNExternalWaves, TZYNExternalWave>(), true);

// A second constant registers the system manager, the detail classes and the RAS classes. Within
// one file, statics are initialized in the order they are defined, so these registrations follow
// the ones above.
const bool SystemServicesRegistered = (RegisterClasses<
    TZYNSystemManager, TZYNSystemOptions, TZYNSysKeys, TZYNScreenSave, TZYNShutdown,
    TZYNWinWallPaper, TZYNSystemDetails, TZYNDriveDetails, TZYNFileDetails, TZYNVersionDetails,
    TZYNResourceDetails, TZYNRASManager, TZYNRASProperties>(), true);

}  // namespace

// Does no work; it gives other code a symbol to reference, and that reference keeps this file and
// its registrations in a statically linked program.
bool ZynSystemPackageLinked() { return true; }

// The address of a static that lives inside this module's image is passed to ZynModuleOf, so the
// result is this library's own instance even when another module makes the call.
HINSTANCE ZynSystemInstance() {
    static const char Anchor = 0;
    return ZynModuleOf(&Anchor);
}
