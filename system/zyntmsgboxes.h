// A numbered list of predefined message boxes, shown by index, each answer firing its own event.
//
//   TZYNMsgBoxes Boxes(Form);
//   zyntmsgboxes::TZYNMessage* Save = Boxes.GetMessages()->Add();
//   Save->SetCaption("Save the changes?");
//   Save->SetMsgType(mtConfirmation);
//   Save->SetButtons(mbYesNoCancel);
//   Save->SetOnYes([&](TObject*) { Document.Save(); });
//   Boxes.Execute(0);
//
// The collection and its items live in the namespace zyntmsgboxes: the mail package has
// classes of the same names (its messages), and both may be used in one program.
#pragma once

#include <memory>

#include "platform/classes/events.h"
#include "platform/vcl/dialogs.h"
#include "system/zynsystemclass.h"

class TZYNMsgBoxes;

namespace zyntmsgboxes {

// Sender and the text about to be shown, which the handler may change.
using TZYNMessageEvent = std::function<void(TObject* Sender, String& Message)>;

// One predefined message box.
class TZYNMessage : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNMessage(TCollection* Collection);

    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    TZYNBeeptype GetSound() const { return FSound; }
    void SetSound(TZYNBeeptype Value) { FSound = Value; }
    TMsgDlgType GetMsgType() const { return FMsgType; }
    void SetMsgType(TMsgDlgType Value) { FMsgType = Value; }
    TMsgDlgButtons GetButtons() const { return FButtons; }
    void SetButtons(TMsgDlgButtons Value) { FButtons = Value; }
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    Integer GetXPosition() const { return FXPosition; }
    // Below -1 is ignored; -1 centres the box in both directions.
    void SetXPosition(Integer Value);
    Integer GetYPosition() const { return FYPosition; }
    void SetYPosition(Integer Value);

    TZYNMessageEvent GetBeforePopup() const { return FBeforePopup; }
    void SetBeforePopup(TZYNMessageEvent Value) { FBeforePopup = std::move(Value); }
    TNotifyEvent GetOnYes() const { return FOnYes; }
    void SetOnYes(TNotifyEvent Value) { FOnYes = std::move(Value); }
    TNotifyEvent GetOnNo() const { return FOnNo; }
    void SetOnNo(TNotifyEvent Value) { FOnNo = std::move(Value); }
    TNotifyEvent GetOnOk() const { return FOnOk; }
    void SetOnOk(TNotifyEvent Value) { FOnOk = std::move(Value); }
    TNotifyEvent GetOnCancel() const { return FOnCancel; }
    void SetOnCancel(TNotifyEvent Value) { FOnCancel = std::move(Value); }
    TNotifyEvent GetOnAbort() const { return FOnAbort; }
    void SetOnAbort(TNotifyEvent Value) { FOnAbort = std::move(Value); }
    TNotifyEvent GetOnIgnore() const { return FOnIgnore; }
    void SetOnIgnore(TNotifyEvent Value) { FOnIgnore = std::move(Value); }
    TNotifyEvent GetOnRetry() const { return FOnRetry; }
    void SetOnRetry(TNotifyEvent Value) { FOnRetry = std::move(Value); }
    TNotifyEvent GetOnAll() const { return FOnAll; }
    void SetOnAll(TNotifyEvent Value) { FOnAll = std::move(Value); }

    // Shows the box (after both BeforePopup handlers and the beep), fires the answer's event
    // and returns the modal result.
    Integer Execute();
    // The result of the last showing.
    Word GetResult() const { return FResult; }
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

private:
    void FireAnswer(Integer Result);

    TZYNMsgBoxes* FMsgBoxes;
    String FCaption = sZYNPlaceMessageHere;
    String FText;
    TZYNBeeptype FSound = bNone;
    TMsgDlgType FMsgType = mtInformation;
    TMsgDlgButtons FButtons = mbOKCancel;
    Integer FHelpContext = 0;
    Integer FXPosition = -1;
    Integer FYPosition = -1;
    Word FResult = 0;
    TZYNMessageEvent FBeforePopup;
    TNotifyEvent FOnYes, FOnNo, FOnOk, FOnCancel, FOnAbort, FOnIgnore, FOnRetry, FOnAll;
};

class TZYNMessages : public TZYNCollection {
public:
    explicit TZYNMessages(TZYNMsgBoxes* AOwner);
    TZYNMessage* Add() { return static_cast<TZYNMessage*>(TCollection::Add()); }
    TZYNMessage* GetZYNMessage(Integer Index) const {
        return static_cast<TZYNMessage*>(GetItem(Index));
    }
    void SetZYNMessage(Integer Index, TZYNMessage* Value) { SetItem(Index, Value); }
};

}  // namespace zyntmsgboxes


class TZYNMsgBoxes : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNMsgBoxes(TComponent* AOwner);
    ~TZYNMsgBoxes() override;

    zyntmsgboxes::TZYNMessages* GetMessages() const { return FMessages.get(); }
    void SetMessages(zyntmsgboxes::TZYNMessages* Value) { FMessages->Assign(Value); }
    zyntmsgboxes::TZYNMessageEvent GetBeforePopup() const { return FBeforePopup; }
    void SetBeforePopup(zyntmsgboxes::TZYNMessageEvent Value) { FBeforePopup = std::move(Value); }

    // Shows the box at Index and returns its modal result; 0 (and nothing shown) for an index
    // outside the list.
    Integer Execute(Integer Index);

private:
    std::unique_ptr<zyntmsgboxes::TZYNMessages> FMessages;
    zyntmsgboxes::TZYNMessageEvent FBeforePopup;
};
