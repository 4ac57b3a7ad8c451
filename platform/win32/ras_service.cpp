// Dialling and the session's connections in the remote-access model.
//
// Each connection is a file of the session folder (<session>/ras/conn-<handle>.ini), written
// whole at every change, so that any process of the session lists it, asks its state or hangs
// it up. A dial of this process runs on a service thread of its own that walks the states of
// the entry's script, writes each into the connection file and calls the notifier.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/kernel.h"
#include "platform/win32/profile.h"
#include "platform/win32/ras.h"
#include "platform/win32/ras_internal.h"
#include "platform/win32/session.h"
#include "platform/win32/winerror.h"

namespace {

// Lower-case hex with no prefix: a handle of value 0x500003 gives "500003". ConnectionHandles
// parses the same form back.
String HandleText(HRASCONN H) {
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(H)));
    return Buffer;
}

// Every connection of the session has its own file in the shared folder, so other processes find
// it by listing the folder.
String ConnectionFile(HRASCONN H) {
    return ZynRasConnectionFolder() + "/conn-" + HandleText(H) + ".ini";
}

// One file holds the scripts of all entries, with one section per entry name.
String ScriptFile() {
    return ZynRasConnectionFolder() + "/dialscripts.ini";
}

// Unique in the session: the process id above a counter of this process.
Int64 NowUs() {
    // Microseconds since the epoch, read from the system clock; stored as Opened, it is the sort
    // key of ZynRasConnections.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The process id is shifted 20 bits to the left and OR'd with the low 20 bits of a per-process
// counter. In process 5, the third handle is (5 << 20) | 3 = 0x500003. After 0xFFFFF handles, the
// counter part wraps.
HRASCONN NewHandle() {
    static std::atomic<uint32_t> Counter{0};
    const uint64_t Value =
        (static_cast<uint64_t>(GetCurrentProcessId()) << 20) | ((++Counter) & 0xFFFFF);
    return reinterpret_cast<HRASCONN>(static_cast<uintptr_t>(Value));
}

// A key the file lacks reads as 0.
DWORD ReadDword(const String& File, const char* Key) {
    return static_cast<DWORD>(GetPrivateProfileInt("Connection", Key, 0, File.c_str()));
}

// Values are cut at 1023 characters by the buffer; a missing key reads as empty.
String ReadText(const String& File, const char* Key) {
    char Buffer[1024];
    GetPrivateProfileString("Connection", Key, "", Buffer, sizeof Buffer, File.c_str());
    return Buffer;
}

// The section is replaced whole, as a nul-separated list of Key=Value lines. Add appends a nul
// after each line, so String must hold embedded nuls. Returns false if the folder cannot be made
// or the write fails.
bool WriteConnection(const TZynRasConnection& C) {
    if (!ForceDirectories(ZynRasConnectionFolder())) return false;
    String Lines;
    auto Add = [&](const String& Line) {
        Lines += Line;
        Lines.push_back('\0');
    };
    Add("Entry=" + C.Entry);
    Add("Phonebook=" + C.Phonebook);
    Add("State=" + IntToStr(static_cast<Int64>(C.State)));
    Add("Error=" + IntToStr(static_cast<Int64>(C.Error)));
    Add("Owner=" + IntToStr(static_cast<Int64>(C.OwnerProcess)));
    Add("Opened=" + IntToStr(C.Opened));
    // The extra nul gives the list its double terminator.
    Lines.push_back('\0');
    return WritePrivateProfileSection("Connection", Lines.c_str(),
                                      ConnectionFile(C.Handle).c_str()) != FALSE;
}

// Handle is taken from the argument, not from the file. Returns false for a missing file.
bool ReadConnection(HRASCONN H, TZynRasConnection& C) {
    const String File = ConnectionFile(H);
    if (!FileExists(File)) return false;
    C.Handle = H;
    C.Entry = ReadText(File, "Entry");
    C.Phonebook = ReadText(File, "Phonebook");
    C.State = ReadDword(File, "State");
    C.Error = ReadDword(File, "Error");
    C.OwnerProcess = ReadDword(File, "Owner");
    C.Opened = StrToInt64Def(ReadText(File, "Opened"), 0);
    // A file without an Entry value does not count as a connection.
    return !C.Entry.empty();
}

// A dial of this process and its service thread.
struct TDial {
    // The state and error written to the connection file as the walk advances.
    TZynRasConnection Connection;
    TZynRasDialScript Script;
    RASDIALFUNC Notifier = nullptr;
    bool Stop = false;  // guarded by TDials::Lock
    std::thread Thread;
};

// The asynchronous dials of this process. Lock guards Running and each dial's Stop flag; Wake cuts
// a service thread's wait short when Stop is set.
struct TDials {
    std::mutex Lock;
    std::condition_variable Wake;
    std::map<HRASCONN, std::unique_ptr<TDial>> Running;

    // The service threads end with the process.
    ~TDials() {
        // The dials are moved out under the lock and joined after it is released, because Walk
        // must take Lock to see Stop and end.
        std::map<HRASCONN, std::unique_ptr<TDial>> All;
        {
            std::lock_guard G(Lock);
            for (auto& [H, D] : Running) D->Stop = true;
            All.swap(Running);
        }
        Wake.notify_all();
        for (auto& [H, D] : All)
            if (D->Thread.joinable()) D->Thread.join();
    }
};

// A function-local static: built on first use and destroyed at exit, when its destructor stops and
// joins the remaining threads.
TDials& Dials() {
    static TDials D;
    return D;
}

// The service thread: each state takes StepMs, is written to the connection file and then
// reported; a failing state ends the walk.
void Walk(TDial* Dial) {
    TDials& D = Dials();
    const std::vector<DWORD>& States = ZynRasDialStates();
    for (size_t I = 0; I < States.size(); ++I) {
        const DWORD State = States[I];
        const bool Last = I + 1 == States.size();
        DWORD Error = 0;
        // With a failing script, the state equal to FailAt gets the scripted error and ends the
        // walk. If FailAt is none of the listed states, the failure comes at the last state,
        // Connected. Every earlier state reports 0.
        if (Dial->Script.Fails && (State == Dial->Script.FailAt || Last))
            Error = Dial->Script.Error;
        {
            std::unique_lock G(D.Lock);
            // The predicate returns at once when Stop is set, so a hang-up does not wait out the
            // step. StepMs is capped at 10000 by ZynRasDialScript.
            D.Wake.wait_for(G, std::chrono::milliseconds(Dial->Script.StepMs),
                            [&] { return Dial->Stop; });
            if (Dial->Stop) return;
            // The state changes under the lock, which RasHangUp also holds while it deletes the
            // file, so a deleted file is never written again.
            Dial->Connection.State = State;
            Dial->Connection.Error = Error;
            // Another program of the session hung the line up while it was being dialled.
            if (!FileExists(ConnectionFile(Dial->Connection.Handle)))
                Error = ERROR_USER_DISCONNECTION;
            else
                WriteConnection(Dial->Connection);
        }
        // The notifier runs without the lock held.
        if (Dial->Notifier) Dial->Notifier(WM_RASDIALEVENT, State, Error);
        // Any error ends the walk; the file keeps the failing State and Error for other processes,
        // unless it was hung up.
        if (Error) return;
    }
}

// Handles are taken from file names: "conn-500003.ini" loses its 5-character prefix and
// 4-character suffix to give "500003". Names that are not hex, or that parse as zero, are skipped.
std::vector<HRASCONN> ConnectionHandles() {
    std::vector<HRASCONN> Handles;
    TSearchRec F;
    if (FindFirst(ZynRasConnectionFolder() + "/conn-*.ini", 0, F) == 0) {
        do {
            const String Hex = F.Name.substr(5, F.Name.size() - 9);
            char* End = nullptr;
            const unsigned long long V = std::strtoull(Hex.c_str(), &End, 16);
            if (V && End && !*End)
                Handles.push_back(reinterpret_cast<HRASCONN>(static_cast<uintptr_t>(V)));
        } while (FindNext(F) == 0);
        FindClose(F);
    }
    return Handles;
}

}  // namespace

