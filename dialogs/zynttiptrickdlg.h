// A tip-of-the-day window: a random tip of a list, a picture, a heading, OK and next-tip
// buttons, two buttons of the application's own and a "show at startup" check box.
//
//   TZYNTipTricks Tips(Form);
//   Tips.GetTips()->Add("Press F5 to refresh the list.");
//   Tips.GetTips()->Add("Drag a file onto the window to open it.");
//   Tips.Execute();        // false when the user switched the tips off
#pragma once

#include <memory>

#include "dialogs/zyndialogclass.h"
#include "dialogs/zyndialogconst.h"
#include "platform/classes/stringlist.h"
#include "platform/vcl/stdctrls.h"

class TTipDialog;

// Sender and the index of the tip shown.
using TZYNOnNewTip = std::function<void(TObject* Sender, Integer TipNo)>;
ZYN_EVENT_TYPE(TZYNOnNewTip);

// The settings of the "show at startup" check box.
class TZYNCheckBoxInfo : public TPersistent {
    ZYN_PUBLISHED
public:
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    // False: Execute shows nothing.
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    void Assign(TPersistent* Source) override;

private:
    bool FVisible = true;
    bool FEnabled = true;
    bool FChecked = true;
    String FCaption = sZYNShowTipsAtStartup;
};

class TZYNTipTricks : public TZYNDialogComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNTipTricks(TComponent* AOwner);
    ~TZYNTipTricks() override;

    TZYNCheckBoxInfo* GetSetupCheckbox() const { return FSetupCheckbox.get(); }
    TZYNButtonDetails* GetCustom1BitBtn() const { return FCustom1.get(); }
    TZYNButtonDetails* GetCustom2BitBtn() const { return FCustom2.get(); }
    TZYNButtonDetails* GetOkBitBtn() const { return FOk.get(); }
    TZYNButtonDetails* GetNextTipBitBtn() const { return FNext.get(); }
    TBitmap* GetTipGlyph() const { return FTipGlyph.get(); }
    void SetTipGlyph(TBitmap* Value) { FTipGlyph->Assign(Value); }
    TAlignment GetTipAlign() const { return FTipAlign; }
    void SetTipAlign(TAlignment Value) { FTipAlign = Value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TStrings* GetTips() const { return FTips.get(); }
    void SetTips(TStrings* Value) { FTips->Assign(Value); }
    const String& GetTipDlgCaption() const { return FTipDlgCaption; }
    void SetTipDlgCaption(const String& Value) { FTipDlgCaption = Value; }
    const String& GetDidYouKnow() const { return FDidYouKnow; }
    void SetDidYouKnow(const String& Value) { FDidYouKnow = Value; }
    TFont* GetFonts() const { return FFonts.get(); }
    void SetFonts(TFont* Value) { FFonts->Assign(Value); }

    TNotifyEvent GetOnCustom1() const { return FOnCustom1; }
    void SetOnCustom1(TNotifyEvent Value) { FOnCustom1 = std::move(Value); }
    TNotifyEvent GetOnCustom2() const { return FOnCustom2; }
    void SetOnCustom2(TNotifyEvent Value) { FOnCustom2 = std::move(Value); }
    TNotifyEvent GetOnOk() const { return FOnOk; }
    void SetOnOk(TNotifyEvent Value) { FOnOk = std::move(Value); }
    TNotifyEvent GetOnNext() const { return FOnNext; }
    void SetOnNext(TNotifyEvent Value) { FOnNext = std::move(Value); }
    TNotifyEvent GetOnCheckClick() const { return FOnCheckClick; }
    void SetOnCheckClick(TNotifyEvent Value) { FOnCheckClick = std::move(Value); }
    TZYNOnNewTip GetOnNewTip() const { return FOnNewTip; }
    void SetOnNewTip(TZYNOnNewTip Value) { FOnNewTip = std::move(Value); }

    // False without a window when the check box's Checked is False; else shows the window
    // modally with a random tip and returns True.
    bool Execute() override;
    // While the window is open: another tip (True); else False.
    bool NextTip();
    // While the window is open: closes it with OK (True); else False.
    bool CloseTips();
    // The index of the tip shown last (-1 before the first).
    Integer GetLastTip() const { return FLastTip; }
    // The open window, or nullptr.
    TTipDialog* GetWindow() const { return FWindow; }

private:
    friend class TTipDialog;
    void ShowTip();
    void ButtonsChanged();

    std::unique_ptr<TZYNCheckBoxInfo> FSetupCheckbox;
    std::unique_ptr<TZYNButtonDetails> FCustom1, FCustom2, FOk, FNext;
    std::unique_ptr<TBitmap> FTipGlyph;
    TAlignment FTipAlign = taCenter;
    TColor FColor = 0xFFFFFF;
    std::unique_ptr<TStringList> FTips;
    String FTipDlgCaption;
    String FDidYouKnow = sZYNDidYouKnow;
    std::unique_ptr<TFont> FFonts;
    TNotifyEvent FOnCustom1, FOnCustom2, FOnOk, FOnNext, FOnCheckClick;
    TZYNOnNewTip FOnNewTip;
    Integer FLastTip = -1;
    TTipDialog* FWindow = nullptr;
};

// The window: built for one showing and freed after it.
class TTipDialog : public TForm {
public:
    explicit TTipDialog(TZYNTipTricks* Tips);
    // Copies the four button settings onto the window's buttons.
    void UpdateButtons();
    TLabel* GetTipLabel() const { return FTip; }
    TCheckBox* GetCheckBox() const { return FCheck; }

private:
    TZYNTipTricks* FTips;
    TLabel* FTip = nullptr;
    TCheckBox* FCheck = nullptr;
    class TBitBtn* FButtons[4] = {};
};
