/*
 * Shows predefined message boxes kept as items of a collection that TZYNMsgBoxes owns. An item's
 * Execute copies its caption to FText, lets its own BeforePopup and then the owner's BeforePopup
 * change that text, beeps, shows the dialog centred or at a position, keeps the result and fires
 * the event matching it. TZYNMsgBoxes::Execute is the indexed entry point.
 */
#include "system/zyntmsgboxes.h"

#include "platform/classes/published.h"

namespace zyntmsgboxes {

ZYN_PROPERTIES(TZYNMessage, TCollectionItem) {
    using C = TZYNMessage;
    P.Add("Caption", &C::GetCaption, &C::SetCaption).Default(sZYNPlaceMessageHere);
    P.Add("Sound", &C::GetSound, &C::SetSound).Default(bNone);
    P.Add("MsgType", &C::GetMsgType, &C::SetMsgType).Default(mtInformation);
    P.Add("Buttons", &C::GetButtons, &C::SetButtons).Default(mbOKCancel).Type("TMsgDlgButtons");
    P.Add("HelpContext", &C::GetHelpContext, &C::SetHelpContext).Default(0);
    P.Add("XPosition", &C::GetXPosition, &C::SetXPosition).Default(-1);
    P.Add("YPosition", &C::GetYPosition, &C::SetYPosition).Default(-1);
    P.Add("BeforePopup", &C::GetBeforePopup, &C::SetBeforePopup).Type("TZYNMessageEvent");
    P.Add("OnYes", &C::GetOnYes, &C::SetOnYes);
    P.Add("OnNo", &C::GetOnNo, &C::SetOnNo);
    P.Add("OnOk", &C::GetOnOk, &C::SetOnOk);
    P.Add("OnCancel", &C::GetOnCancel, &C::SetOnCancel);
    P.Add("OnAbort", &C::GetOnAbort, &C::SetOnAbort);
    P.Add("OnIgnore", &C::GetOnIgnore, &C::SetOnIgnore);
    P.Add("OnRetry", &C::GetOnRetry, &C::SetOnRetry);
    P.Add("OnAll", &C::GetOnAll, &C::SetOnAll);
}

TZYNMessage::TZYNMessage(TCollection* Collection)
    : TCollectionItem(Collection),
      FMsgBoxes(dynamic_cast<TZYNMsgBoxes*>(Collection ? Collection->GetOwner() : nullptr)) {}

void TZYNMessage::SetXPosition(Integer Value) {
    if (Value < -1) return;
    FXPosition = Value;
    // -1 on either axis resets both: with Y at 200, SetXPosition(-1) also sets Y to -1.
    if (Value == -1) FYPosition = -1;
}

void TZYNMessage::SetYPosition(Integer Value) {
    if (Value < -1) return;
    FYPosition = Value;
    if (Value == -1) FXPosition = -1;
}

Integer TZYNMessage::Execute() {
    // Rebuilt from the caption each time, so a handler's change lasts for one showing only.
    FText = FCaption;
    if (FBeforePopup) FBeforePopup(this, FText);
    // The owner's handler runs second and sees the text as the item's handler left it.
    if (FMsgBoxes && FMsgBoxes->GetBeforePopup()) FMsgBoxes->GetBeforePopup()(this, FText);
    ZYNPlayBeep(FSound);
    // Only YPosition decides: a box with a Y of its own is placed even when X is -1.
    const Integer Result =
        FYPosition == -1
            ? MessageDlg(FText, FMsgType, FButtons, FHelpContext)
            : MessageDlgPos(FText, FMsgType, FButtons, FHelpContext, FXPosition, FYPosition);
    // Kept for GetResult; the Word cast keeps only the low 16 bits of the dialog result.
    FResult = static_cast<Word>(Result);
    FireAnswer(FResult);
    return Result;
}

void TZYNMessage::FireAnswer(Integer Result) {
    // Indexed by modal result: 1 Ok, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 All, so
    // a result of 6 fires OnYes.
    const TNotifyEvent* Events[] = {nullptr,    &FOnOk,    &FOnCancel, &FOnAbort, &FOnRetry,
                                    &FOnIgnore, &FOnYes,   &FOnNo,     &FOnAll};
    if (Result < 1 || Result > 8) return;  // No to all, Yes to all and none have no event
    if (*Events[Result]) (*Events[Result])(this);
}

String TZYNMessage::GetDisplayName() const {
    return FCaption.empty() ? String(sZYNNoMessageDefined) : FCaption;
}

void TZYNMessage::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TZYNMessage*>(Source);
    if (!From) {
        TCollectionItem::Assign(Source);
        return;
    }
    FCaption = From->FCaption;
    FSound = From->FSound;
    FMsgType = From->FMsgType;
    FButtons = From->FButtons;
    FHelpContext = From->FHelpContext;
    // Through the setters, so a -1 on either source axis leaves both at -1; FResult, FText and the
    // owner link are not copied.
    SetXPosition(From->FXPosition);
    SetYPosition(From->FYPosition);
    FBeforePopup = From->FBeforePopup;
    FOnYes = From->FOnYes;
    FOnNo = From->FOnNo;
    FOnOk = From->FOnOk;
    FOnCancel = From->FOnCancel;
    FOnAbort = From->FOnAbort;
    FOnIgnore = From->FOnIgnore;
    FOnRetry = From->FOnRetry;
    FOnAll = From->FOnAll;
}

TZYNMessages::TZYNMessages(TZYNMsgBoxes* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNMessage>()) {}

}  // namespace zyntmsgboxes

using namespace zyntmsgboxes;

ZYN_PROPERTIES(TZYNMsgBoxes, TZYNSystemComponent) {
    P.Add("Messages", &TZYNMsgBoxes::GetMessages);
    P.Add("BeforePopup", &TZYNMsgBoxes::GetBeforePopup, &TZYNMsgBoxes::SetBeforePopup)
        .Type("TZYNMessageEvent");
}

TZYNMsgBoxes::TZYNMsgBoxes(TComponent* AOwner)
    : TZYNSystemComponent(AOwner), FMessages(std::make_unique<TZYNMessages>(this)) {}

TZYNMsgBoxes::~TZYNMsgBoxes() = default;

Integer TZYNMsgBoxes::Execute(Integer Index) {
    if (Index < 0 || Index >= FMessages->GetCount()) return 0;
    return FMessages->GetZYNMessage(Index)->Execute();
}
