// What the mail package does when its library is loaded: every component, collection and item
// class becomes known by name, so that a form file holding any of them loads without the
// application registering anything.
#include "mail/zyntiemails.h"
#include "mail/zyntmailaccount.h"
#include "mail/zyntmapimail.h"
#include "platform/classes/formfile.h"

namespace {

const bool Registered = (RegisterClasses<
    TZYNAccountHolder, TZYNMailAccounts, TZYNMailAccount,
    TZYNSMTPMail, TZYNPOPMail, TZYNMessages, TZYNMessage, TZYNAttachments, TZYNAttachment,
    TZYNMapiMail, TZYNMapiMessages, TZYNMapiMessage, TZYNMapiAttachments, TZYNMapiAttachment,
    TZYNQuickMail>(),
    true);

}  // namespace

bool ZynMailPackageLinked() { return true; }
