// The dialog package's user-visible texts, in one place so that they can be translated.
#pragma once

// Colour popup.
inline constexpr const char* sZYNMoreColors = "More Colors...";
inline constexpr const char* sZYNDefaultColor = "Default Color";
inline constexpr const char* sZYNNoColor = "No Color";
inline constexpr const char* sZYNApplyColor = "Apply Color && Close";

// Tips dialog.
inline constexpr const char* sZYNShowTipsAtStartup = "Show Tips At Startup";
inline constexpr const char* sZYNTipOk = "Ok";
inline constexpr const char* sZYNNextTip = "Next Tip";
inline constexpr const char* sZYNDidYouKnow = "Did You Know ... ?";
inline constexpr const char* sZYNNoMoreTips = "No more Tips found";
