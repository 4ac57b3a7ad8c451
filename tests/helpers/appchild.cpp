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
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/rtl/cmdline.h"
#include "platform/vcl/application.h"
#include "platform/vcl/ddeman.h"
#include "platform/vcl/forms.h"
#include "platform/win32/process.h"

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

}  // namespace

int main(int argc, char** argv) {
    const std::string Cmd = argc > 1 ? argv[1] : "";
    if (Cmd == "report" && argc >= 3) return Report(argv[2]);
    if (Cmd == "serve" && argc >= 3) return Serve(argv[2]);
    std::fprintf(stderr, "appchild: unknown command %s\n", Cmd.c_str());
    return 2;
}
