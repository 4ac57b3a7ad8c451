// Resources: named data a library carries inside itself (the pictures its windows show), found
// by the library's module handle, a type and a name.
//
//   HBITMAP Warning = LoadBitmap(ZynModuleOf(&SomeFunctionOfTheLibrary), "ZYNMSGEXWARNING");
//
// A library's resources are compiled into it (see zyn_add_resources in cmake/ZynResources.cmake)
// and registered under its module handle while it loads.
#pragma once

#include <cstddef>

#include "platform/rtl/types.h"
#include "platform/win32/gdi.h"
#include "platform/win32/windef.h"

// Resource types. Names and types compare case-insensitively.
inline constexpr const char* RT_BITMAP = "BITMAP";
inline constexpr const char* RT_RCDATA = "RCDATA";

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = HANDLE;

// The module (the shared library or the program) whose code or data holds Address.
HMODULE ZynModuleOf(const void* Address);

// Adds a resource to a module; the data must stay valid while the module is loaded (compiled-in
// bytes do). A second resource of the same type and name replaces the first.
void ZynAddResource(HMODULE Module, const char* Type, const char* Name, const void* Data,
                    size_t Size);

// The resource, or nullptr (ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND).
HRSRC FindResource(HMODULE hModule, const char* lpName, const char* lpType);
// Resources are never unloaded while their module lives: LoadResource gives the data's handle
// and LockResource its address.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
void* LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);

// A bitmap from a BITMAP resource (the bytes of a BMP file), or nullptr.
HBITMAP LoadBitmap(HINSTANCE hInstance, const char* lpBitmapName);
