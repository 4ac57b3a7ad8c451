/*
 * Keeps a process-wide table of counted string atoms numbered 0xC000 to 0xFFFF behind one mutex,
 * and answers thread and process ids from the POSIX calls. GlobalAddAtom, GlobalFindAtom and
 * GlobalGetAtomName first handle the integer-atom forms (a pointer below 0x10000, or "#n" text)
 * without touching the table. Only string names reach the locked table, where a name is found by a
 * linear scan with SameText. Adds and deletes of one name must pair up: the entry is erased when
 * its count drops to zero, which frees the number for reuse.
 */
#include "platform/win32/kernel.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/strings.h"

namespace {

// The atom table. Atoms are process-wide, so a lock guards it; the objects are never freed,
// so that a thread ending while the process exits still finds them.
struct TAtomEntry {
    String Name;
    int Count = 0;
};

std::mutex& AtomLock() {
    static auto* Lock = new std::mutex;
    return *Lock;
}

std::map<ATOM, TAtomEntry>& Atoms() {
    static auto* Table = new std::map<ATOM, TAtomEntry>;
    return *Table;
}

// "#123" names an integer atom: returns it, or 0 when the text is not such a name.
ATOM IntegerAtomOf(const String& Name) {
    if (Name.size() < 2 || Name[0] != '#') return 0;
    int Value = 0;
    // Only 1 to 0xBFFF count as integer atoms. "#0" or "#49152" yields 0, so GlobalAddAtom then
    // stores such text as an ordinary string name.
    if (!TryStrToInt(Name.substr(1), Value) || Value <= 0 || Value >= 0xC000) return 0;
    return static_cast<ATOM>(Value);
}

ATOM FindLocked(const String& Name) {
    for (const auto& [Atom, Entry] : Atoms())
        if (SameText(Entry.Name, Name)) return Atom;
    return 0;
}

}  // namespace

DWORD GetCurrentThreadId() {
    // thread_local makes gettid run once per thread, and the value is cached for later calls.
    thread_local const DWORD Id = static_cast<DWORD>(gettid());
    return Id;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

ATOM GlobalAddAtom(const char* lpString) {
    if (!lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A pointer whose value fits in 16 bits is a MAKEINTATOM value n. It is returned unchanged and
    // never counted.
    if (IS_INTRESOURCE(lpString)) return static_cast<ATOM>(reinterpret_cast<uintptr_t>(lpString));
    const String Name = lpString;
    if (ATOM Int = IntegerAtomOf(Name)) return Int;
    if (Name.empty() || Name.size() > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> Lock(AtomLock());
    ATOM Atom = FindLocked(Name);
    if (!Atom) {
        // Takes the first free number from 0xC000 upward. The 16-bit ATOM wraps from 0xFFFF to 0,
        // which ends the loop, so when all 16384 numbers are taken Atom stays 0.
        for (ATOM Candidate = 0xC000; Candidate != 0; ++Candidate)
            if (!Atoms().count(Candidate)) {
                Atom = Candidate;
                break;
            }
        if (!Atom) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        Atoms()[Atom].Name = Name;
    }
    // A new entry and an existing one both get one more count here, so a new atom starts at 1.
    ++Atoms()[Atom].Count;
    return Atom;
}

ATOM GlobalDeleteAtom(ATOM nAtom) {
    // Integer atoms are not stored, so deleting one returns 0 (done) without touching the table.
    if (nAtom < 0xC000) return 0;
    std::lock_guard<std::mutex> Lock(AtomLock());
    auto It = Atoms().find(nAtom);
    if (It == Atoms().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nAtom;
    }
    // The entry goes when its count reaches zero: two adds of "Foo" need two deletes.
    if (--It->second.Count <= 0) Atoms().erase(It);
    return 0;
}

ATOM GlobalFindAtom(const char* lpString) {
    if (!lpString) return 0;
    if (IS_INTRESOURCE(lpString)) return static_cast<ATOM>(reinterpret_cast<uintptr_t>(lpString));
    if (ATOM Int = IntegerAtomOf(lpString)) return Int;
    std::lock_guard<std::mutex> Lock(AtomLock());
    ATOM Atom = FindLocked(lpString);
    if (!Atom) SetLastError(ERROR_FILE_NOT_FOUND);
    return Atom;
}

UINT GlobalGetAtomName(ATOM nAtom, char* lpBuffer, int nSize) {
    if (!lpBuffer || nSize <= 0 || nAtom == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    String Name;
    if (nAtom < 0xC000) {
        // Integer atoms are rebuilt as text, so atom 123 reads back as "#123".
        Name = "#" + IntToStr(static_cast<Integer>(nAtom));
    } else {
        std::lock_guard<std::mutex> Lock(AtomLock());
        auto It = Atoms().find(nAtom);
        if (It == Atoms().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        Name = It->second.Name;
    }
    // Truncates to nSize-1 characters so that the terminator fits. With nSize 4 and the name
    // "Hello", "Hel" is written and 3 is returned.
    const size_t Count = std::min(Name.size(), static_cast<size_t>(nSize - 1));
    std::memcpy(lpBuffer, Name.data(), Count);
    lpBuffer[Count] = 0;
    return static_cast<UINT>(Count);
}
