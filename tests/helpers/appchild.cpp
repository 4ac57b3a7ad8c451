// A program built on the class library for the tests of starting documents, the macro
// channel and the application manager. It reports on standard output, or into the file that
// ZYN_APPCHILD_LOG names, and stays until told to go.
//
//   appchild report FILE ARGS...   runs a main form briefly and writes to FILE one line per
//                                  argument ("arg:..."), the start-up show command
//                                  ("show:N" or "show:none") and the main form's state
//                                  ("state:wsMinimized", "visible:1")
//   appchild serve TOPIC ARGS...   serves TOPIC of its service (the program's name) with a
//                                  TDdeServerConv: prints "ready", each argument ("arg:..."),
//                                  each macro line ("macro:...") and "open"/"close" for
//                                  conversations; the macro [quit()] ends it
//   appchild manager OPTIONS...    a main form with a TZYNAppManager, configured by
//                                  --max N, --action aExit|aRestore|aRestoreAndExit|aNone,
//                                  --store (the abnormal-end flag in the registry),
//                                  --tray always|minimized, --restore single|double,
//                                  --assoc LIST (applied at start), --veto (refuses the end
//                                  of the session), --minimized; prints "ready" once loaded
//                                  and one line per event; the macro [quit()] ends it
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/rtl/cmdline.h"
#include "platform/vcl/application.h"
#include "platform/vcl/ddeman.h"
#include "platform/vcl/forms.h"
#include "platform/win32/process.h"
#include "system/zyntappmanager.h"

