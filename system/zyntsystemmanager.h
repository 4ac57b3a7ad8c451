// TZYNSystemManager: the lock keys, the screen saver, logging off and shutting down, the
// wallpaper, user-interface settings of the system, hiding the taskbar and the desktop icons,
// minimising the other applications' windows and emptying the recycle bin. Its properties are
// live views of the system's settings: reading asks the system, writing changes it, and nothing
// is stored in the form file.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/persistent.h"
#include "platform/classes/events.h"
#include "system/zynsystemclass.h"

ZYN_ENUM(TZYNExitType, xLogoff, xReboot, xShutDown, xPowerOff, xForce);
using TZYNOnErrorShutdown = std::function<void(TObject* Sender, Integer error)>;

class TZYNSystemManager;

// The lock keys of the session's keyboard: on means switched on, not held down.
class TZYNSysKeys : public TPersistent {
    ZYN_PUBLISHED
public:
    bool GetCapsLock() const;
    void SetCapsLock(bool Value);
    bool GetNumLock() const;
    void SetNumLock(bool Value);
    bool GetScrollLock() const;
    void SetScrollLock(bool Value);
};

class TZYNScreenSave : public TPersistent {
    ZYN_PUBLISHED
public:
    Integer GetSeconds() const;
    void SetSeconds(Integer Value);
    bool GetInstalled() const;
    void SetInstalled(bool Value);
};

class TZYNShutdown : public TPersistent {
    ZYN_PUBLISHED
public:
    bool GetConfirm() const { return FConfirm; }
    void SetConfirm(bool Value) { FConfirm = Value; }
    const String& GetConfirmation() const { return FConfirmation; }
    void SetConfirmation(const String& Value) { FConfirmation = Value; }
    TZYNExitType GetExittype() const { return FExittype; }
    void SetExittype(TZYNExitType Value) { FExittype = Value; }
    void Assign(TPersistent* Source) override;
    // Asks (when Confirm), then asks the system to end the session: 0 when it accepted (the
    // application then ends), the system's error code otherwise; 0 too when the user said no.
    Integer Execute();

private:
    bool FConfirm = true;
    String FConfirmation = sZYNRebootConfirm;
    TZYNExitType FExittype = xReboot;
};

class TZYNWinWallPaper : public TPersistent {
    ZYN_PUBLISHED
public:
    const String& GetBmpFilename() const { return FBmpFilename; }
    void SetBmpFilename(const String& Value) { FBmpFilename = Value; }
    bool GetTiled() const { return FTiled; }
    void SetTiled(bool Value) { FTiled = Value; }
    void Assign(TPersistent* Source) override;
    // True when the system took the picture.
    bool Execute();

private:
    String FBmpFilename;
    bool FTiled = true;
};

class TZYNSystemOptions : public TPersistent {
    ZYN_PUBLISHED
public:
    explicit TZYNSystemOptions(TZYNSystemManager* AManager) : FManager(AManager) {}
    bool GetpAnimation() const;
    void SetpAnimation(bool Value);
    bool GetpDragFullWindows() const;
    void SetpDragFullWindows(bool Value);
    bool GetpFontSmoothing() const;
    void SetpFontSmoothing(bool Value);
    bool GetpSnapToDefaultBtn() const;
    void SetpSnapToDefaultBtn(bool Value);
    bool GetpWarningbeep() const;
    void SetpWarningbeep(bool Value);
    // What the component last wrote, not the state of those windows.
    bool GetpTaskBar() const { return FTaskBar; }
    void SetpTaskBar(bool Value);
    bool GetpIcons() const { return FIcons; }
    void SetpIcons(bool Value);
    bool GetpOfficeBar() const { return FOfficeBar; }
    void SetpOfficeBar(bool Value);
    bool GetpDoMinimizeAll() const { return false; }
    void SetpDoMinimizeAll(bool Value);

private:
    TZYNSystemManager* FManager;
    bool FTaskBar = true;
    bool FIcons = true;
    bool FOfficeBar = true;
};

class TZYNSystemManager : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNSystemManager(TComponent* AOwner);
    ~TZYNSystemManager() override;

    TZYNSystemOptions* GetProperties() const { return FProperties.get(); }
    void SetProperties(TZYNSystemOptions*) {}
    TZYNSysKeys* GetSystemKeys() const { return FSystemKeys.get(); }
    void SetSystemKeys(TZYNSysKeys*) {}
    TZYNScreenSave* GetScreenSaver() const { return FScreenSaver.get(); }
    void SetScreenSaver(TZYNScreenSave*) {}
    TZYNShutdown* GetShutdown() const { return FShutdown.get(); }
    void SetShutdown(TZYNShutdown* Value) { FShutdown->Assign(Value); }
    TZYNWinWallPaper* GetWallPaper() const { return FWallPaper.get(); }
    void SetWallPaper(TZYNWinWallPaper* Value) { FWallPaper->Assign(Value); }
    TNotifyEvent GetOnCallShutdown() const { return FOnCallShutdown; }
    void SetOnCallShutdown(TNotifyEvent Value) { FOnCallShutdown = std::move(Value); }
    TZYNOnErrorShutdown GetOnErrorShutdown() const { return FOnErrorShutdown; }
    void SetOnErrorShutdown(TZYNOnErrorShutdown Value) { FOnErrorShutdown = std::move(Value); }

    // Empties the recycle bins of all drives; true when the shell reported success.
    bool EmptyBin(bool Confirm, bool Progress, bool Sound);
    Integer CallShutdown();
    bool CallScreenSaver();
    bool SetWallPaper();
    bool DoHideWindow(const String& ClassName, bool Show);

private:
    std::unique_ptr<TZYNSystemOptions> FProperties;
    std::unique_ptr<TZYNSysKeys> FSystemKeys;
    std::unique_ptr<TZYNScreenSave> FScreenSaver;
    std::unique_ptr<TZYNShutdown> FShutdown;
    std::unique_ptr<TZYNWinWallPaper> FWallPaper;
    TNotifyEvent FOnCallShutdown;
    TZYNOnErrorShutdown FOnErrorShutdown;
};

// Enables the shutdown privilege, asks the system to end the session with the EWX_ flags and
// disables the privilege again: 0 when the system accepted, its error code otherwise.
Integer ZYNExitWindows(Integer Flags);
// Records the wallpaper in the user's desktop settings and has the system show it; false (after
// telling the user) when the system refuses it, in which case the stored name is not changed.
bool ZYNSetWallPaper(const String& FileName, bool Tile);
// Minimises the visible top-level windows of the other applications; true when they could be
// listed.
bool MinimizeAllWindows();
