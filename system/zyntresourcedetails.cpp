/*
 * Reads the machine's memory status and stores each figure in kilobytes, with the memory load kept
 * as a percentage. The figures are refreshed in the constructor, in Loaded and in each call to
 * UpdateResources. Each refresh ends by firing OnUpdate. The registered setters only exist to
 * publish the values.
 */
#include "system/zyntresourcedetails.h"

#include "platform/classes/published.h"
#include "platform/win32/machine.h"

// OnUpdate is the only registration stored; the figures change with the machine.
ZYN_PROPERTIES(TZYNResourceDetails, TZYNSystemComponent) {
    using C = TZYNResourceDetails;
    P.Add("MemoryLoad", &C::GetMemoryLoad, &C::SetMemoryLoad).Stored(false);
    P.Add("TotalPhysical", &C::GetTotalPhysical, &C::SetTotalPhysical).Stored(false);
    P.Add("AvailPhysical", &C::GetAvailPhysical, &C::SetAvailPhysical).Stored(false);
    P.Add("AvailPageFile", &C::GetAvailPageFile, &C::SetAvailPageFile).Stored(false);
    P.Add("TotalPageFile", &C::GetTotalPageFile, &C::SetTotalPageFile).Stored(false);
    P.Add("TotalVirtual", &C::GetTotalVirtual, &C::SetTotalVirtual).Stored(false);
    P.Add("AvailVirtual", &C::GetAvailVirtual, &C::SetAvailVirtual).Stored(false);
    P.Add("OnUpdate", &C::GetOnUpdate, &C::SetOnUpdate);
}

TZYNResourceDetails::TZYNResourceDetails(TComponent* AOwner) : TZYNSystemComponent(AOwner) {
    // OnUpdate is still empty here, so this first refresh fills the figures without firing it.
    UpdateResources();
}

TZYNResourceDetails::~TZYNResourceDetails() {
    Destroying();
}

void TZYNResourceDetails::Loaded() {
    TZYNSystemComponent::Loaded();
    // Refreshed again after loading, when a streamed OnUpdate can fire.
    UpdateResources();
}

namespace {

Cardinal Kilobytes(uint64_t Bytes) {
    // The shift truncates: 1536 bytes give 1 KB. 8589934592 bytes give 8388608 KB. Anything from 4
    // TB up is capped at 0xFFFFFFFF.
    const uint64_t K = Bytes >> 10;
    return K > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<Cardinal>(K);
}

}  // namespace

void TZYNResourceDetails::UpdateResources() {
    // The 64-bit record: the 32-bit one saturates at 4 GB, which a kilobyte count need not.
    MEMORYSTATUSEX M{};
    // dwLength must be set before the call. If the call fails, the record stays zeroed and every
    // figure reads 0.
    M.dwLength = MEMORYSTATUSEX_SIZE;
    GlobalMemoryStatusEx(&M);
    FMemoryLoad = M.dwMemoryLoad;
    FTotalPhysical = Kilobytes(M.ullTotalPhys);
    FAvailPhysical = Kilobytes(M.ullAvailPhys);
    FTotalPageFile = Kilobytes(M.ullTotalPageFile);
    FAvailPageFile = Kilobytes(M.ullAvailPageFile);
    FTotalVirtual = Kilobytes(M.ullTotalVirtual);
    FAvailVirtual = Kilobytes(M.ullAvailVirtual);
    // Fired only after all seven fields are updated, so a handler sees one consistent snapshot.
    if (FOnUpdate) FOnUpdate(this);
}
