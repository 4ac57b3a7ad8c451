// TZYNAppletDialog: opens a control-panel applet (or the control panel itself) through the
// system's DLL runner.
#pragma once

#include "dialogs/zyndialogclass.h"

ZYN_ENUM(TZYNAppletType, apCustom, apApplication, apAccessibility, apBDEAdmin, apDisplay,
         apFindFast, apInternet, apInternational, apJoystick, apMouse, apMultimedia, apModem,
         apNetwork, apODBC, apPassword, apPowerCfg, apSystem, apTelephone, apThemes, apDateTime,
         apKeyboard, apPrinters, apFonts, apControlPanel, apHardware2K, apScanner2K, apNetwork2K,
         apFax2K, apFolderOptions2K);

class TZYNAppletDialog : public TZYNDialogComponent {
    ZYN_PUBLISHED
public:
    using TZYNDialogComponent::TZYNDialogComponent;

    TZYNAppletType GetAppletType() const { return FAppletType; }
    // Any type but apCustom sets the applet's name and module from the type's table.
    void SetAppletType(TZYNAppletType Value);
    const String& GetAppletName() const { return FAppletName; }
    void SetAppletName(const String& Value);
    Byte GetAppletTab() const { return FAppletTab; }
    void SetAppletTab(Byte Value) { FAppletTab = Value; }
    Byte GetAppletModule() const { return FAppletModule; }
    void SetAppletModule(Byte Value);

    // The runner's parameters for the current settings.
    String GetParameters() const;
    // Starts the runner; true when it started.
    bool Execute() override;

private:
    void ApplyType();
    TZYNAppletType FAppletType = apCustom;
    String FAppletName;
    Byte FAppletTab = 0;
    Byte FAppletModule = 0;
};
