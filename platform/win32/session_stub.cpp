// First version of the desktop session: the calls exist and fail until the session lands.
#include "platform/win32/display.h"
#include "platform/win32/session.h"
#include "platform/win32/shellapi.h"

namespace {
// Sets ERROR_INVALID_FUNCTION as the last error and returns FALSE, so callers that check
// GetLastError see the call as unsupported.
BOOL NotYet() {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
}  // namespace

LRESULT SendMessageTimeout(HWND, UINT, WPARAM, LPARAM, UINT, UINT, DWORD_PTR*) {
    // The FALSE from NotYet arrives as an LRESULT of 0.
    return NotYet();
}
BOOL RegisterHotKey(HWND, int, UINT, UINT) {
    return NotYet();
}
BOOL UnregisterHotKey(HWND, int) {
    return NotYet();
}
// Returns FALSE without setting the last error, unlike the calls that go through NotYet.
BOOL FlashWindow(HWND, BOOL) {
    return FALSE;
}
BOOL FlashWindowEx(const FLASHWINFO*) {
    return FALSE;
}
BOOL ExitWindowsEx(UINT, DWORD) {
    return NotYet();
}
BOOL Shell_NotifyIcon(DWORD, NOTIFYICONDATA*) {
    return NotYet();
}
BOOL EnumDisplaySettings(const char*, DWORD, DEVMODE*) {
    return NotYet();
}
LONG ChangeDisplaySettings(DEVMODE*, DWORD) {
    // Reports failure through the return code rather than through the last error.
    return DISP_CHANGE_FAILED;
}
String ZynSessionFolder() {
    return "";
}
bool ZynJoinSession() {
    return false;
}
String ZynSessionError() {
    // The only error text this version gives, whatever was called.
    return "not available yet";
}
// Locks nothing, so sections guarded by the session lock run without any exclusion.
TZynSessionLock::TZynSessionLock() {}
TZynSessionLock::~TZynSessionLock() {}
std::vector<TZynSessionWindow> ZynSessionWindows() {
    return {};
}
std::vector<DWORD> ZynSessionProcesses() {
    return {};
}
std::vector<TZynTaskbarButton> ZynTaskbarButtons() {
    return {};
}
std::vector<TZynTrayIcon> ZynTrayIcons() {
    return {};
}
bool ZynClickTrayIcon(HWND, UINT, TZynTrayClick) {
    return false;
}
std::vector<TZynHotKey> ZynHotKeys() {
    return {};
}
bool ZynPressKeyCombination(UINT, UINT) {
    return false;
}
// Returns false and leaves both output keys as they were.
bool ZynParseKeyCombination(const String&, UINT&, UINT&) {
    return false;
}
String ZynKeyCombinationText(UINT, UINT) {
    return "";
}
std::vector<TZynBroadcastAnswer> ZynBroadcast(UINT, WPARAM, LPARAM, DWORD) {
    return {};
}
TZynSessionEnd ZynEndSession(UINT, DWORD) {
    return {};
}
std::vector<TZynSessionEnd> ZynSessionEnds() {
    return {};
}
std::vector<TZynDisplayMode> ZynDisplayModes() {
    return {};
}
void ZynSetDisplayModes(const std::vector<TZynDisplayMode>&) {}
TZynDisplayMode ZynCurrentDisplayMode() {
    return {};
}
void ZynSetDisplayRegistryWritable(bool) {}
String ZynDisplayModeText(const TZynDisplayMode&) {
    return "";
}
bool ZynParseDisplayMode(const String&, TZynDisplayMode&) {
    // Returns false and leaves the output mode as it was.
    return false;
}
