// The session's clipboard. Its contents live in the session folder as one file, replaced whole
// under the session lock, so a reader in another process sees either the old contents or the
// new ones, never half of each:
//   "ZYNCLIP1", owner handle (8 bytes), sequence number (4), count (4),
//   then for each format: number (4), size (4), bytes
// Who has it open is the line "tag<TAB>window" of clipboard-open (ignored once that process
// is gone); registered formats are the lines "number<TAB>name" of clipformats; listeners the
// lines of clipboard-listeners.
#include "platform/win32/clipboard.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "platform/rtl/strings.h"
#include "platform/win32/session_internal.h"
#include "platform/win32/winerror.h"

namespace {

using namespace SessionDetail;

constexpr char Magic[8] = {'Z', 'Y', 'N', 'C', 'L', 'I', 'P', '1'};
const char* const ContentsFile = "clipboard";
const char* const OpenFile = "clipboard-open";
const char* const FormatsFile = "clipformats";
const char* const ListenersFile = "clipboard-listeners";

struct TContents {
    HWND Owner = nullptr;
    DWORD Sequence = 0;
    std::vector<std::pair<UINT, std::vector<char>>> Formats;  // in the order they were set

    std::vector<char>* Find(UINT Format) {
        for (auto& [F, Bytes] : Formats)
            if (F == Format) return &Bytes;
        return nullptr;
    }
};

// What this process holds while it has the clipboard open: the opener and the blocks handed
// out by GetClipboardData and SetClipboardData, freed at CloseClipboard.
struct TLocal {
    std::recursive_mutex Lock;
    bool Open = false;
    HWND Opener = nullptr;
    bool Changed = false;
    std::vector<HGLOBAL> Handed;
};
TLocal& Local() {
    static auto* L = new TLocal;
    return *L;
}

template <class T>
void Put(std::string& Out, T Value) {
    Out.append(reinterpret_cast<const char*>(&Value), sizeof Value);
}
template <class T>
bool Take(const std::string& In, size_t& At, T& Value) {
    if (In.size() - At < sizeof Value) return false;
    std::memcpy(&Value, In.data() + At, sizeof Value);
    At += sizeof Value;
    return true;
}

// The contents as stored; empty contents when the file is missing or damaged.
TContents ReadContents() {
    TContents C;
    std::ifstream In(FilePath(ContentsFile), std::ios::binary);
    const std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (Data.size() < sizeof Magic || std::memcmp(Data.data(), Magic, sizeof Magic) != 0) return C;
    size_t At = sizeof Magic;
    uint64_t Owner = 0;
    uint32_t Count = 0;
    if (!Take(Data, At, Owner) || !Take(Data, At, C.Sequence) || !Take(Data, At, Count)) return {};
    C.Owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(Owner));
    for (uint32_t I = 0; I < Count; ++I) {
        uint32_t Format = 0, Size = 0;
        if (!Take(Data, At, Format) || !Take(Data, At, Size) || Data.size() - At < Size) {
            TContents Empty;
            Empty.Sequence = C.Sequence;
            return Empty;
        }
        C.Formats.emplace_back(Format, std::vector<char>(Data.begin() + static_cast<long>(At),
                                                         Data.begin() + static_cast<long>(At + Size)));
        At += Size;
    }
    return C;
}

bool WriteContents(const TContents& C) {
    std::string Out(Magic, sizeof Magic);
    Put<uint64_t>(Out, reinterpret_cast<uintptr_t>(C.Owner));
    Put<uint32_t>(Out, C.Sequence);
    Put<uint32_t>(Out, static_cast<uint32_t>(C.Formats.size()));
    for (const auto& [Format, Bytes] : C.Formats) {
        Put<uint32_t>(Out, Format);
        Put<uint32_t>(Out, static_cast<uint32_t>(Bytes.size()));
        Out.append(Bytes.data(), Bytes.size());
    }
    const String Path = FilePath(ContentsFile);
    const String Temp = Path + ".new-" + std::to_string(OwnTag());
    {
        std::ofstream F(Temp, std::ios::binary | std::ios::trunc);
        F.write(Out.data(), static_cast<std::streamsize>(Out.size()));
        if (!F.flush()) return false;
    }
    return std::rename(Temp.c_str(), Path.c_str()) == 0;
}

