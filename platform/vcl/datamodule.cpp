/*
 * Publishes the data module's OnCreate and OnDestroy events and keeps the module on Screen's list
 * while it exists. OnCreate fires after loading finishes, and OnDestroy fires at the start of
 * destruction.
 */
#include "platform/vcl/datamodule.h"

#include "platform/classes/published.h"
#include "platform/vcl/application.h"

ZYN_PROPERTIES(TDataModule, TComponent) {
    P.Add("OnCreate", &TDataModule::GetOnCreate, &TDataModule::SetOnCreate);
    P.Add("OnDestroy", &TDataModule::GetOnDestroy, &TDataModule::SetOnDestroy);
}

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {
    if (Screen) Screen->AddDataModule(this);
}

TDataModule::~TDataModule() {
    Destroying();
    if (FOnDestroy) FOnDestroy(this);
    if (Screen) Screen->RemoveDataModule(this);
}

void TDataModule::Loaded() {
    TComponent::Loaded();
    if (FOnCreate) FOnCreate(this);
}
