// zyndesk broadcast | end: messages to every top-level window of the session.
#include <cctype>
#include <iostream>

#include "platform/win32/session.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// Implements the zyndesk "broadcast" and "end" commands, which both report through PrintAnswers,
// one tab-separated line per window: handle, process id, result (or "no answer"), class and title.
// Broadcast looks the message name up in the Named table and builds the lParam that device and
// setting changes carry; any other text is parsed as a message number. End turns its words into
// EWX flags, passes them to ZynEndSession and prints whether the session ended or was vetoed. The
// static Commands object registers both commands with their help texts.
void PrintAnswers(const std::vector<TZynBroadcastAnswer>& Answers) {
    for (const auto& A : Answers)
        std::cout << ZynDeskHandle(A.Window) << "\t" << A.ProcessId << "\t"
                  << (A.Answered ? std::to_string(A.Result) : std::string("no answer")) << "\t"
                  << A.ClassName << "\t" << A.Title << "\n";
}

// One named message: its message number and the fixed wParam it is always sent with.
struct TNamed {
    const char* Name;
    UINT Msg;
    WPARAM WParam;
};

// The media entries need a drive-letter argument and settingchange takes an optional text; every
// other entry is sent with lParam 0 and takes no arguments.
constexpr TNamed Named[] = {
    {"fontchange", WM_FONTCHANGE, 0},
    {"settingchange", WM_SETTINGCHANGE, 0},
    {"compacting", WM_COMPACTING, 0x1000},
    {"userchanged", WM_USERCHANGED, 0},
    {"suspend", WM_POWERBROADCAST, PBT_APMSUSPEND},
    {"standby", WM_POWERBROADCAST, PBT_APMSTANDBY},
    {"resume", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND},
    {"resume-critical", WM_POWERBROADCAST, PBT_APMRESUMECRITICAL},
    {"resume-automatic", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC},
    {"battery-low", WM_POWERBROADCAST, PBT_APMBATTERYLOW},
    {"media-arrival", WM_DEVICECHANGE, DBT_DEVICEARRIVAL},
    {"media-removal", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE},
};

int Broadcast(const TZynDeskArgs& Args) {
    if (Args.empty()) return ZynDeskUsage("broadcast", "which message?");
    const std::string& What = Args[0];
    for (const TNamed& N : Named) {
        if (What != N.Name) continue;
        // Exactly one letter is accepted. For example "e" gives 'E' - 'A' = 4, so the volume
        // record's unit mask is 1 << 4 = 0x10.
        if (N.Msg == WM_DEVICECHANGE) {
            if (Args.size() != 2 || Args[1].size() != 1 || !std::isalpha(static_cast<unsigned char>(Args[1][0])))
                return ZynDeskUsage("broadcast", What + " needs a drive letter");
            const int Drive = std::toupper(static_cast<unsigned char>(Args[1][0])) - 'A';
            // V is a local, and its address is passed as lParam, so it stays valid only while
            // ZynBroadcast runs.
            DEV_BROADCAST_VOLUME V{sizeof V, DBT_DEVTYP_VOLUME, 0, 1u << Drive, DBTF_MEDIA};
            PrintAnswers(ZynBroadcast(N.Msg, N.WParam, reinterpret_cast<LPARAM>(&V)));
            return ExitDone;
        }
        if (N.Msg == WM_SETTINGCHANGE) {
            if (Args.size() > 2) return ZynDeskUsage("broadcast", "settingchange takes one text");
            // Without AREA, lParam is 0. With one, the pointer to Area's characters is used, which
            // stays valid until this block ends.
            const std::string Area = Args.size() == 2 ? Args[1] : std::string();
            PrintAnswers(ZynBroadcast(N.Msg, 0,
                                      Area.empty() ? 0 : reinterpret_cast<LPARAM>(Area.c_str())));
            return ExitDone;
        }
        if (Args.size() != 1) return ZynDeskUsage("broadcast", What + " takes no arguments");
        PrintAnswers(ZynBroadcast(N.Msg, N.WParam, 0));
        return ExitDone;
    }
    // A name not found in Named must be a message number from 1 to 0xFFFF, optionally followed by
    // wParam and lParam numbers that default to 0. For example "1024 5" sends message 1024 with
    // wParam 5 and lParam 0.
    long long Msg = 0, W = 0, L = 0;
    if (!ZynDeskParseNumber(What, Msg) || Msg <= 0 || Msg > 0xFFFF || Args.size() > 3 ||
        (Args.size() > 1 && !ZynDeskParseNumber(Args[1], W)) ||
        (Args.size() > 2 && !ZynDeskParseNumber(Args[2], L)))
        return ZynDeskUsage("broadcast", "unknown message '" + What + "'");
    PrintAnswers(ZynBroadcast(static_cast<UINT>(Msg), static_cast<WPARAM>(W), static_cast<LPARAM>(L)));
    return ExitDone;
}

int End(const TZynDeskArgs& Args) {
    // With no arguments the session is logged off.
    UINT Flags = EWX_LOGOFF;
    // A later mode word replaces an earlier one but keeps EWX_FORCE, in any order. "--force
    // reboot" and "reboot --force" both give EWX_FORCE | EWX_REBOOT, and "poweroff" is
    // EWX_SHUTDOWN plus EWX_POWEROFF.
    for (const auto& A : Args) {
        if (A == "logoff")
            Flags = (Flags & EWX_FORCE) | EWX_LOGOFF;
        else if (A == "shutdown")
            Flags = (Flags & EWX_FORCE) | EWX_SHUTDOWN;
        else if (A == "reboot")
            Flags = (Flags & EWX_FORCE) | EWX_REBOOT;
        else if (A == "poweroff")
            Flags = (Flags & EWX_FORCE) | EWX_SHUTDOWN | EWX_POWEROFF;
        else if (A == "--force")
            Flags |= EWX_FORCE;
        else
            return ZynDeskUsage("end", "unexpected '" + A + "'");
    }
    const TZynSessionEnd End = ZynEndSession(Flags);
    PrintAnswers(End.Answers);
    std::cout << (End.Ended ? "ended" : "vetoed") << "\n";
    // A veto is reported as ExitRefused (1), matching the help text.
    return End.Ended ? ExitDone : ExitRefused;
}

// Registered at static initialisation through the TZynDeskCommands constructor.
const TZynDeskCommands Commands{
    {"broadcast", "MESSAGE [ARGUMENTS]", "sends a message to every top-level window",
     "Sends a message to every top-level window of the session (hidden ones too) and prints\n"
     "how each answered: handle, process id, result (or \"no answer\"), class, title.\n"
     "MESSAGE is fontchange, settingchange [AREA], compacting, userchanged, suspend,\n"
     "standby, resume, resume-critical, resume-automatic, battery-low, media-arrival DRIVE,\n"
     "media-removal DRIVE (a volume record with the media flag for that drive letter), or a\n"
     "message number with WPARAM and LPARAM numbers.\n",
     Broadcast},
    {"end", "[logoff|shutdown|reboot|poweroff] [--force]", "ends the session",
     "Asks every top-level window whether the session may end (WM_QUERYENDSESSION), prints\n"
     "the answers, and tells all of them the outcome (WM_ENDSESSION). A single window that\n"
     "answers 0 keeps the session: \"vetoed\", exit code 1. --force asks no one. The end is\n"
     "recorded in the session; the machine itself is never touched.\n",
     End},
};

}  // namespace
