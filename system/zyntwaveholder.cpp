/*
 * Plays wave sounds through sndPlaySound, chosen by index from two collections that the holder
 * owns. An internal item keeps a sound's bytes in a memory stream, which the form file saves as
 * the binary property "FileContents", and plays from memory. An external item keeps a path and
 * plays the file from disk. New internal items can be added only while the owner is in the
 * designer. Play and the holder's Play methods return false for an empty item, a missing file or
 * an index out of range. StopSounds stops whatever plays.
 */
#include "system/zyntwaveholder.h"

#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/rtl/files.h"
#include "platform/win32/sound.h"

ZYN_PROPERTIES(TZYNInternalWave, TCollectionItem) {
    using C = TZYNInternalWave;
    // The defaults match the field initialisers, true and false.
    P.Add("Asynchronous", &C::GetAsynchronous, &C::SetAsynchronous).Default(true);
    P.Add("Looped", &C::GetLooped, &C::SetLooped).Default(false);
    P.Add("Wave", &C::GetWave, &C::SetWave);
}

TZYNInternalWave::TZYNInternalWave(TCollection* Collection)
    : TCollectionItem(Collection), FData(std::make_unique<TMemoryStream>()) {}

void TZYNInternalWave::SetWave(const String& Value) {
    TCollection* C = GetCollection();
    // Outside form loading, writes are ignored, so the name changes only through LoadFromFile,
    // Clear or Assign, or through the form file.
    if (C && ZYNHasState(dynamic_cast<TComponent*>(C->GetOwner()), csLoading)) FWave = Value;
}

bool TZYNInternalWave::Play() {
    if (Empty()) return false;
    // SND_MEMORY makes the argument the sound's bytes, not a name. SND_NODEFAULT keeps the
    // system's default sound from playing when the bytes cannot be played.
    UINT Flags = SND_NODEFAULT | SND_MEMORY;
    // Looped takes effect only when playing asynchronously. For example, Asynchronous false with
    // Looped true gives just SND_NODEFAULT | SND_MEMORY, and the call returns after one playing.
    if (FAsynchronous) Flags |= FLooped ? SND_ASYNC | SND_LOOP : SND_ASYNC;
    return sndPlaySound(static_cast<const char*>(FData->GetMemory()), Flags) != FALSE;
}

void TZYNInternalWave::LoadFromFile(const String& FileName) {
    // A missing file leaves both the sound and the name as they were.
    if (!FileExists(FileName)) return;
    FData->LoadFromFile(FileName);
    // Only the name part is kept, and the item's display name shows it.
    FWave = ExtractFileName(FileName);
}

void TZYNInternalWave::SaveToFile(const String& FileName) {
    // An empty item writes no file at all.
    if (!Empty()) FData->SaveToFile(FileName);
}

void TZYNInternalWave::LoadFromStream(TStream* Stream) {
    FData->LoadFromStream(Stream);
}

void TZYNInternalWave::SaveToStream(TStream* Stream) {
    // A memory stream target gets the sound through its own LoadFromStream. Any other stream has
    // the bytes written to it through SaveToStream.
    if (auto* Memory = dynamic_cast<TMemoryStream*>(Stream))
        Memory->LoadFromStream(FData.get());
    else
        FData->SaveToStream(Stream);
}

void TZYNInternalWave::Clear() {
    FData->Clear();
    FWave.clear();
}

String TZYNInternalWave::GetDisplayName() const {
    return FWave.empty() ? String(sZYNNoWaveStored) : FWave;
}

void TZYNInternalWave::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNInternalWave*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    FWave = Other->FWave;
    // Only the name and bytes are copied; Asynchronous and Looped keep this item's values.
    FData->LoadFromStream(Other->FData.get());
}

void TZYNInternalWave::DefineProperties(TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    // The sound's bytes go into the form file under "FileContents", so an internal wave needs no
    // file at run time.
    Filer->DefineBinaryProperty(
        "FileContents", [this](TStream* S) { FData->LoadFromStream(S); },
        [this](TStream* S) { FData->SaveToStream(S); }, true);
}

ZYN_PROPERTIES(TZYNExternalWave, TCollectionItem) {
    using C = TZYNExternalWave;
    P.Add("Asynchronous", &C::GetAsynchronous, &C::SetAsynchronous).Default(true);
    P.Add("Looped", &C::GetLooped, &C::SetLooped).Default(false);
    P.Add("WavFileName", &C::GetWavFileName, &C::SetWavFileName);
}

bool TZYNExternalWave::Play() {
    // Unlike the internal wave, there is no SND_MEMORY flag, so the string passed is the file's
    // path.
    if (!FileExists(FWavFileName)) return false;
    UINT Flags = SND_NODEFAULT;
    if (FAsynchronous) Flags |= FLooped ? SND_ASYNC | SND_LOOP : SND_ASYNC;
    return sndPlaySound(FWavFileName.c_str(), Flags) != FALSE;
}

String TZYNExternalWave::GetDisplayName() const {
    return FWavFileName.empty() ? String(sZYNNoWaveSpecified) : ExtractFileName(FWavFileName);
}

void TZYNExternalWave::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TZYNExternalWave*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // All three settings are copied, so the copy plays the same file the same way.
    FWavFileName = Other->FWavFileName;
    FAsynchronous = Other->FAsynchronous;
    FLooped = Other->FLooped;
}

TZYNInternalWaves::TZYNInternalWaves(TPersistent* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNInternalWave>()) {}

TZYNInternalWave* TZYNInternalWaves::Add() {
    // Outside the designer, nothing is added and the caller gets nullptr.
    if (!ZYNHasState(dynamic_cast<TComponent*>(GetOwner()), csDesigning)) return nullptr;
    return static_cast<TZYNInternalWave*>(TCollection::Add());
}

TZYNExternalWaves::TZYNExternalWaves(TPersistent* AOwner)
    : TZYNCollection(AOwner, ItemClass<TZYNExternalWave>()) {}

ZYN_PROPERTIES(TZYNWaveHolder, TZYNSystemComponent) {
    using C = TZYNWaveHolder;
    P.Add("Internals", &C::GetInternals);
    P.Add("Externals", &C::GetExternals);
}

TZYNWaveHolder::TZYNWaveHolder(TComponent* AOwner)
    : TZYNSystemComponent(AOwner),
      FInternals(std::make_unique<TZYNInternalWaves>(this)),
      FExternals(std::make_unique<TZYNExternalWaves>(this)) {}

// Destroying runs first, and then the internal collection is freed before the external one.
TZYNWaveHolder::~TZYNWaveHolder() {
    Destroying();
    FInternals.reset();
    FExternals.reset();
}

bool TZYNWaveHolder::PlayInternal(Integer Index) {
    // A negative index or one at or past Count returns false without touching the collection.
    if (Index < 0 || Index >= FInternals->GetCount()) return false;
    return FInternals->GetZYNInternalWave(Index)->Play();
}

bool TZYNWaveHolder::PlayExternal(Integer Index) {
    if (Index < 0 || Index >= FExternals->GetCount()) return false;
    return FExternals->GetZYNExternalWave(Index)->Play();
}

void TZYNWaveHolder::StopSounds() {
    // A null sound stops any sound currently playing.
    sndPlaySound(nullptr, 0);
}
