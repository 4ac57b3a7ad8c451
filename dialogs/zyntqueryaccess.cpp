/*
 * Shows the input query box with the configured caption and prompt, then fires OnRightCode or
 * OnWrongCode depending on the text entered.
 */
#include "dialogs/zyntqueryaccess.h"

#include "platform/classes/published.h"
#include "platform/rtl/strings.h"
#include "platform/vcl/dialogs.h"

ZYN_PROPERTIES(TZYNQueryAccess, TZYNDialogComponent) {
    using C = TZYNQueryAccess;
    P.Add("AccessCode", &C::GetAccessCode, &C::SetAccessCode);
    P.Add("OnWrongCode", &C::GetOnWrongCode, &C::SetOnWrongCode);
    P.Add("OnRightCode", &C::GetOnRightCode, &C::SetOnRightCode);
    P.Add("Query", &C::GetQuery, &C::SetQuery).Default(sZYNAccessQuery);
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Default(sZYNAccessCaption);
}

bool TZYNQueryAccess::Execute() {
    TZYNDialogComponent::Execute();
    String Text;
    InputQuery(FCaption, FQuery, Text);
    // Case is folded on both sides, so "abc" entered matches an AccessCode of "ABC".
    if (UpperCase(Text) == UpperCase(FAccessCode)) {
        if (FOnRightCode) FOnRightCode(this);
        return true;
    }
    if (FOnWrongCode) FOnWrongCode(this);
    return false;
}
