/*
 * Starts a control-panel applet by running the system's DLL runner through the shell, with a
 * parameter string built from the component's settings. The applet type selects a name and a
 * module from a table kept in the type's order. The setters for type, name and module all re-apply
 * that table, so for any type but apCustom its values replace whatever was set by hand.
 * GetParameters shapes the string according to the type, and Execute passes it to ShellExecuteExA
 * and then calls the base component's Execute.
 */
#include "dialogs/zyntappletdialog.h"

#include "platform/classes/published.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/application.h"
#include "platform/win32/shellapi.h"
#include "dialogs/zyndialogconst.h"

// Publishes the four settings through their accessors. The defaults match the fields'
// initialisers, and AppletName has none.
ZYN_PROPERTIES(TZYNAppletDialog, TZYNDialogComponent) {
    using C = TZYNAppletDialog;
    P.Add("AppletType", &C::GetAppletType, &C::SetAppletType).Default(apCustom);
    P.Add("AppletName", &C::GetAppletName, &C::SetAppletName);
    P.Add("AppletTab", &C::GetAppletTab, &C::SetAppletTab).Default(0);
    P.Add("AppletModule", &C::GetAppletModule, &C::SetAppletModule).Default(0);
}

namespace {

struct TAppletEntry {
    const char* Name;
    Byte Module;
};

// In the order of TZYNAppletType; apCustom keeps what is set.
const TAppletEntry Applets[] = {
    {nullptr, 0},      {"appwiz", 0},   {"access", 0},   {"bdeadmin", 0}, {"desk", 0},
    {"findfast", 0},   {"inetcpl", 0},  {"Intl", 0},     {"Joy", 0},      {"Main", 0},
    {"Mmsys", 0},      {"Modem", 0},    {"Netcpl", 0},   {"odbccp32", 0}, {"password", 0},
    {"powercfg", 0},   {"sysdm", 0},    {"telephon", 0}, {"themes", 0},   {"timedate", 0},
    {"Main", 1},       {"Main", 2},     {"Main", 3},     {"", 0},         {"hdwwiz", 0},
    {"sticpl", 0},     {"ncpa", 0},     {"fax", 0},      {"appwiz", 1}};

}  // namespace

// Indexes the table by the enum's value, so the table must hold exactly one entry per type, in
// declaration order. For example, apPrinters, the 22nd value, yields the name Main and module 2.
void TZYNAppletDialog::ApplyType() {
    if (FAppletType == apCustom) return;
    FAppletName = Applets[FAppletType].Name;
    FAppletModule = Applets[FAppletType].Module;
}

void TZYNAppletDialog::SetAppletType(TZYNAppletType Value) {
    FAppletType = Value;
    ApplyType();
}

void TZYNAppletDialog::SetAppletName(const String& Value) {
    FAppletName = Value;
    ApplyType();
}

void TZYNAppletDialog::SetAppletModule(Byte Value) {
    FAppletModule = Value;
    ApplyType();
}

String TZYNAppletDialog::GetParameters() const {
    const String Run = sZYNControlRunDLL;
    // apPrinters leaves the tab out ("…Main.cpl,@2"). apKeyboard with tab 1 takes the default
    // branch ("…Main.cpl,@1,1"). apScanner2K gives only the file ("…sticpl.cpl").
    switch (FAppletType) {
        case apPrinters:
            return Run + FAppletName + ".cpl,@" + IntToStr(Integer(FAppletModule));
        case apControlPanel:
            return Run;
        case apScanner2K:
            return Run + FAppletName + ".cpl";
        default:
            return Run + FAppletName + ".cpl,@" + IntToStr(Integer(FAppletModule)) + "," +
                   IntToStr(Integer(FAppletTab));
    }
}

// The result is the start's, and the runner's process handle is not kept.
bool TZYNAppletDialog::Execute() {
    const String Parameters = GetParameters();
    SHELLEXECUTEINFOA Info{};
    Info.cbSize = SHELLEXECUTEINFOA_SIZE;
    Info.fMask = SEE_MASK_NOCLOSEPROCESS;
    Info.hwnd = Application->GetHandle();
    Info.lpVerb = sZYNAppletVerb;
    Info.lpFile = sZYNAppletRunner;
    Info.lpParameters = Parameters.c_str();
    Info.nShow = SW_SHOWNORMAL;
    const bool Started = ShellExecuteExA(&Info);
    // With SEE_MASK_NOCLOSEPROCESS the shell hands back the started process's handle, which must
    // be closed here or it leaks. The handle stays null when no process was started.
    if (Info.hProcess) CloseHandle(Info.hProcess);
    // The base Execute runs whether or not the start succeeded.
    TZYNDialogComponent::Execute();
    return Started;
}
