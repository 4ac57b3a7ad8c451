// Window procedure objects and window classes of the OS model.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/rtl/strings.h"
#include "platform/win32/menus_internal.h"
#include "platform/win32/stdctrls_internal.h"
#include "platform/win32/syscolors.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/user_internal.h"
#include "platform/win32/windows_internal.h"

using namespace UserDetail;
using namespace WinDetail;

namespace WinDetail {

// ---------------------------------------------------------------------------------------------
// Window procedures

class TFunctionProc : public TWindowProcedure {
public:
    // Wraps any callable as a procedure object. Its own address is the WNDPROC handed out, and
    // that address is also the key in LiveProcs.
    explicit TFunctionProc(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> F)
        : FFunction(std::move(F)) {}
    LRESULT Call(HWND H, UINT M, WPARAM W, LPARAM L) override { return FFunction(H, M, W, L); }

    // Depth counts CallWindowProc calls into this object that are still running. Freed records a
    // FreeWndProc that came while Depth was above zero. Both change only under the user lock.
    int Depth = 0;
    bool Freed = false;

private:
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> FFunction;
};

// Procedure objects that exist, so that a stale WNDPROC is refused rather than called. Guarded
// by the user lock.
std::map<WNDPROC, TFunctionProc*>& LiveProcs() {
    // Allocated once and never destroyed, so the map stays usable however late in program exit it
    // is reached.
    static auto* M = new std::map<WNDPROC, TFunctionProc*>;
    return *M;
}

bool IsLiveProcLocked(WNDPROC Proc) {
    return LiveProcs().count(Proc) > 0;
}

// Caches one procedure object per function, so every call for the same function returns the same
// WNDPROC. The caller holds the user lock.
WNDPROC WndProcOfLocked(TWndProcFunction Function) {
    static auto* Made = new std::map<TWndProcFunction, WNDPROC>;
    auto It = Made->find(Function);
    if (It != Made->end()) return It->second;
    auto* P = new TFunctionProc(Function);
    LiveProcs()[P] = P;
    (*Made)[Function] = P;
    return P;
}

// ---------------------------------------------------------------------------------------------
// Classes

String ClassKey(const char* Name) {
    // A name given as an atom is resolved through the global atom table, and an atom with no name
    // gives an empty key. Keys are upper-cased, so "Edit" and "EDIT" find the same class.
    if (IS_INTRESOURCE(Name)) {
        char Buffer[256];
        if (!GlobalGetAtomName(static_cast<ATOM>(reinterpret_cast<uintptr_t>(Name)), Buffer,
                               sizeof Buffer))
            return String();
        return UpperCase(Buffer);
    }
    return UpperCase(Name);
}

std::shared_ptr<TClass> FindClassLocked(const char* Name) {
    if (!Name) return nullptr;
    auto& Classes = Table().Classes;
    auto It = Classes.find(ClassKey(Name));
    return It == Classes.end() ? nullptr : It->second;
}

void RegisterSystemClassesLocked() {
    // A plain static flag: the only caller context shown holds the user lock, and later calls
    // return at once.
    static bool Done = false;
    if (Done) return;
    Done = true;
    auto C = std::make_shared<TClass>();
    C->Name = "MDIClient";
    C->Proc = WndProcOfLocked(MDIClientProc);
    C->Style = CS_DBLCLKS;
    // A system colour index stored as index plus one, so that index 0 does not read as a null
    // brush.
    C->Background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1));
    Table().Classes[UpperCase(C->Name)] = C;
    for (const auto& S : StdCtrlDetail::StandardClasses()) {
        auto Std = std::make_shared<TClass>();
        Std->Name = S.Name;
        Std->Proc = WndProcOfLocked(S.Proc);
        Std->Style = S.Style;
        // A negative Background in the standard table means the class gets no background brush.
        if (S.Background >= 0)
            Std->Background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(S.Background + 1));
        Table().Classes[UpperCase(Std->Name)] = Std;
    }
}

}  // namespace WinDetail

// ---------------------------------------------------------------------------------------------
// Window procedure objects

WNDPROC WndProcOf(TWndProcFunction Function) {
    // Public form of WndProcOfLocked; it takes the user lock itself.
    TGuard G(Lock());
    return WndProcOfLocked(Function);
}

WNDPROC MakeWndProc(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> Function) {
    // Unlike WndProcOf, each call makes a new object. The object is built before the lock is
    // taken.
    auto* P = new TFunctionProc(std::move(Function));
    TGuard G(Lock());
    LiveProcs()[P] = P;
    return P;
}