String ZynRasConnectionFolder() {
    return ZynSessionFolder() + "/ras";
}

const std::vector<DWORD>& ZynRasDialStates() {
    // The order in which Walk reports states.
    static const std::vector<DWORD> States{RASCS_OpenPort,
                                           RASCS_PortOpened,
                                           RASCS_ConnectDevice,
                                           RASCS_DeviceConnected,
                                           RASCS_AllDevicesConnected,
                                           RASCS_Authenticate,
                                           RASCS_AuthNotify,
                                           RASCS_AuthProject,
                                           RASCS_Authenticated,
                                           RASCS_Projected,
                                           RASCS_Connected};
    return States;
}

String ZynRasStateName(DWORD State) {
    switch (State) {
        case RASCS_OpenPort:
            return "OpenPort";
        case RASCS_PortOpened:
            return "PortOpened";
        case RASCS_ConnectDevice:
            return "ConnectDevice";
        case RASCS_DeviceConnected:
            return "DeviceConnected";
        case RASCS_AllDevicesConnected:
            return "AllDevicesConnected";
        case RASCS_Authenticate:
            return "Authenticate";
        case RASCS_AuthNotify:
            return "AuthNotify";
        case RASCS_AuthProject:
            return "AuthProject";
        case RASCS_Authenticated:
            return "Authenticated";
        case RASCS_Projected:
            return "Projected";
        case RASCS_Connected:
            return "Connected";
        case RASCS_Disconnected:
            return "Disconnected";
        // A state not listed is named by its decimal number.
        default:
            return IntToStr(static_cast<Int64>(State));
    }
}

