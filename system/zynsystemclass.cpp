/*
 * Helpers shared by the system components: the About property, a beep picked from an enum, checks
 * that raise EZYNDuplicateError when a component type is placed twice, a collection delete that
 * reports a failure instead of passing it on, and switching the shutdown privilege of the process
 * token.
 */
#include "system/zynsystemclass.h"

#include "platform/classes/published.h"
#include "platform/vcl/application.h"
#include "platform/win32/security.h"
#include "platform/win32/sound.h"

ZYN_PROPERTIES(TZYNSystemComponent, TComponent) {
    P.Add("About", &TZYNSystemComponent::GetAbout, &TZYNSystemComponent::SetAbout).Stored(false);
}

void ZYNPlayBeep(TZYNBeeptype Beep) {
    // Each enum value picks the MessageBeep type at its position; bNone returns without a sound.
    static constexpr UINT Sounds[] = {0, MB_OK, MB_ICONASTERISK, MB_ICONEXCLAMATION,
                                      MB_ICONQUESTION, MB_ICONHAND};
    if (Beep != bNone) MessageBeep(Sounds[Beep]);
}

void ZYNCheckOnePerForm(const TComponent* Self) {
    TComponent* Owner = Self->GetOwner();
    if (!Owner) return;
    for (Integer I = 0; I < Owner->GetComponentCount(); ++I) {
        TComponent* Other = Owner->GetComponent(I);
        // Dynamic types are compared, so a subclass of the component does not count as a duplicate
        // of it; only the owner's other components are checked.
        if (Other != Self && typeid(*Other) == typeid(*Self))
            throw EZYNDuplicateError(Format(sZYNOnePerForm, {Self->ClassName()}));
    }
}

void ZYNCheckOnePerApplication(const TComponent* Self, Integer ExistingCount) {
    if (ExistingCount > 0)
        throw EZYNDuplicateError(Format(sZYNOnePerProject, {Self->ClassName()}));
}

bool TZYNCollection::Delete(Integer Index) {
    // A failing delete goes to the application's exception handler when there is one, and the
    // method returns false instead of throwing.
    try {
        TCollection::Delete(Index);
        return true;
    } catch (...) {
        if (Application) Application->HandleException(this);
        return false;
    }
}

void ZYNSetShutdownPrivilege(bool Enable) {
    HANDLE Token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &Token)) return;
    TOKEN_PRIVILEGES P{};
    P.PrivilegeCount = 1;
    // An Attributes value of 0 disables the privilege. A failure to open the token, look up the
    // LUID or adjust it is ignored, and an opened token is always closed.
    P.Privileges[0].Attributes = Enable ? SE_PRIVILEGE_ENABLED : 0;
    if (LookupPrivilegeValue(nullptr, SE_SHUTDOWN_NAME, &P.Privileges[0].Luid))
        AdjustTokenPrivileges(Token, FALSE, &P, 0, nullptr, nullptr);
    CloseHandle(Token);
}
