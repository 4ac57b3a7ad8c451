// The system package's user-visible texts, in one place so that they can be translated.
#pragma once

// The caption every system component shows as its About text.
inline constexpr const char* sZYNSystemCaption =
    "ZYN System Components for the desktop, version 1.0";

// ZYNCheckOwner fills %0:s with the class name of the component that raised the check, whatever
// TRequired is.
inline constexpr const char* sZYNOwnerNeedsWinControl =
    "%0:s needs to reside on a TWinControl descendant.";
// %0:s is the first argument given to Format, here a component class name.
inline constexpr const char* sZYNOnePerForm = "You can have only one %0:s component on each form.";
// The same %0:s rule holds; the text also tells the user that the component must sit on the main
// form.
inline constexpr const char* sZYNOnePerProject =
    "You can have only one %0:s component in each project and it must reside on the mainform.";

// The data store's default settings: the registry path below the root, the section, the INI
// file (a name without a folder lives in the Windows directory) and the password word that
// WriteCrypt appends before scrambling.
inline constexpr const char* sZYNDefaultRegistryPath = "\\Software\\Company\\Product";
// The section is used when the caller names none.
inline constexpr const char* sZYNDefaultSection = "MySection";
inline constexpr const char* sZYNDefaultIniFile = "MyFile.ini";
inline constexpr const char* sZYNDefaultPassword = "Treasure";

// Command pipe.
inline constexpr const char* sZYNCouldNotCreateProcess = "Could not created new process";

// Disk monitor.
inline constexpr const char* sZYNMonitoring = "Monitoring [";
// The monitored location goes between sZYNMonitoring and this closing bracket.
inline constexpr const char* sZYNMonitoringEnd = "]";
inline constexpr const char* sZYNLocationNotMonitored = "Location not monitored";

// Scheduler.
inline constexpr const char* sZYNScheduleDateTime = "On the %0:s at %1:s";
// %0:s and %1:s are the first and second Format arguments: the date text and the time text.
inline constexpr const char* sZYNScheduleEveryDay = "Every day at %0:s";
inline constexpr const char* sZYNScheduleDate = "On the %0:s";
inline constexpr const char* sZYNScheduleNone = "No time scheduled";

// Message boxes.
inline constexpr const char* sZYNPlaceMessageHere = "Place your Message here";
inline constexpr const char* sZYNNoMessageDefined = "No message defined";

// Extended message boxes and input dialogs.
inline constexpr const char* sZYNMyCaption = "My Caption";
// The '&' in the captions below marks the next letter as the button's keyboard accelerator, as
// Windows dialog captions do.
inline constexpr const char* sZYNMsgBtn = "MsgBtn";
inline constexpr const char* sZYNOkButton = "&Ok";
inline constexpr const char* sZYNCancelButton = "&Cancel";
inline constexpr const char* sZYNCustomButton = "&Custom..";
inline constexpr const char* sZYNHelpButton = "&Help";
inline constexpr const char* sZYNShowAgain = "Show this Dialog the next time this event occurs ?";
inline constexpr const char* sZYNEditLabel = "Label";

// Application manager.
inline constexpr const char* sZYNRunKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// UpdateService opens this key under HKEY_LOCAL_MACHINE without creating it. It writes a value
// named after the application title whose data is the program's file name, and deletes that value
// again by the same title.
inline constexpr const char* sZYNRunServicesKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
// The value name of the abnormal-end flag in the parameter store: TZYNAppManager writes 1 there in
// Loaded and 0 when the run ends normally or the store is removed.
inline constexpr const char* sZYNIllegalAbort = "Illegal Abort";
// UpdateService loads this library and looks up the RegisterServiceProcess export in it by name.
inline constexpr const char* sZYNKernelLibrary = "Kernel32.dll";
inline constexpr const char* sZYNRegisterServiceProcess = "RegisterServiceProcess";

