// TZYNQueryAccess: asks for an access code with the input query box and reports whether it
// matches.
#pragma once

#include "dialogs/zyndialogclass.h"
#include "dialogs/zyndialogconst.h"

class TZYNQueryAccess : public TZYNDialogComponent {
    ZYN_PUBLISHED
public:
    using TZYNDialogComponent::TZYNDialogComponent;

    const String& GetAccessCode() const { return FAccessCode; }
    void SetAccessCode(const String& Value) { FAccessCode = Value; }
    TNotifyEvent GetOnWrongCode() const { return FOnWrongCode; }
    void SetOnWrongCode(TNotifyEvent Value) { FOnWrongCode = std::move(Value); }
    TNotifyEvent GetOnRightCode() const { return FOnRightCode; }
    void SetOnRightCode(TNotifyEvent Value) { FOnRightCode = std::move(Value); }
    const String& GetQuery() const { return FQuery; }
    void SetQuery(const String& Value) { FQuery = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }

    // Compares the text entered with AccessCode without regard to case; a cancelled query
    // compares an empty text.
    bool Execute() override;

private:
    String FAccessCode;
    TNotifyEvent FOnWrongCode;
    TNotifyEvent FOnRightCode;
    String FQuery = sZYNAccessQuery;
    String FCaption = sZYNAccessCaption;
};