namespace {

// Lines go to the file named by ZYN_APPCHILD_LOG when it is set (a program the shell started
// shares the test's standard output), else to standard output.
void Say(const std::string& Line) {
    if (const char* Log = std::getenv("ZYN_APPCHILD_LOG"); Log && *Log) {
        std::ofstream(Log, std::ios::app) << Line << "\n";
        return;
    }
    std::fputs((Line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

const char* StateName(TWindowState State) {
    switch (State) {
        case wsMinimized: return "wsMinimized";
        case wsMaximized: return "wsMaximized";
        default: return "wsNormal";
    }
}

// Shows the main form as the start-up asks, lets the loop turn once and writes what it saw.
int Report(const std::string& File) {
    TForm* Main = nullptr;
    Application->CreateForm(Main);
    Main->SetCaption("appchild report");
    PostMessage(Application->GetHandle(), WM_CLOSE, 0, 0);
    Application->Run();
    std::ofstream Out(File);
    for (int I = 3; I <= ParamCount(); ++I) Out << "arg:" << ParamStr(I) << "\n";
    STARTUPINFOA Si{};
    GetStartupInfoA(&Si);
    Out << "show:"
        << ((Si.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(Si.wShowWindow) : "none") << "\n";
    Out << "state:" << StateName(Main->GetWindowState()) << "\n";
    return 0;
}

int Serve(const std::string& Topic) {
    TForm* Main = nullptr;
    Application->CreateForm(Main);
    Application->SetShowMainForm(false);
    auto* Conv = new TDdeServerConv(Main);
    Conv->SetOnOpen([](TObject*) { Say("open"); });
    Conv->SetOnClose([](TObject*) { Say("close"); });
    Conv->SetOnExecuteMacro([](TObject*, TStrings* Msg) {
        for (Integer I = 0; I < Msg->GetCount(); ++I) {
            Say("macro:" + Msg->Get(I));
            if (Msg->Get(I) == "[quit()]") Application->Terminate();
        }
    });
    Conv->SetName(Topic);
    if (!Conv->GetServing()) {
        Say("error:" + Conv->GetServeError());
        return 3;
    }
    for (int I = 3; I <= ParamCount(); ++I) Say("arg:" + ParamStr(I));
    Say("ready");
    Application->Run();
    return 0;
}

// The value after an option, or empty.
std::string Option(int argc, char** argv, const std::string& Name) {
    for (int I = 2; I + 1 < argc; ++I)
        if (Name == argv[I]) return argv[I + 1];
    return std::string();
}

bool Flag(int argc, char** argv, const std::string& Name) {
    for (int I = 2; I < argc; ++I)
        if (Name == argv[I]) return true;
    return false;
}

int Manager(int argc, char** argv) {
    TForm* Main = nullptr;
    Application->CreateForm(Main);
    Main->SetCaption("appchild manager");
    auto* Store = new TZYNStoreData(Main);
    Store->GetDataStore()->GetRegistry()->SetPath("Software\\ZynTests\\AppChild");
    auto* M = new TZYNAppManager(Main);
    M->SetOnNewInstance([](TObject*, Integer N) { Say("newinstance:" + std::to_string(N)); });
    M->SetOnMaxInstance([](TObject*, Integer N) { Say("maxinstance:" + std::to_string(N)); });
    M->SetOnIllegalAbort([](TObject*) { Say("illegalabort"); });
    M->SetOnFileOpen([](TObject*, const String& File) { Say("fileopen:" + File); });
    M->SetOnDDEMacro([](TObject*, const String& Command, const String& Argument) {
        Say("macro:" + Command + " " + Argument);
        if (Command == "quit") Application->Terminate();
    });
    M->SetOnRestore([](TObject*) { Say("restore"); });
    M->SetOnMinimize([](TObject*) { Say("minimize"); });
    M->SetOnTrayClick([](TObject*) { Say("trayclick"); });
    M->SetOnDisplayChange([](TObject*, Integer Bits, Word W, Word H) {
        Say("displaychange:" + std::to_string(Bits) + " " + std::to_string(W) + "x" +
            std::to_string(H));
    });
    const bool Veto = Flag(argc, argv, "--veto");
    M->SetOnEndWindows([Veto](TObject*, bool& End) {
        End = !Veto;
        Say(Veto ? "endwindows:veto" : "endwindows:yes");
    });
    if (const std::string Max = Option(argc, argv, "--max"); !Max.empty())
        M->GetInstances()->SetMax(Byte(std::stoi(Max)));
    if (const std::string Action = Option(argc, argv, "--action"); !Action.empty()) {
        const TZYNIAction Actions[] = {aRestoreAndExit, aRestore, aExit, aNone};
        const char* Names[] = {"aRestoreAndExit", "aRestore", "aExit", "aNone"};
        for (int I = 0; I < 4; ++I)
            if (Action == Names[I]) M->GetInstances()->SetAction(Actions[I]);
    }
    if (Flag(argc, argv, "--store")) M->SetParamStore(Store);
    if (const std::string List = Option(argc, argv, "--assoc"); !List.empty()) {
        M->GetAssociations()->SetExtensions(List);
        M->GetAssociations()->SetApplyOnRun(true);
    }
    const std::string Restore = Option(argc, argv, "--restore");
    M->GetTrayIcon()->SetAppRestore(Restore == "single"   ? OnSingleClick
                                    : Restore == "double" ? OnDoubleClick
                                                          : NoRestore);
    const std::string Tray = Option(argc, argv, "--tray");
    if (Tray == "always") M->GetTrayIcon()->SetActive(tsAlways);
    if (Tray == "minimized") M->GetTrayIcon()->SetActive(tsOnMinimized);
    if (Flag(argc, argv, "--minimized")) Main->SetWindowState(wsMinimized);
    M->Loaded();
    Say("ready");
    Application->Run();
    Say("ended");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string Cmd = argc > 1 ? argv[1] : "";
    if (Cmd == "report" && argc >= 3) return Report(argv[2]);
    if (Cmd == "serve" && argc >= 3) return Serve(argv[2]);
    if (Cmd == "manager") return Manager(argc, argv);
    std::fprintf(stderr, "appchild: unknown command %s\n", Cmd.c_str());
    return 2;
}
