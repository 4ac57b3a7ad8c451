// TZYNWaveHolder: plays wave sounds by index, from sounds embedded in the form file and from
// wave files on disk.
#pragma once

#include <memory>

#include "platform/classes/streams.h"
#include "system/zynsystemclass.h"

class TZYNWaveHolder;

class TZYNInternalWave : public TCollectionItem {
    ZYN_PUBLISHED
public:
    explicit TZYNInternalWave(TCollection* Collection);

    bool GetAsynchronous() const { return FAsynchronous; }
    void SetAsynchronous(bool Value) { FAsynchronous = Value; }
    bool GetLooped() const { return FLooped; }
    void SetLooped(bool Value) { FLooped = Value; }
    // Takes a value only while the form file is read.
    const String& GetWave() const { return FWave; }
    void SetWave(const String& Value);

    // Plays the embedded sound; false when there is none or the device refuses it. The device
    // copies the sound, so the item may go while it plays.
    bool Play();
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    bool Empty() const { return FData->GetSize() == 0; }
    void Clear();

    String GetDisplayName() const override;
    // From another internal wave: its name and sound. Anything else is refused with the class
    // library's assignment error.
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

private:
    std::unique_ptr<TMemoryStream> FData;
    bool FAsynchronous = true;
    bool FLooped = false;
    String FWave;
};

class TZYNExternalWave : public TCollectionItem {
    ZYN_PUBLISHED
public:
    using TCollectionItem::TCollectionItem;

    bool GetAsynchronous() const { return FAsynchronous; }
    void SetAsynchronous(bool Value) { FAsynchronous = Value; }
    bool GetLooped() const { return FLooped; }
    void SetLooped(bool Value) { FLooped = Value; }
    const String& GetWavFileName() const { return FWavFileName; }
    void SetWavFileName(const String& Value) { FWavFileName = Value; }

    // Plays the file; false when it does not exist or is not a sound the device plays.
    bool Play();
    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

private:
    bool FAsynchronous = true;
    bool FLooped = false;
    String FWavFileName;
};

class TZYNInternalWaves : public TZYNCollection {
public:
    explicit TZYNInternalWaves(TPersistent* AOwner);
    // Sounds are embedded only in the designer: at run time this adds nothing and returns
    // nullptr.
    TZYNInternalWave* Add();
    TZYNInternalWave* GetZYNInternalWave(Integer Index) const {
        return static_cast<TZYNInternalWave*>(GetItem(Index));
    }
    void SetZYNInternalWave(Integer Index, TZYNInternalWave* Value) { SetItem(Index, Value); }
};

class TZYNExternalWaves : public TZYNCollection {
public:
    explicit TZYNExternalWaves(TPersistent* AOwner);
    TZYNExternalWave* Add() { return static_cast<TZYNExternalWave*>(TCollection::Add()); }
    TZYNExternalWave* GetZYNExternalWave(Integer Index) const {
        return static_cast<TZYNExternalWave*>(GetItem(Index));
    }
    void SetZYNExternalWave(Integer Index, TZYNExternalWave* Value) { SetItem(Index, Value); }
};

class TZYNWaveHolder : public TZYNSystemComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNWaveHolder(TComponent* AOwner);
    ~TZYNWaveHolder() override;

    TZYNInternalWaves* GetInternals() const { return FInternals.get(); }
    void SetInternals(TZYNInternalWaves* Value) { FInternals->Assign(Value); }
    TZYNExternalWaves* GetExternals() const { return FExternals.get(); }
    void SetExternals(TZYNExternalWaves* Value) { FExternals->Assign(Value); }

    bool PlayInternal(Integer Index);
    bool PlayExternal(Integer Index);
    // Stops the sound that plays.
    void StopSounds();

private:
    std::unique_ptr<TZYNInternalWaves> FInternals;
    std::unique_ptr<TZYNExternalWaves> FExternals;
};
