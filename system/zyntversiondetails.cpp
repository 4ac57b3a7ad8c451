/*
 * Reads the eight standard texts of a file's version record into fields, falling back to the
 * program's own file (ParamStr(0)) when the named file does not exist. The constructor reads the
 * program's file, and Loaded reads again with the AboutFile the form file gave. Setting AboutFile
 * re-reads at once. GetValue opens a fresh record for any other key. OnUpdate fires after a record
 * is found, and on each GetValue that finds its key.
 */
#include "system/zyntversiondetails.h"

#include "platform/classes/published.h"
#include "platform/rtl/cmdline.h"
#include "platform/rtl/files.h"
#include "system/zynversionlookup.h"

ZYN_PROPERTIES(TZYNVersionDetails, TZYNSystemComponent) {
    using C = TZYNVersionDetails;
    P.Add("AboutFile", &C::GetAboutFile, &C::SetAboutFile);
    // The texts come from the file each time it is read, and their setters discard input, so none
    // is written to the form file.
    P.Add("CompanyName", &C::GetCompanyName, &C::SetCompanyName).Stored(false);
    P.Add("FileDescription", &C::GetFileDescription, &C::SetFileDescription).Stored(false);
    P.Add("FileVersion", &C::GetFileVersion, &C::SetFileVersion).Stored(false);
    P.Add("InternalName", &C::GetInternalName, &C::SetInternalName).Stored(false);
    P.Add("LegalCopyright", &C::GetLegalCopyright, &C::SetLegalCopyright).Stored(false);
    P.Add("OriginalFilename", &C::GetOriginalFilename, &C::SetOriginalFilename).Stored(false);
    P.Add("ProductName", &C::GetProductName, &C::SetProductName).Stored(false);
    P.Add("ProductVersion", &C::GetProductVersion, &C::SetProductVersion).Stored(false);
    P.Add("OnUpdate", &C::GetOnUpdate, &C::SetOnUpdate);
}

TZYNVersionDetails::TZYNVersionDetails(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
    SetVersionDetails(ParamStr(0));
}

TZYNVersionDetails::~TZYNVersionDetails() {
    Destroying();
}

void TZYNVersionDetails::Loaded() {
    TZYNSystemComponent::Loaded();
    // The read runs again after loading has finished, so the fields match the AboutFile value that
    // loading left.
    SetVersionDetails(FAboutFile);
}

String TZYNVersionDetails::GetValue(const String& Key) {
    // The record is read again on every call and nothing is cached. A key the record lacks returns
    // the no-information text without firing OnUpdate.
    const auto Value = TZYNVersionRecord(FAboutFile).Text(Key);
    if (!Value) return sZYNNoVersionInfo;
    if (FOnUpdate) FOnUpdate(this);
    return *Value;
}

void TZYNVersionDetails::SetVersionDetails(const String& Name) {
    // For example, a path that does not exist makes AboutFile the program's own path, and the
    // texts come from there.
    FAboutFile = FileExists(Name) ? Name : ParamStr(0);
    const struct {
        const char* Key;
        String* Field;
    } Texts[] = {{"CompanyName", &FCompanyName},       {"FileDescription", &FFileDescription},
                 {"FileVersion", &FFileVersion},       {"InternalName", &FInternalName},
                 {"LegalCopyRight", &FLegalCopyright}, {"OriginalFileName", &FOriginalFilename},
                 {"ProductName", &FProductName},       {"ProductVersion", &FProductVersion}};
    const TZYNVersionRecord Record(FAboutFile);
    // Each key missing from the record, and every key when the file has no record, gets the
    // no-information text.
    for (const auto& T : Texts) *T.Field = Record.Text(T.Key).value_or(sZYNNoVersionInfo);
    // OnUpdate fires only after all eight fields are filled, and only when the file had a record.
    if (Record.Found() && FOnUpdate) FOnUpdate(this);
}