// Who has the clipboard open in another process (its tag; 0 when nobody or the process is
// gone) and with which window.
uint32_t ForeignOpener(HWND* Window = nullptr) {
    const auto Lines = ReadLines(OpenFile);
    if (Lines.empty()) return 0;
    const auto Fields = SplitFields(Lines[0]);
    const auto Tag = static_cast<uint32_t>(std::strtoul(Fields[0].c_str(), nullptr, 10));
    if (Tag == OwnTag() || !TagAlive(Tag)) return 0;
    if (Window) *Window = Fields.size() > 1 ? HandleFrom(Fields[1]) : nullptr;
    return Tag;
}

void FreeHanded(TLocal& L) {
    for (HGLOBAL H : L.Handed) GlobalFree(H);
    L.Handed.clear();
}

HANDLE Hand(TLocal& L, const std::vector<char>& Bytes) {
    HGLOBAL H = ZynGlobalFromBytes(Bytes.data(), Bytes.size());
    if (H) L.Handed.push_back(H);
    return H;
}

void TellListeners() {
    std::vector<String> Keep;
    std::vector<HWND> Tell;
    {
        TZynSessionLock G;
        for (const String& Line : ReadLines(ListenersFile)) {
            const HWND H = HandleFrom(Line);
            if (!IsWindow(H)) continue;
            Keep.push_back(Line);
            Tell.push_back(H);
        }
        WriteLines(ListenersFile, Keep);
    }
    for (HWND H : Tell) PostMessage(H, WM_CLIPBOARDUPDATE, 0, 0);
}

// Runs Change on the stored contents and stores them again, counting a change.
template <class F>
bool Modify(F Change) {
    TZynSessionLock G;
    TContents C = ReadContents();
    Change(C);
    ++C.Sequence;
    Local().Changed = true;
    return WriteContents(C);
}

bool OpenHere() {
    return Local().Open;
}

}  // namespace

BOOL OpenClipboard(HWND hWndNewOwner) {
    TLocal& L = Local();
    std::lock_guard<std::recursive_mutex> P(L.Lock);
    Join();
    TZynSessionLock G;
    if (L.Open || ForeignOpener()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!WriteLines(OpenFile, {std::to_string(OwnTag()) + "\t" + HandleText(hWndNewOwner)})) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    L.Open = true;
    L.Opener = hWndNewOwner;
    L.Changed = false;
    return TRUE;
}

BOOL CloseClipboard() {
    TLocal& L = Local();
    bool Changed;
    {
        std::lock_guard<std::recursive_mutex> P(L.Lock);
        if (!L.Open) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        {
            TZynSessionLock G;
            WriteLines(OpenFile, {});
        }
        L.Open = false;
        L.Opener = nullptr;
        FreeHanded(L);
        Changed = L.Changed;
        L.Changed = false;
    }
    if (Changed) TellListeners();
    return TRUE;
}