// The script is read when RasDial starts a dial, so a script set later affects only later dials of
// that entry. The result of ForceDirectories is not checked.
void ZynRasSetDialScript(const String& Entry, const TZynRasDialScript& Script) {
    ForceDirectories(ZynRasConnectionFolder());
    // Each '\0' appended through operator+ becomes a line separator, and the final two end the
    // list.
    String Lines = "Fails=" + String(Script.Fails ? "1" : "0") + '\0' +
                   "FailAt=" + IntToStr(static_cast<Int64>(Script.FailAt)) + '\0' +
                   "Error=" + IntToStr(static_cast<Int64>(Script.Error)) + '\0' +
                   "StepMs=" + IntToStr(static_cast<Int64>(Script.StepMs)) + '\0' + '\0';
    WritePrivateProfileSection(Entry.c_str(), Lines.c_str(), ScriptFile().c_str());
}

// When the file or a key is missing, the value keeps its TZynRasDialScript default. StepMs is
// capped at 10000 ms per state.
TZynRasDialScript ZynRasDialScript(const String& Entry) {
    TZynRasDialScript S;
    const String File = ScriptFile();
    if (!FileExists(File)) return S;
    const char* E = Entry.c_str();
    S.Fails = GetPrivateProfileInt(E, "Fails", 0, File.c_str()) != 0;
    S.FailAt = GetPrivateProfileInt(E, "FailAt", static_cast<Integer>(S.FailAt), File.c_str());
    S.Error = GetPrivateProfileInt(E, "Error", static_cast<Integer>(S.Error), File.c_str());
    S.StepMs = std::min<DWORD>(
        GetPrivateProfileInt(E, "StepMs", static_cast<Integer>(S.StepMs), File.c_str()), 10000);
    return S;
}

void ZynRasClearDialScripts() {
    DeleteFile(ScriptFile());
}

std::vector<TZynRasConnection> ZynRasConnections() {
    std::vector<TZynRasConnection> List;
    // Handles whose file has vanished or has no entry name are dropped.
    for (HRASCONN H : ConnectionHandles()) {
        TZynRasConnection C;
        if (ReadConnection(H, C)) List.push_back(C);
    }
    // In the order they were opened, as the system lists them.
    std::stable_sort(List.begin(), List.end(), [](const auto& A, const auto& B) {
        return A.Opened != B.Opened
                   ? A.Opened < B.Opened
                   : reinterpret_cast<uintptr_t>(A.Handle) < reinterpret_cast<uintptr_t>(B.Handle);
    });
    return List;
}

