// The dialog package's bases: every dialog component is a TZYNDialogComponent; a button of a
// dialog's form can be set up through a TZYNButtonDetails property.
//
//   class TMyDialog : public TZYNDialogComponent {
//   public:
//       bool Execute() override {
//           TZYNDialogComponent::Execute();   // the beep of Sound
//           ...                               // show the dialog
//       }
//   };
#pragma once

#include <memory>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/classes/typinfo.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"

// A program that includes a component header of this package links its library even when it
// meets the components only in form files (see zynsystemclass.h for the same in the system
// package).
bool ZynDialogPackageLinked();
namespace zyn_package {
inline const bool DialogLinked = ZynDialogPackageLinked();
}

using TZYNAboutDlgsStr = String;
using TZYNExecDlgStr = String;

// The dialog package's own copy of the beep types. It lives in a namespace of its own because
// the system package has an enumeration of the same name and values, and a program may use
// both packages.
namespace zyndlg {
enum TZYNBeeptype { bNone, bDefault, bAsterix, bExclamation, bQuestion, bCriticalStop };
}  // namespace zyndlg
ZYN_ENUM_NAMES(zyndlg::TZYNBeeptype, bNone, bDefault, bAsterix, bExclamation, bQuestion,
               bCriticalStop);

// The base of every dialog component.
class TZYNDialogComponent : public TComponent {
    ZYN_PUBLISHED
public:
    using TComponent::TComponent;

    const TZYNAboutDlgsStr& GetAbout() const { return FAbout; }
    void SetAbout(const TZYNAboutDlgsStr&) {}  // read-only text for the designer
    zyndlg::TZYNBeeptype GetSound() const { return FSound; }
    void SetSound(zyndlg::TZYNBeeptype Value) { FSound = Value; }

    // Plays Sound through MessageBeep and returns false; descendants call it first and then show
    // their dialog.
    virtual bool Execute();

private:
    TZYNAboutDlgsStr FAbout;
    zyndlg::TZYNBeeptype FSound = zyndlg::bNone;
};

// The base of the dialogs that build a form of their own: the form's caption, size, place,
// help topic and border, copied onto the form before it shows.
class TZYNAdvDialogComponent : public TZYNDialogComponent {
    ZYN_PUBLISHED
public:
    using TZYNDialogComponent::TZYNDialogComponent;

    const String& GetFormCaption() const { return FFormCaption; }
    void SetFormCaption(const String& Value) { FFormCaption = Value; }
    Integer GetFormWidth() const { return FFormWidth; }
    void SetFormWidth(Integer Value) { FFormWidth = Value; }
    Integer GetFormHeight() const { return FFormHeight; }
    void SetFormHeight(Integer Value) { FFormHeight = Value; }
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    Integer GetFormTop() const { return FFormTop; }
    void SetFormTop(Integer Value) { FFormTop = Value; }
    Integer GetFormLeft() const { return FFormLeft; }
    void SetFormLeft(Integer Value) { FFormLeft = Value; }
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    const String& GetHelpfile() const { return FHelpfile; }
    void SetHelpfile(const String& Value) { FHelpfile = Value; }
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }

    // Copies caption, width, height, position, top, left, help topic and border onto Form.
    void SetFormProperties(TForm* Form) const;

private:
    String FFormCaption;
    Integer FFormWidth = 500;
    Integer FFormHeight = 350;
    TPosition FPosition = poScreenCenter;
    Integer FFormTop = 0;
    Integer FFormLeft = 0;
    Integer FHelpContext = 0;
    String FHelpfile;
    TFormBorderStyle FBorderStyle = bsDialog;
};

// The settings of one button of a dialog's form, linked to that button (a TBitBtn or a
// TSpeedButton; any other object is left alone): every setter passes the value on, repaints the
// button and then tells the dialog through OnChange.
class TZYNButtonDetails : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNButtonDetails(TObject* LinkedButton = nullptr);
    ~TZYNButtonDetails() override;

    TBitmap* GetGlyph() const { return FGlyph.get(); }
    // Copies the picture; a speed button takes as many glyphs as the picture is high squares wide.
    void SetGlyph(TBitmap* Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetConfirmOnPress() const { return FConfirmOnPress; }
    void SetConfirmOnPress(bool Value);
    const String& GetConfirmMessage() const { return FConfirmMessage; }
    void SetConfirmMessage(const String& Value);
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value);
    bool GetShowHint() const { return FShowHint; }
    // Passed on to a bit button only.
    void SetShowHint(bool Value);

    TObject* GetLinkedButton() const { return FButton; }
    // Points the details at another button (a dialog's form is made anew for each showing).
    void SetLinkedButton(TObject* Value) { FButton = Value; }
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    // Copies every setting onto the linked button.
    void ApplyTo(TObject* Button);
    void Assign(TPersistent* Source) override;

private:
    void Changed();

    TObject* FButton;
    TNotifyEvent FOnChange;
    std::unique_ptr<TBitmap> FGlyph;
    bool FVisible = true;
    bool FEnabled = true;
    bool FConfirmOnPress = false;
    String FConfirmMessage;
    String FCaption;
    String FHint;
    bool FShowHint = false;
};