BOOL EmptyClipboard() {
    TLocal& L = Local();
    std::lock_guard<std::recursive_mutex> P(L.Lock);
    if (!OpenHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const HWND Owner = L.Opener;
    return Modify([Owner](TContents& C) {
               C.Formats.clear();
               C.Owner = Owner;
           })
               ? TRUE
               : FALSE;
}

HANDLE SetClipboardData(UINT uFormat, const void* Data, size_t Size) {
    TLocal& L = Local();
    std::lock_guard<std::recursive_mutex> P(L.Lock);
    if (!OpenHere() || (!Data && Size) || uFormat == 0) {
        SetLastError(OpenHere() ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::vector<char> Bytes(static_cast<const char*>(Data), static_cast<const char*>(Data) + Size);
    // Text always ends in a zero, whatever the caller passed.
    if (uFormat == CF_TEXT && (Bytes.empty() || Bytes.back() != 0)) Bytes.push_back(0);
    const bool Done = Modify([&](TContents& C) {
        if (auto* Old = C.Find(uFormat))
            *Old = Bytes;
        else
            C.Formats.emplace_back(uFormat, Bytes);
    });
    if (!Done) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return Hand(L, Bytes);
}

HANDLE SetClipboardData(UINT uFormat, HGLOBAL hMem) {
    const size_t Size = GlobalSize(hMem);
    const void* Data = GlobalLock(hMem);
    if (!Data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE Result = SetClipboardData(uFormat, Data, Size);
    GlobalUnlock(hMem);
    GlobalFree(hMem);
    return Result;
}

HANDLE GetClipboardData(UINT uFormat) {
    TLocal& L = Local();
    std::lock_guard<std::recursive_mutex> P(L.Lock);
    if (!OpenHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    TContents C = ReadContents();
    const auto* Bytes = C.Find(uFormat);
    return Bytes ? Hand(L, *Bytes) : nullptr;
}

bool ZynGetClipboardBytes(UINT Format, std::vector<char>& Bytes) {
    TContents C = ReadContents();
    const auto* Found = C.Find(Format);
    if (!Found) return false;
    Bytes = *Found;
    return true;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return ReadContents().Find(format) ? TRUE : FALSE;
}

UINT EnumClipboardFormats(UINT format) {
    if (!OpenHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    const TContents C = ReadContents();
    bool Next = format == 0;
    for (const auto& [F, Bytes] : C.Formats) {
        if (Next) return F;
        Next = F == format;
    }
    SetLastError(NO_ERROR);
    return 0;
}

int CountClipboardFormats() {
    return static_cast<int>(ReadContents().Formats.size());
}

HWND GetClipboardOwner() {
    const HWND Owner = ReadContents().Owner;
    return Owner && IsWindow(Owner) ? Owner : nullptr;
}

HWND GetOpenClipboardWindow() {
    TLocal& L = Local();
    {
        std::lock_guard<std::recursive_mutex> P(L.Lock);
        if (L.Open) return L.Opener;
    }
    HWND Window = nullptr;
    return ForeignOpener(&Window) ? Window : nullptr;
}

DWORD GetClipboardSequenceNumber() {
    return ReadContents().Sequence;
}

UINT RegisterClipboardFormatA(const char* lpszFormat) {
    if (!lpszFormat || !*lpszFormat) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const String Name = lpszFormat;
    TZynSessionLock G;
    auto Lines = ReadLines(FormatsFile);
    UINT Highest = ZYN_CF_REGISTERED_FIRST - 1;
    for (const String& Line : Lines) {
        const auto Fields = SplitFields(Line);
        if (Fields.size() < 2) continue;
        const auto Number = static_cast<UINT>(std::strtoul(Fields[0].c_str(), nullptr, 10));
        if (SameText(Unescape(Fields[1]), Name)) return Number;
        if (Number > Highest) Highest = Number;
    }
    if (Highest >= 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    Lines.push_back(std::to_string(Highest + 1) + "\t" + Escape(Name));
    if (!WriteLines(FormatsFile, Lines)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return Highest + 1;
}

int GetClipboardFormatNameA(UINT format, char* lpszFormatName, int cchMaxCount) {
    if (!lpszFormatName || cchMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (format >= ZYN_CF_REGISTERED_FIRST) {
        for (const String& Line : ReadLines(FormatsFile)) {
            const auto Fields = SplitFields(Line);
            if (Fields.size() < 2 || std::strtoul(Fields[0].c_str(), nullptr, 10) != format)
                continue;
            const String Name = Unescape(Fields[1]);
            const size_t N = std::min<size_t>(Name.size(), static_cast<size_t>(cchMaxCount) - 1);
            std::memcpy(lpszFormatName, Name.data(), N);
            lpszFormatName[N] = '\0';
            return static_cast<int>(N);
        }
    }
    lpszFormatName[0] = '\0';
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

BOOL AddClipboardFormatListener(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Join();
    TZynSessionLock G;
    auto Lines = ReadLines(ListenersFile);
    const String Own = HandleText(hwnd);
    for (const String& Line : Lines)
        if (Line == Own) return TRUE;
    Lines.push_back(Own);
    return WriteLines(ListenersFile, Lines) ? TRUE : FALSE;
}

BOOL RemoveClipboardFormatListener(HWND hwnd) {
    TZynSessionLock G;
    auto Lines = ReadLines(ListenersFile);
    const String Own = HandleText(hwnd);
    const auto Before = Lines.size();
    std::erase(Lines, Own);
    if (Lines.size() == Before) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WriteLines(ListenersFile, Lines) ? TRUE : FALSE;
}

BOOL ZynSetClipboardText(HWND Owner, const String& Text) {
    if (!OpenClipboard(Owner)) return FALSE;
    EmptyClipboard();
    const bool Done = SetClipboardData(CF_TEXT, Text.c_str(), Text.size() + 1) != nullptr;
    CloseClipboard();
    return Done ? TRUE : FALSE;
}

String ZynGetClipboardText() {
    std::vector<char> Bytes;
    if (!ZynGetClipboardBytes(CF_TEXT, Bytes) || Bytes.empty()) return String();
    // Stored text always ends in a zero; stop at the first one.
    return String(Bytes.data(), strnlen(Bytes.data(), Bytes.size()));
}
