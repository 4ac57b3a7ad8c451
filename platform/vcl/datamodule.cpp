#include "platform/vcl/datamodule.h"

#include "platform/vcl/application.h"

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
