// The window table and the helpers the window files of the OS model share (windows.cpp,
// windowclasses.cpp, windowprops.cpp, windowpos.cpp, activation.cpp, mdi.cpp). Not part of
// the API; every function here expects the user lock held unless it says otherwise.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "platform/win32/user_internal.h"

namespace WinDetail {

using UserDetail::TClass;
using UserDetail::TWnd;

// A handle is the slot index + 1 in the low 20 bits, the slot's generation in the 16 above
// and the process id of its process from bit 36 on, so that handles are unique in the session.
inline constexpr uintptr_t IndexBits = 20;
inline constexpr uintptr_t GenerationBits = 16;
inline constexpr uintptr_t IndexMask = (uintptr_t(1) << IndexBits) - 1;

struct TTable {
    std::vector<std::unique_ptr<TWnd>> Slots;
    std::vector<uint32_t> Generations;
    std::vector<uint32_t> Free;
    std::map<String, std::shared_ptr<TClass>> Classes;  // upper-cased name
    int Count = 0;
    TWnd* Desktop = nullptr;
};
TTable& Table();
HWND MakeHandle(uint32_t Index, uint32_t Generation);

// System metrics: the values set through the control surface, else the defaults.
extern std::atomic<int> Metrics[SM_CMETRICS];
extern std::atomic<bool> MetricSet[SM_CMETRICS];
int DefaultMetric(int Index);
int Metric(int Index);

// Rectangles
int Width(const RECT& R);
int Height(const RECT& R);
bool IsEmpty(const RECT& R);
bool Contains(const RECT& R, POINT P);
RECT Offset(RECT R, int Dx, int Dy);
RECT Intersect(const RECT& A, const RECT& B);
RECT Union(const RECT& A, const RECT& B);
RECT ClientFromWindow(const RECT& R, DWORD Style, DWORD ExStyle);

// The window tree
std::vector<HWND>& SiblingsLocked(TWnd& W);
bool IsTopLevel(const TWnd& W);
bool IsMessageOnly(const TWnd& W);
bool OwnedByLocked(const TWnd& W, HWND Owner);
bool IsDescendantLocked(HWND Parent, HWND Child);
bool InSubtreeLocked(HWND Root, HWND Handle);
void PlaceLocked(std::vector<HWND>& List, TWnd& W, HWND After);
void LiftOwnedLocked(TWnd& W);
void ZOrderLocked(TWnd& W, HWND After, bool OwnerZOrder);
RECT ParentClientScreenLocked(const TWnd& W);
void InvalidateUncoveredLocked(const TWnd& W, const RECT& OldScreen);
HWND NextToActivateLocked(HWND Leaving);

// Procedures and classes
WNDPROC WndProcOfLocked(TWndProcFunction Function);
// Whether a procedure object exists (a stale WNDPROC is refused rather than called).
bool IsLiveProcLocked(WNDPROC Proc);
String ClassKey(const char* Name);
std::shared_ptr<TClass> FindClassLocked(const char* Name);
void RegisterSystemClassesLocked();
LRESULT MDIClientProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace WinDetail
