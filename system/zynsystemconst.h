// The system package's user-visible texts, in one place so that they can be translated.
#pragma once

// The caption every system component shows as its About text.
inline constexpr const char* sZYNSystemCaption =
    "ZYN System Components for the desktop, version 1.0";

inline constexpr const char* sZYNOwnerNeedsWinControl =
    "%0:s needs to reside on a TWinControl descendant.";
inline constexpr const char* sZYNOnePerForm = "You can have only one %0:s component on each form.";
inline constexpr const char* sZYNOnePerProject =
    "You can have only one %0:s component in each project and it must reside on the mainform.";

// The data store's default settings: the registry path below the root, the section, the INI
// file (a name without a folder lives in the Windows directory) and the password word that
// WriteCrypt appends before scrambling.
inline constexpr const char* sZYNDefaultRegistryPath = "\\Software\\Company\\Product";
inline constexpr const char* sZYNDefaultSection = "MySection";
inline constexpr const char* sZYNDefaultIniFile = "MyFile.ini";
inline constexpr const char* sZYNDefaultPassword = "Treasure";

// Command pipe.
inline constexpr const char* sZYNCouldNotCreateProcess = "Could not created new process";

// Disk monitor.
inline constexpr const char* sZYNMonitoring = "Monitoring [";
inline constexpr const char* sZYNMonitoringEnd = "]";
inline constexpr const char* sZYNLocationNotMonitored = "Location not monitored";

// Scheduler.
inline constexpr const char* sZYNScheduleDateTime = "On the %0:s at %1:s";
inline constexpr const char* sZYNScheduleEveryDay = "Every day at %0:s";
inline constexpr const char* sZYNScheduleDate = "On the %0:s";
inline constexpr const char* sZYNScheduleNone = "No time scheduled";

// Message boxes.
inline constexpr const char* sZYNPlaceMessageHere = "Place your Message here";
inline constexpr const char* sZYNNoMessageDefined = "No message defined";

// Extended message boxes and input dialogs.
inline constexpr const char* sZYNMyCaption = "My Caption";
inline constexpr const char* sZYNMsgBtn = "MsgBtn";
inline constexpr const char* sZYNOkButton = "&Ok";
inline constexpr const char* sZYNCancelButton = "&Cancel";
inline constexpr const char* sZYNCustomButton = "&Custom..";
inline constexpr const char* sZYNHelpButton = "&Help";
inline constexpr const char* sZYNShowAgain = "Show this Dialog the next time this event occurs ?";
inline constexpr const char* sZYNEditLabel = "Label";