// An unknown or already freed WNDPROC is ignored.
void FreeWndProc(WNDPROC Proc) {
    TFunctionProc* P = nullptr;
    {
        TGuard G(Lock());
        auto It = LiveProcs().find(Proc);
        if (It == LiveProcs().end()) return;
        P = It->second;
        LiveProcs().erase(It);
        // Still running further up the stack: the last call to return frees it.
        if (P->Depth > 0) {
            P->Freed = true;
            return;
        }
    }
    // Deleted outside the lock, so destroying the wrapped callable cannot run while the lock is
    // held.
    delete P;
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TFunctionProc* P = nullptr;
    {
        TGuard G(Lock());
        auto It = LiveProcs().find(lpPrevWndFunc);
        if (It == LiveProcs().end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        P = It->second;
        // Depth is raised before the lock is dropped, so a FreeWndProc during the call only marks
        // the object instead of deleting it under the running call.
        ++P->Depth;
    }
    // The destructor runs on return and on exception. It deletes the object if this was the last
    // running call after a free. Example: at Depth 2 a free sets Freed; the inner return makes it
    // 1, the outer makes it 0 and deletes.
    struct TLeave {
        TFunctionProc* P;
        ~TLeave() {
            bool Delete;
            {
                TGuard G(Lock());
                Delete = --P->Depth == 0 && P->Freed;
            }
            if (Delete) delete P;
        }
    } Leave{P};
    // Runs without the lock, so the procedure may call functions that take it.
    return P->Call(hWnd, Msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClass(const WNDCLASS* lpWndClass) {
    // Only non-empty string names can be registered; atom-form names are refused.
    if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
        !*lpWndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TGuard G(Lock());
    DesktopLocked();
    const String Key = UpperCase(lpWndClass->lpszClassName);
    if (Table().Classes.count(Key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    G.unlock();
    const ATOM Atom = GlobalAddAtom(lpWndClass->lpszClassName);
    G.lock();
    auto C = std::make_shared<TClass>();
    C->Name = lpWndClass->lpszClassName;
    C->Atom = Atom;
    C->Style = lpWndClass->style;
    C->Proc = lpWndClass->lpfnWndProc;
    // A negative cbWndExtra is stored as 0.
    C->WndExtra = std::max(0, lpWndClass->cbWndExtra);
    C->Instance = lpWndClass->hInstance;
    C->Icon = lpWndClass->hIcon;
    C->Cursor = lpWndClass->hCursor;
    C->Background = lpWndClass->hbrBackground;
    // Stored under the upper-cased name, matching what ClassKey looks up.
    Table().Classes[Key] = C;
    return Atom;
}

BOOL UnregisterClass(const char* lpClassName, HINSTANCE) {
    TGuard G(Lock());
    auto C = FindClassLocked(lpClassName);
    // A class whose Atom is zero is reported as not existing.
    if (!C || !C->Atom) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (C->Windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // Erased by the stored name, so a class named by atom is removed as well.
    Table().Classes.erase(UpperCase(C->Name));
    G.unlock();
    // The atom is released after the lock is dropped; C keeps the class object alive until the end
    // of this call.
    GlobalDeleteAtom(C->Atom);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* lpClassName, WNDCLASS* lpWndClass) {
    TGuard G(Lock());
    DesktopLocked();
    auto C = FindClassLocked(lpClassName);
    if (!C) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (lpWndClass) {
        *lpWndClass = WNDCLASS{};
        lpWndClass->style = C->Style;
        lpWndClass->lpfnWndProc = C->Proc;
        lpWndClass->cbWndExtra = C->WndExtra;
        lpWndClass->hInstance = C->Instance;
        lpWndClass->hIcon = C->Icon;
        lpWndClass->hCursor = C->Cursor;
        lpWndClass->hbrBackground = C->Background;
        // The caller's own pointer is handed back, atom form included, not the stored name.
        lpWndClass->lpszClassName = lpClassName;
    }
    return TRUE;
}

int GetClassName(HWND hWnd, char* lpClassName, int nMaxCount) {
    // Windows of another session are answered from that session's record, without the user lock.
    if (SessionDetail::IsForeign(hWnd)) {
        TZynSessionWindow Info;
        if (!SessionDetail::ForeignWindow(hWnd, Info)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return CopyOut(Info.ClassName, lpClassName, nMaxCount);
    }
    TGuard G(Lock());
    TWnd* W = CheckLocked(hWnd);
    if (!W) return 0;
    // The desktop window reports the name "#32769" instead of a class name.
    return CopyOut(W == Table().Desktop ? String("#32769") : W->Class->Name, lpClassName,
                   nMaxCount);
}
