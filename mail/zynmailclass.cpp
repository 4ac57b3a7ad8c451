/*
 * Registers the About property of every mail component, shown but never stored, and gives mail
 * collections a deletion that reports failures instead of raising them.
 */
#include "mail/zynmailclass.h"

#include "platform/classes/published.h"
#include "platform/vcl/application.h"

ZYN_PROPERTIES(TZYNMailsComponent, TComponent) {
    P.Add("About", &TZYNMailsComponent::GetAbout, &TZYNMailsComponent::SetAbout).Stored(false);
}

bool TZYNMailCollection::DeleteItem(Integer Index) {
    try {
        TCollection::Delete(Index);
        return true;
    } catch (...) {
        Application->HandleException(this);
        return false;
    }
}