// File associations and their editor.
inline constexpr const char* sZYNDDEUniqueName = "ZYNDDEAppManager";
// Appended to ExeBase to give DocumentClass, the name the document type is registered under.
inline constexpr const char* sZYNDocumentSuffix = ".Document";
// Each key suffix starts with a backslash so that it can be appended directly to another key name.
inline constexpr const char* sZYNDefaultIconSuffix = "\\DefaultIcon";
inline constexpr const char* sZYNShellOpenCommand = "\\shell\\open\\command";
inline constexpr const char* sZYNShellOpenDdeexec = "\\shell\\open\\ddeexec";
inline constexpr const char* sZYNShellOpenDdeTopic = "\\shell\\open\\ddeexec\\topic";
// Closes the quoted program path and adds the quoted "%1" that the shell replaces with the
// document's path.
inline constexpr const char* sZYNOpenCommandTail = "\" \"%1\"";
// The macro text the shell sends to the running instance; ZYNParseMacro splits such a line into
// command and argument.
inline constexpr const char* sZYNOpenMacro = "[open(\"%1\")]";
// The value that holds the association list in "Name:Association|" format.
inline constexpr const char* sZYNAssociationsValue = "Associations";
inline constexpr const char* sZYNAssociationsCaption = "Associations Editor";
inline constexpr const char* sZYNAssocOk = "Ok";
// Column captions of the association editor's grid.
inline constexpr const char* sZYNAssocName = "Name (eg. Text Files)";
inline constexpr const char* sZYNAssocAssociation = "Association (eg. *.txt)";

// Application starter.
inline constexpr const char* sZYNVerbOpen = "open";
inline constexpr const char* sZYNVerbPrint = "Print";
inline constexpr const char* sZYNVerbExplore = "explore";
inline constexpr const char* sZYNVerbNew = "new";
inline constexpr const char* sZYNVerbInstall = "Install";
inline constexpr const char* sZYNVerbEdit = "edit";
inline constexpr const char* sZYNVerbFind = "find";
inline constexpr const char* sZYNVerbTest = "Test";
inline constexpr const char* sZYNVerbPlay = "Play";
inline constexpr const char* sZYNProgramNotConfigured = "Program not configured";

// File, font and wave holders; list holder, log file and text replace.
inline constexpr const char* sZYNNoFileStored = "No File Stored";
inline constexpr const char* sZYNNoFontStored = "No Font stored";
inline constexpr const char* sZYNFontsAtRuntime = "Can not modify stored Fonts at runtime";
inline constexpr const char* sZYNNoFontRegistryEntry = "Could not find registry entry for FontName ";
// The installed fonts are listed under a different key on the 9x family than on the NT family.
inline constexpr const char* sZYNFontsKey9x = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
inline constexpr const char* sZYNFontsKeyNT = "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
// Font value names in the fonts key carry this suffix after the font name.
inline constexpr const char* sZYNTrueTypeSuffix = " (TrueType)";
inline constexpr const char* sZYNShellFoldersKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The value name under the shell folders key that holds the fonts folder path.
inline constexpr const char* sZYNFontsValue = "Fonts";
inline constexpr const char* sZYNNoWaveStored = "No Wave Stored";
inline constexpr const char* sZYNNoWaveSpecified = "No Wave specified";
inline constexpr const char* sZYNDefaultListName = "StringList";
inline constexpr const char* sZYNDefaultLogHeader = "Generic Log File for my Application";
inline constexpr const char* sZYNDefaultLogSpecial = "Logged by User";
inline constexpr const char* sZYNFilenameNotSupplied = "Filename not supplied";

// System manager.
inline constexpr const char* sZYNRebootConfirm = "Are you sure you want to reboot your PC now ?";
inline constexpr const char* sZYNDesktopKey = "\\Control Panel\\desktop";
inline constexpr const char* sZYNShell32 = "Shell32";
// The ANSI export of the recycle bin function, looked up by name in Shell32.
inline constexpr const char* sZYNEmptyRecycleBin = "SHEmptyRecycleBinA";
// The first %s takes the wallpaper file name, the second the reason the system gave.
inline constexpr const char* sZYNWallpaperRefused = "The wallpaper \"%s\" could not be set: %s";
inline constexpr const char* sZYNWallpaperTooLong =
    "The wallpaper could not be set: its file name is longer than the system accepts.";

// Detail components.
inline constexpr const char* sZYNNoVersionInfo = "No Version Information available";
// %0:d takes the processor speed as an integer.
inline constexpr const char* sZYNMhzFormat = "%0:d Mhz";
// The key of the first processor (index 0).
inline constexpr const char* sZYNProcessorKey = "\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
inline constexpr const char* sZYNWindowsKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* sZYNWindowsNTKey = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Dial-up networking.
inline constexpr const char* sZYNRasLibrary = "rasapi32.dll";
inline constexpr const char* sZYNRasNotInstalled = "RAS not installed";
inline constexpr const char* sZYNRasFunctionMissing = "RAS function does not exist";
inline constexpr const char* sZYNRasAlreadyActive = "Connection already active";
inline constexpr const char* sZYNRasInvalidIP = "Invalid IP Address";
