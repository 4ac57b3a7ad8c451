/*
 * Registers the published properties of the start items and the starter, and implements both. Each
 * item turns its style into a shell verb and its window state into a show command as soon as they
 * are set. Execute then only fills a ShellExecuteEx record from stored fields. The starter owns
 * the item collection and starts one item by its index.
 */
#include "system/zyntappstarter.h"

#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "platform/win32/shellapi.h"

ZYN_PROPERTIES(TZYNStartableItem, TCollectionItem) {
    using C = TZYNStartableItem;
    P.Add("ExeFile", &C::GetExeFile, &C::SetExeFile);
    P.Add("Parameters", &C::GetParameters, &C::SetParameters);
    P.Add("Style", &C::GetStyle, &C::SetStyle).Default(osDefault);
    P.Add("DefaultPath", &C::GetDefaultPath, &C::SetDefaultPath);
    P.Add("Wait", &C::GetWait, &C::SetWait).Default(false);
    P.Add("Windowstate", &C::GetWindowstate, &C::SetWindowstate).Default(wsNormal);
}

ZYN_PROPERTIES(TZYNAppStarter, TZYNSystemComponent) {
    P.Add("Programs", &TZYNAppStarter::GetPrograms);
}

void TZYNStartableItem::SetStyle(TZYNExeStyle Value) {
    // Indexed by the style's position in TZYNExeStyle, so its order must follow the enum's.
    // osDefault gives the empty verb, which Execute passes as null so the shell picks its default.
    static const char* const Verbs[] = {"",          sZYNVerbOpen, sZYNVerbPrint, sZYNVerbExplore,
                                        sZYNVerbNew, sZYNVerbInstall, sZYNVerbEdit, sZYNVerbFind,
                                        sZYNVerbTest, sZYNVerbOpen, sZYNVerbPlay};
    FStyle = Value;
    FVerb = Verbs[Value];
}

void TZYNStartableItem::SetWindowstate(TWindowState Value) {
    FWindowstate = Value;
    // Any state other than minimized or maximized falls back to a normal show command.
    FShow = Value == wsMinimized   ? SW_SHOWMINIMIZED
            : Value == wsMaximized ? SW_SHOWMAXIMIZED
                                   : SW_SHOWNORMAL;
}

String TZYNStartableItem::GetDisplayName() const {
    // With osDefault the verb is empty, so the shown name ends in a trailing space.
    return FExeFile.empty() ? String(sZYNProgramNotConfigured) : FExeFile + " " + FVerb;
}

void TZYNStartableItem::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TZYNStartableItem*>(Source)) {
        FExeFile = S->FExeFile;
        FParameters = S->FParameters;
        // Goes through the setters so the derived verb and show command are rebuilt from the
        // copied style and state.
        SetStyle(S->FStyle);
        FDefaultPath = S->FDefaultPath;
        FWait = S->FWait;
        SetWindowstate(S->FWindowstate);
        return;
    }
    TCollectionItem::Assign(Source);
}

// The result says whether the shell started anything, and the process handle is closed once
// it is no longer needed.
bool TZYNStartableItem::Execute() {
    SHELLEXECUTEINFOA Info{};
    Info.cbSize = SHELLEXECUTEINFOA_SIZE;
    Info.fMask = SEE_MASK_NOCLOSEPROCESS;
    Info.hwnd = Application->GetHandle();
    Info.lpVerb = FVerb.empty() ? nullptr : FVerb.c_str();
    Info.lpFile = FExeFile.c_str();
    Info.lpParameters = FParameters.c_str();
    Info.lpDirectory = FDefaultPath.c_str();
    Info.nShow = FShow;
    const bool Started = ShellExecuteExA(&Info);
    // No handle comes back when the shell fails or hands the file to a program already running, so
    // then there is neither a wait nor a close.
    if (Info.hProcess) {
        if (FWait) WaitForSingleObject(Info.hProcess, INFINITE);
        CloseHandle(Info.hProcess);
    }
    return Started;
}

TZYNStartItems::TZYNStartItems(TZYNAppStarter* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNStartableItem>()) {}

TZYNAppStarter::TZYNAppStarter(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FPrograms(std::make_unique<TZYNStartItems>(this)) {}

TZYNAppStarter::~TZYNAppStarter() = default;

bool TZYNAppStarter::Execute(Integer Index) { return FPrograms->GetItems(Index)->Execute(); }
