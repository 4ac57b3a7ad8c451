// The dialog package's user-visible texts, in one place so that they can be translated.
#pragma once

// Colour popup.
inline constexpr const char* sZYNMoreColors = "More Colors...";
inline constexpr const char* sZYNDefaultColor = "Default Color";
inline constexpr const char* sZYNNoColor = "No Color";
inline constexpr const char* sZYNApplyColor = "Apply Color && Close";
