// The model's system libraries, the version setting and the process token.
#include <gtest/gtest.h>

#include "platform/win32/libraries.h"
#include "platform/win32/security.h"
#include "platform/win32/sysinfo.h"

namespace {

int Answer() {
    return 42;
}

TEST(LibrariesTest, EntryPointsCanBeLookedUpRemovedAndAdded) {
    ZynResetLibraries();
    HMODULE Kernel = LoadLibrary("Kernel32.dll");
    ASSERT_NE(Kernel, nullptr);
    // The name without extension and in another case resolves to the same handle; the two loads
    // are why FreeLibrary succeeds twice further down.
    EXPECT_EQ(LoadLibrary("KERNEL32"), Kernel);  // the same library, counted twice
    // An NT system's kernel has no service-process registration.
    EXPECT_EQ(GetProcAddress(Kernel, "RegisterServiceProcess"), nullptr);
    // ERROR_PROC_NOT_FOUND tells a missing entry point apart from a missing library, which gives
    // ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    auto Version = reinterpret_cast<BOOL (*)(OSVERSIONINFO*)>(GetProcAddress(Kernel, "GetVersionExA"));
    ASSERT_NE(Version, nullptr);
    OSVERSIONINFO V{};
    V.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
    EXPECT_TRUE(Version(&V));

    // Registered under the lower-case file name, the entry is still found through the handle
    // loaded as "Kernel32.dll", so names match without regard to case.
    ZynAddProcAddress("kernel32.dll", "RegisterServiceProcess", reinterpret_cast<FARPROC>(&Answer));
    auto Added = reinterpret_cast<int (*)()>(GetProcAddress(Kernel, "RegisterServiceProcess"));
    ASSERT_NE(Added, nullptr);
    EXPECT_EQ(Added(), 42);
    // Removal undoes the addition: the lookup returns nullptr again.
    ZynRemoveProcAddress("kernel32.dll", "RegisterServiceProcess");
    EXPECT_EQ(GetProcAddress(Kernel, "RegisterServiceProcess"), nullptr);

    ZynRemoveLibrary("rasapi32.dll");
    EXPECT_EQ(LoadLibrary("rasapi32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // The short name "kernel32" removes the library registered as "kernel32.dll".
    ZynRemoveLibrary("kernel32");
    EXPECT_EQ(LoadLibrary("kernel32.dll"), nullptr);
    // Handles given out before keep working until freed.
    EXPECT_NE(GetProcAddress(Kernel, "GetTickCount"), nullptr);
    // Two loads give two successful frees; the third fails because the count has reached zero.
    EXPECT_TRUE(FreeLibrary(Kernel));
    EXPECT_TRUE(FreeLibrary(Kernel));
    EXPECT_FALSE(FreeLibrary(Kernel));
    // Resets the libraries so that removals made here do not reach later tests.
    ZynResetLibraries();
    EXPECT_TRUE(ZynHasLibrary("kernel32.dll"));
}

TEST(LibrariesTest, TheVersionComesFromOneSettingAndChecksItsSizeTag) {
    OSVERSIONINFO V{};
    // A size tag other than OSVERSIONINFO_SIZE is refused before anything is written.
    V.dwOSVersionInfoSize = 156;
    EXPECT_FALSE(GetVersionEx(&V));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    V.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
    ASSERT_TRUE(GetVersionEx(&V));
    EXPECT_EQ(V.dwPlatformId, VER_PLATFORM_WIN32_NT);
    // GetVersionEx reads this one setting, so the next call reports the values just set.
    ZynSetWindowsVersion({4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS, "A"});
    ASSERT_TRUE(GetVersionEx(&V));
    EXPECT_EQ(V.dwMajorVersion, 4u);
    EXPECT_EQ(V.dwMinorVersion, 10u);
    EXPECT_STREQ(V.szCSDVersion, "A");
}

TEST(LibrariesTest, TheShutdownPrivilegeIsPresentButDisabled) {
    EXPECT_FALSE(ZynPrivilegeEnabled(SE_SHUTDOWN_NAME));
    HANDLE ReadOnly = nullptr;
    // TOKEN_QUERY alone does not allow AdjustTokenPrivileges, which therefore fails with
    // ERROR_ACCESS_DENIED.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &ReadOnly));
    TOKEN_PRIVILEGES P{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    ASSERT_TRUE(LookupPrivilegeValue(nullptr, SE_SHUTDOWN_NAME, &P.Privileges[0].Luid));
    EXPECT_FALSE(AdjustTokenPrivileges(ReadOnly, FALSE, &P, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(ReadOnly);

    HANDLE Token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &Token));
    TOKEN_PRIVILEGES Before{};
    DWORD Length = 0;
    // Before receives the earlier state of the one privilege changed: count 1, attributes 0.
    ASSERT_TRUE(AdjustTokenPrivileges(Token, FALSE, &P, sizeof Before, &Before, &Length));
    EXPECT_TRUE(ZynPrivilegeEnabled(SE_SHUTDOWN_NAME));
    EXPECT_EQ(Before.PrivilegeCount, 1u);
    EXPECT_EQ(Before.Privileges[0].Attributes, 0u);  // it was disabled
    // Attributes of 0 disable the privilege again.
    P.Privileges[0].Attributes = 0;
    ASSERT_TRUE(AdjustTokenPrivileges(Token, FALSE, &P, 0, nullptr, nullptr));
    EXPECT_FALSE(ZynPrivilegeEnabled(SE_SHUTDOWN_NAME));

    // A privilege the token lacks: success, with ERROR_NOT_ALL_ASSIGNED.
    ASSERT_TRUE(LookupPrivilegeValue(nullptr, "SeDebugPrivilege", &P.Privileges[0].Luid));
    P.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // The call reports success even though nothing changed, so callers must also check
    // GetLastError.
    EXPECT_TRUE(AdjustTokenPrivileges(Token, FALSE, &P, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED));
    LUID Unknown{};
    EXPECT_FALSE(LookupPrivilegeValue(nullptr, "SeNoSuchPrivilege", &Unknown));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    CloseHandle(Token);
}

}  // namespace
