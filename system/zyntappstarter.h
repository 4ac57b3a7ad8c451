// TZYNAppStarter: a list of programs or documents to start through the shell, each with its
// verb, parameters, working folder and window state; the application starts one by its index
// and may wait until it ends.
#pragma once

#include <memory>

#include "platform/vcl/forms.h"
#include "system/zynsystemclass.h"

ZYN_ENUM(TZYNExeStyle, osDefault, osOpen, osPrint, osExplore, osNew, osInstall, osEdit, osFind,
         osTest, osConfigure, osPlay);

class TZYNStartableItem : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNStartableItem(TCollection* Collection) : TCollectionItem(Collection) {}

    const String& GetExeFile() const { return FExeFile; }
    void SetExeFile(const String& Value) { FExeFile = Value; }
    const String& GetParameters() const { return FParameters; }
    void SetParameters(const String& Value) { FParameters = Value; }
    TZYNExeStyle GetStyle() const { return FStyle; }
    // Stores the shell verb of the style too.
    void SetStyle(TZYNExeStyle Value);
    const String& GetDefaultPath() const { return FDefaultPath; }
    void SetDefaultPath(const String& Value) { FDefaultPath = Value; }
    bool GetWait() const { return FWait; }
    void SetWait(bool Value) { FWait = Value; }
    TWindowState GetWindowstate() const { return FWindowstate; }
    void SetWindowstate(TWindowState Value);

    // The verb the style stands for (empty: the shell's default verb).
    const String& GetVerb() const { return FVerb; }
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

    // Starts the item; true when the shell started it (a process, or a running program took
    // it). With Wait the GUI thread is blocked until a started process ends.
    bool Execute();

private:
    String FExeFile;
    String FParameters;
    TZYNExeStyle FStyle = osDefault;
    String FDefaultPath;
    bool FWait = false;
    TWindowState FWindowstate = wsNormal;
    String FVerb;
    int FShow = SW_SHOWNORMAL;
};

class TZYNAppStarter;

class TZYNStartItems : public TZYNCollection {
public:
    explicit TZYNStartItems(TZYNAppStarter* AOwner);
    TZYNStartableItem* Add() { return static_cast<TZYNStartableItem*>(TCollection::Add()); }
    TZYNStartableItem* GetItems(Integer Index) const {
        return static_cast<TZYNStartableItem*>(GetItem(Index));
    }
    void SetItems(Integer Index, TZYNStartableItem* Value) { SetItem(Index, Value); }
};

class TZYNAppStarter : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNAppStarter(TComponent* AOwner);
    ~TZYNAppStarter() override;

    TZYNStartItems* GetPrograms() const { return FPrograms.get(); }
    void SetPrograms(TZYNStartItems* Value) { FPrograms->Assign(Value); }

    // Starts the program at Index; an index outside the list raises EListError.
    bool Execute(Integer Index);

private:
    std::unique_ptr<TZYNStartItems> FPrograms;
};
