// Broadcasts that collect answers, and the end of the session: every top-level window is asked
// with WM_QUERYENDSESSION, a single veto keeps the session, and all are told the outcome with
// WM_ENDSESSION. What was asked is recorded in the session folder ("ends"); the machine is
// never touched.
#include <cstdlib>

#include "platform/win32/display.h"
#include "platform/win32/security.h"
#include "platform/win32/session_internal.h"

using namespace SessionDetail;

namespace {

// Builds one tab-separated line of seven fields: the tag, window, process id, answered flag,
// result, and the escaped class name and title. ZynSessionEnds reads the line back only when it
// has exactly these seven fields.
String AnswerLine(const TZynBroadcastAnswer& A) {
    return "answer\t" + HandleText(A.Window) + "\t" + std::to_string(A.ProcessId) + "\t" +
           (A.Answered ? "1" : "0") + "\t" + std::to_string(A.Result) + "\t" +
           Escape(A.ClassName) + "\t" + Escape(A.Title);
}

void Record(const TZynSessionEnd& End) {
    // The session lock is held across the read and the rewrite of "ends", so two records written
    // at once do not lose one another. The end line is followed by its answer lines, which attach
    // to it when read back.
    TZynSessionLock Session;
    auto Lines = ReadLines("ends");
    Lines.push_back("end\t" + std::to_string(End.Flags) + "\t" + std::to_string(End.Reason) + "\t" +
                    std::to_string(End.ProcessId) + "\t" + (End.Ended ? "1" : "0"));
    for (const auto& A : End.Answers) Lines.push_back(AnswerLine(A));
    WriteLines("ends", Lines);
}

LPARAM EndSessionLParam(UINT Flags) {
    // Shutdown, reboot and power-off send 0; any other end, such as a logoff, sends
    // ENDSESSION_LOGOFF.
    return (Flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) ? 0 : ENDSESSION_LOGOFF;
}

}  // namespace

std::vector<TZynBroadcastAnswer> ZynBroadcast(UINT Msg, WPARAM wParam, LPARAM lParam,
                                              DWORD TimeoutMs) {
    std::vector<TZynBroadcastAnswer> Out;
    std::vector<HWND> Foreign;
    std::vector<size_t> ForeignIndex;
    for (const TZynSessionWindow& W : ZynSessionWindows()) {
        TZynBroadcastAnswer A;
        A.Window = W.Handle;
        A.ClassName = W.ClassName;
        A.Title = W.Title;
        A.ProcessId = W.ProcessId;
        // Windows for which IsForeign holds are gathered and sent to in one RemoteSendMany call
        // after the loop. The other windows are sent to one by one here, each with its own
        // timeout.
        if (IsForeign(W.Handle)) {
            Foreign.push_back(W.Handle);
            // ForeignIndex keeps each foreign window's place in Out, so its answer lands on the
            // right entry and Out stays in session-window order.
            ForeignIndex.push_back(Out.size());
        } else {
            DWORD_PTR R = 0;
            A.Answered =
                SendMessageTimeout(W.Handle, Msg, wParam, lParam, SMTO_NORMAL, TimeoutMs, &R) != 0;
            A.Result = static_cast<LRESULT>(R);
        }
        Out.push_back(A);
    }
    std::vector<bool> Answered;
    std::vector<LRESULT> Results;
    RemoteSendMany(Foreign, Msg, wParam, lParam, TimeoutMs, Answered, Results);
    for (size_t I = 0; I < Foreign.size(); ++I) {
        Out[ForeignIndex[I]].Answered = Answered[I];
        Out[ForeignIndex[I]].Result = Results[I];
    }
    return Out;
}

namespace {

TZynSessionEnd RunEnd(UINT Flags, DWORD Reason, DWORD TimeoutMs) {
    TZynSessionEnd End;
    End.Flags = Flags;
    End.Reason = Reason;
    End.ProcessId = GetCurrentProcessId();
    const LPARAM L = EndSessionLParam(Flags);
    End.Ended = true;
    // With EWX_FORCE no window is asked, Answers stays empty and the session ends; WM_ENDSESSION
    // is still sent.
    if (!(Flags & EWX_FORCE)) {
        End.Answers = ZynBroadcast(WM_QUERYENDSESSION, 0, L, TimeoutMs);
        // A window that does not answer in time does not keep the session: only a 0 does.
        for (const auto& A : End.Answers)
            if (A.Answered && A.Result == 0) End.Ended = false;
    }
    // WM_ENDSESSION carries TRUE when the session ends and FALSE after a veto, with the same
    // lParam as the question.
    ZynBroadcast(WM_ENDSESSION, End.Ended ? TRUE : FALSE, L, TimeoutMs);
    Record(End);
    // A restart brings in the display mode stored in the registry.
    if (End.Ended && (Flags & EWX_REBOOT)) ChangeDisplaySettings(nullptr, 0);
    return End;
}

}  // namespace

TZynSessionEnd ZynEndSession(UINT Flags, DWORD TimeoutMs) {
    // Join's result is not checked here, unlike in ExitWindowsEx, and the reason recorded is 0.
    Join();
    return RunEnd(Flags, 0, TimeoutMs);
}

BOOL ExitWindowsEx(UINT uFlags, DWORD dwReason) {
    // Only shutdown, reboot and power-off need SE_SHUTDOWN_NAME; a logoff goes ahead without it.
    const bool NeedsPrivilege = (uFlags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) != 0;
    if (NeedsPrivilege && !ZynPrivilegeEnabled(SE_SHUTDOWN_NAME)) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    if (!Join()) return FALSE;
    // The outcome is not returned: TRUE means the end was run and recorded, even when a window
    // vetoed it.
    RunEnd(uFlags, dwReason, 5000);
    return TRUE;
}

std::vector<TZynSessionEnd> ZynSessionEnds() {
    std::vector<TZynSessionEnd> Out;
    for (const String& L : ReadLines("ends")) {
        const auto F = SplitFields(L);
        if (F[0] == "end" && F.size() == 5) {
            TZynSessionEnd E;
            E.Flags = static_cast<UINT>(std::strtoul(F[1].c_str(), nullptr, 10));
            E.Reason = static_cast<DWORD>(std::strtoul(F[2].c_str(), nullptr, 10));
            E.ProcessId = static_cast<DWORD>(std::strtoul(F[3].c_str(), nullptr, 10));
            E.Ended = F[4] == "1";
            Out.push_back(E);
        } else if (F[0] == "answer" && F.size() == 7 && !Out.empty()) {
            TZynBroadcastAnswer A;
            A.Window = HandleFrom(F[1]);
            A.ProcessId = static_cast<DWORD>(std::strtoul(F[2].c_str(), nullptr, 10));
            A.Answered = F[3] == "1";
            A.Result = static_cast<LRESULT>(std::strtoll(F[4].c_str(), nullptr, 10));
            A.ClassName = Unescape(F[5]);
            A.Title = Unescape(F[6]);
            Out.back().Answers.push_back(A);
        }
    }
    return Out;
}
