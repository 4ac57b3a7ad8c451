// The dialog package's user-visible texts, in one place so that they can be translated.
#pragma once

// Colour popup.
inline constexpr const char* sZYNMoreColors = "More Colors...";
// Shown as a label only; which popup element uses it is decided by that element's own code.
inline constexpr const char* sZYNDefaultColor = "Default Color";
inline constexpr const char* sZYNNoColor = "No Color";
// The doubled ampersand draws as one & wherever the text goes through prefix processing, as the
// colour form's DrawLabel does for the apply button's caption because it passes no DT_NOPREFIX. A
// single & would instead underline the letter after it.
inline constexpr const char* sZYNApplyColor = "Apply Color && Close";
// A printf-style pattern whose one %s takes the rejected text, so whoever formats it must supply
// exactly one string argument.
inline constexpr const char* sZYNInvalidHTMLColor =
    "'%s' is not a valid HTML colour: a # and six hex digits are needed";

// The colour picker's swatch hints, in palette order.
inline constexpr const char* sZYNAdvancedColorNames[40] = {"Black",
                                                           "Brown",
                                                           "Olive Green",
                                                           "Dark Green",
                                                           "Dark Teal",
                                                           "Dark Blue",
                                                           "Indigo",
                                                           "Gray-80%",
                                                           "Dark Red",
                                                           "Orange",
                                                           "Dark Yellow",
                                                           "Green",
                                                           "Teal",
                                                           "Blue",
                                                           "Blue-Gray",
                                                           "Gray-50%",
                                                           "Red",
                                                           "Light Orange",
                                                           "Lime",
                                                           "Sea Green",
                                                           "Aqua",
                                                           "Light Blue",
                                                           "Violet",
                                                           "Gray-40%",
                                                           "Pink",
                                                           "Gold",
                                                           "Yellow",
                                                           "Bright Green",
                                                           "Turquoise",
                                                           "Sky Blue",
                                                           "Plum",
                                                           "Gray-25%",
                                                           "Rose",
                                                           "Tan",
                                                           "Light Yellow",
                                                           "Light Green",
                                                           "Light Turquoise",
                                                           "Pale Blue",
                                                           "Lavender",
                                                           "White"};
inline constexpr const char* sZYNBasicColorNames[16] = {
    "White", "Yellow", "Lime Green",  "Aqua",   "Fuchsia", "Blue", "Red",  "Silver",
    "Navy",  "Green",  "Olive Green", "Maroon", "Purple",  "Teal", "Gray", "Black"};
inline constexpr const char* sZYNSystemColorNames[24] = {"ScrollBar",
                                                         "Window Background",
                                                         "Active Caption",
                                                         "Inactive Caption",
                                                         "Menu",
                                                         "Window",
                                                         "Window Frame",
                                                         "Menu Text",
                                                         "Window Text",
                                                         "Caption Text",
                                                         "Active Border",
                                                         "Inactive Border",
                                                         "Application Work Space",
                                                         "Highlight",
                                                         "Highlighted Text",
                                                         "Button Face",
                                                         "Button Shadow",
                                                         "Gray Text",
                                                         "Button Text",
                                                         "Inactive CaptionText",
                                                         "Button Highlight",
                                                         "3D Dark Shadow",
                                                         "3D Light",
                                                         "Info Background"};

// Tips dialog.
inline constexpr const char* sZYNShowTipsAtStartup = "Show Tips At Startup";
inline constexpr const char* sZYNTipOk = "Ok";
inline constexpr const char* sZYNNextTip = "Next Tip";
inline constexpr const char* sZYNDidYouKnow = "Did You Know ... ?";
inline constexpr const char* sZYNNoMoreTips = "No more Tips found";

// Applet dialog and access-code query.
inline constexpr const char* sZYNAppletRunner = "rundll32.exe";
// The applet dialog's Execute passes this as the shell verb, starting sZYNAppletRunner with the
// string GetParameters builds.
inline constexpr const char* sZYNAppletVerb = "open";
// The trailing space separates the entry point from the applet that GetParameters appends, e.g.
// "shell32.dll,Control_RunDLL desk.cpl,@0,0" for apDisplay. apControlPanel passes this text alone,
// with nothing after the space.
inline constexpr const char* sZYNControlRunDLL = "shell32.dll,Control_RunDLL ";
inline constexpr const char* sZYNAccessQuery = "Please enter the Access Code :";
inline constexpr const char* sZYNAccessCaption = "Access Code required";