// Registers a connection that is already Connected, with no service thread and no walk. An empty
// phone book means the default one. Returns null when the file cannot be written.
HRASCONN ZynRasOpenExternal(const String& Entry, const String& Phonebook) {
    TZynRasConnection C;
    C.Handle = NewHandle();
    C.Entry = Entry;
    C.Phonebook = Phonebook.empty() ? ZynRasDefaultPhonebook() : Phonebook;
    C.State = RASCS_Connected;
    C.OwnerProcess = GetCurrentProcessId();
    C.Opened = NowUs();
    return WriteConnection(C) ? C.Handle : nullptr;
}

// Entries are matched by name across all phone books; only hang-ups that return 0 are counted.
int ZynRasHangUpEntry(const String& Entry) {
    int Count = 0;
    for (const TZynRasConnection& C : ZynRasConnections())
        if (SameText(C.Entry, Entry) && RasHangUp(C.Handle) == 0) ++Count;
    return Count;
}

DWORD RasDial(void*, const char* lpszPhonebook, RASDIALPARAMSA* lpRasDialParams,
              DWORD dwNotifierType, void* lpvNotifier, HRASCONN* lphRasConn) {
    if (!lphRasConn || !lpRasDialParams) return ERROR_INVALID_PARAMETER;
    *lphRasConn = nullptr;
    if (lpRasDialParams->dwSize != RASDIALPARAMS_SIZE_V400 &&
        lpRasDialParams->dwSize != RASDIALPARAMS_SIZE_V401)
        return ERROR_INVALID_SIZE;
    // A notifier is accepted only with notifier type 0.
    if (lpvNotifier && dwNotifierType != 0) return ERROR_INVALID_PARAMETER;
    const String Book = ZynRasPhonebookPath(lpszPhonebook);
    // strnlen bounds the name by the array, so a name that fills it without a nul is still read.
    const String Entry(lpRasDialParams->szEntryName,
                       strnlen(lpRasDialParams->szEntryName, sizeof lpRasDialParams->szEntryName));
    if (!RasDetail::EntryExists(Book, Entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // A connection for the same entry and book that has no error counts as busy. This includes a
    // dial still in progress, whose Error is 0; a failed dial does not block a redial.
    for (const TZynRasConnection& C : ZynRasConnections())
        if (SameText(C.Entry, Entry) && C.Phonebook == Book && C.Error == 0)
            return ERROR_PORT_NOT_AVAILABLE;

    auto Dial = std::make_unique<TDial>();
    Dial->Connection.Handle = NewHandle();
    Dial->Connection.Entry = Entry;
    Dial->Connection.Phonebook = Book;
    Dial->Connection.OwnerProcess = GetCurrentProcessId();
    Dial->Connection.Opened = NowUs();
    Dial->Script = ZynRasDialScript(Entry);
    Dial->Notifier = reinterpret_cast<RASDIALFUNC>(lpvNotifier);
    // The file is written before any state is walked, so the handle is listed and can be hung up
    // at once.
    if (!WriteConnection(Dial->Connection)) return ERROR_PORT_NOT_AVAILABLE;
    *lphRasConn = Dial->Connection.Handle;
    // A synchronous dial is never put in Running, so RasHangUp only deletes its file, which stays
    // after a failure until it is hung up.
    if (!Dial->Notifier) {
        // Without a notifier the dial is synchronous: the result is that of its last state.
        Walk(Dial.get());
        return Dial->Connection.Error;
    }
    TDials& D = Dials();
    // The lock is held while the thread starts; Walk's first wait blocks until RasDial returns, so
    // the dial is already in Running. Raw stays valid while Running, or RasHangUp's local, owns
    // the dial.
    std::lock_guard G(D.Lock);
    TDial* Raw = Dial.get();
    D.Running[Raw->Connection.Handle] = std::move(Dial);
    Raw->Thread = std::thread(Walk, Raw);
    return 0;
}

// Stops this process's dial and deletes the file under one lock, then wakes and joins the service
// thread outside it. A handle of another process only loses its file, and that process's walk then
// reports ERROR_USER_DISCONNECTION. Returns ERROR_INVALID_HANDLE only when there is neither a
// running dial nor a file.
DWORD RasHangUp(HRASCONN hrasconn) {
    TDials& D = Dials();
    std::unique_ptr<TDial> Dial;
    {
        std::lock_guard G(D.Lock);
        auto It = D.Running.find(hrasconn);
        if (It != D.Running.end()) {
            It->second->Stop = true;
            Dial = std::move(It->second);
            D.Running.erase(It);
        }
        // The file goes under the lock, so that the service thread cannot write it again.
        const String File = ConnectionFile(hrasconn);
        if (!hrasconn || !FileExists(File)) {
            if (!Dial) return ERROR_INVALID_HANDLE;
        } else {
            DeleteFile(File);
        }
    }
    D.Wake.notify_all();
    if (Dial && Dial->Thread.joinable()) Dial->Thread.join();
    return 0;
}

// State and error come from the connection file, so handles of other processes in the session are
// answered too. The device fields are always the fixed modem names.
DWORD RasGetConnectStatus(HRASCONN hrasconn, RASCONNSTATUSA* lprasconnstatus) {
    if (!lprasconnstatus) return ERROR_INVALID_PARAMETER;
    if (lprasconnstatus->dwSize != RASCONNSTATUS_SIZE) return ERROR_INVALID_SIZE;
    TZynRasConnection C;
    if (!hrasconn || !ReadConnection(hrasconn, C)) return ERROR_INVALID_HANDLE;
    lprasconnstatus->rasconnstate = C.State;
    lprasconnstatus->dwError = C.Error;
    std::snprintf(lprasconnstatus->szDeviceType, sizeof lprasconnstatus->szDeviceType, "%s",
                  "modem");
    std::snprintf(lprasconnstatus->szDeviceName, sizeof lprasconnstatus->szDeviceName, "%s",
                  "Standard Modem");
    return 0;
}

DWORD RasEnumConnections(RASCONNA* lprasconn, DWORD* lpcb, DWORD* lpcConnections) {
    if (!lpcb || !lpcConnections) return ERROR_INVALID_PARAMETER;
    // Only the size tag of the first array element is checked.
    if (lprasconn && lprasconn->dwSize != RASCONN_SIZE) return ERROR_INVALID_SIZE;
    // A dial that failed is no open connection, though its handle lives until it is hung up.
    std::vector<TZynRasConnection> Open;
    for (const TZynRasConnection& C : ZynRasConnections())
        if (C.Error == 0) Open.push_back(C);
    const DWORD Needed = static_cast<DWORD>(Open.size() * sizeof(RASCONNA));
    *lpcConnections = static_cast<DWORD>(Open.size());
    // A null array is always too small, even when there are no connections: Needed is then 0. With
    // three open connections, Needed is 3 * sizeof(RASCONNA), and the count is returned in either
    // case.
    if (!lprasconn || *lpcb < Needed) {
        *lpcb = Needed;
        return ERROR_BUFFER_TOO_SMALL;
    }
    *lpcb = Needed;
    for (size_t I = 0; I < Open.size(); ++I) {
        RASCONNA& R = lprasconn[I];
        R.dwSize = RASCONN_SIZE;
        R.hrasconn = Open[I].Handle;
        std::snprintf(R.szEntryName, sizeof R.szEntryName, "%s", Open[I].Entry.c_str());
        std::snprintf(R.szDeviceType, sizeof R.szDeviceType, "%s", "modem");
        std::snprintf(R.szDeviceName, sizeof R.szDeviceName, "%s", "Standard Modem");
    }
    return 0;
}
