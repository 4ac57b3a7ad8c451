// The run-time binding of the remote-access library, shared by the manager and its
// properties: the library is loaded once per process and each entry point is looked up on its
// first use and kept.
#pragma once

#include "platform/win32/libraries.h"
#include "platform/win32/ras.h"

// The library, or nullptr when the system has none (tried once).
HMODULE ZYNRasLibrary();
// The entry point, or nullptr when the library or the entry point is missing.
FARPROC ZYNRasProc(const char* Name);

// Calls an entry point of the library with the type of the model's function F; 200 when the
// library is missing, 201 when the entry point is.
template <auto F, class... A>
DWORD ZYNRasCall(const char* Name, A... Args) {
    if (!ZYNRasLibrary()) return 200;
    const FARPROC P = ZYNRasProc(Name);
    if (!P) return 201;
    return reinterpret_cast<decltype(F)>(P)(Args...);
}
