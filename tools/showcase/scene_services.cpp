// A console command run through the command pipe, and a folder watched by the disk monitor
// while files are created, renamed and deleted.
#include <fstream>

#include "platform/classes/thread.h"
#include "platform/rtl/files.h"
#include "system/zyntcmdpipe.h"
#include "system/zyntdiskmonitor.h"
#include "tools/showcase/showcase.h"

namespace {

// Runs CheckSynchronize with a 10 ms wait until Done is true or Milliseconds is reached, so queued
// synchronized events run on this thread; a limit of 5000 allows up to 500 rounds.
void Pump(const std::function<bool()>& Done, int Milliseconds) {
    for (int Waited = 0; !Done() && Waited < Milliseconds; Waited += 10) CheckSynchronize(10);
}

TSceneRegistration PipeScene{
    "Command pipe: a console command's output arrives as events",
    "A console program runs without a window; its output arrives in OnReceiveData and its end in "
    "OnFinished.",
    "docs/services.md", [](TSceneReport& R, const String&) {
        TZYNCmdPipe Pipe(nullptr);
        String Out, Err;
        int Finished = 0;
        Pipe.SetOnReceiveData([&](TObject*, const String& Data) { Out += Data; });
        Pipe.SetOnErrorData([&](TObject*, const String& Data) { Err += Data; });
        Pipe.SetOnFinished([&](TObject*) { ++Finished; });
        // The command prints the first three entries of /usr, writes "warning" to standard error
        // and exits with 2, matching the three checks.
        const String Command = "sh -c \"ls -1 /usr | head -3; echo warning >&2; exit 2\"";
        Pipe.Execute(Command, "/");
        // If OnFinished never fires, Pump gives up after 5 s and Finished stays 0, failing the
        // first check.
        Pump([&] { return Finished > 0; }, 5000);
        R.Text += "command: " + Command + "\nstandard output:\n" + Out + "standard error:\n" + Err +
                  "exit code: " + std::to_string(Pipe.GetExitCode()) + "\n\n";
        R.Check(Finished == 1, "OnFinished fired once, after the output");
        R.Check(!Out.empty() && Err == "warning\n", "output and errors arrive separately");
        R.Check(Pipe.GetExitCode() == 2, "the exit code is kept");

        // The same pipe is reused for a second run; Out is cleared but Err keeps the first run's
        // text.
        Finished = 0;
        Out.clear();
        // sh with no script reads commands from standard input; the exit line ends it so
        // OnFinished can fire.
        Pipe.Execute("sh", "");
        Pipe.SendData("echo answered through standard input\nexit\n");
        Pump([&] { return Finished > 0; }, 5000);
        R.Text += "sent to sh: echo answered through standard input\ngot: " + Out + "\n";
        R.Check(Out == "answered through standard input\n", "SendData reaches the program");
    }};

TSceneRegistration MonitorScene{
    "Disk monitor: a watched folder reports its changes",
    "Files created, changed and removed in a watched folder fire OnChangeOccured.",
    "docs/services.md", [](TSceneReport& R, const String& OutDir) {
        const String Folder = IncludeTrailingPathDelimiter(OutDir) + "watched";
        ForceDirectories(Folder);
        TZYNDiskMonitor Monitor(nullptr);
        TZYNDiskLocation* L = Monitor.GetLocations()->Add();
        L->SetLocation(Folder);
        int Changes = 0;
        L->SetOnChangeOccured([&](TObject* Sender) {
            ++Changes;
            R.Text += "  OnChangeOccured from " +
                      static_cast<TZYNDiskLocation*>(Sender)->GetDisplayName() + "\n";
        });
        // Done is always false, so Pump waits the full 200 ms before the first change.
        Pump([] { return false; }, 200);
        // Each step needs exactly one event within 2 s; the 150 ms wait afterwards lets trailing
        // events arrive, and any extra one shows in the final count of 3.
        auto Step = [&](const String& What, const std::function<void()>& Action) {
            R.Text += What + "\n";
            const int Before = Changes;
            Action();
            Pump([&] { return Changes > Before; }, 2000);
            R.Check(Changes == Before + 1, What + " fired the event once");
            Pump([] { return false; }, 150);
        };
        Step("create a.txt", [&] { std::ofstream(Folder + "/a.txt") << "a"; });
        Step("rename a.txt to b.txt", [&] { RenameFile(Folder + "/a.txt", Folder + "/b.txt"); });
        Step("delete b.txt", [&] { DeleteFile(Folder + "/b.txt"); });
        // With the location disabled, a new file and 300 ms of pumping must leave the count at 3,
        // one per step.
        L->SetEnabled(false);
        std::ofstream(Folder + "/while-paused.txt") << "x";
        Pump([] { return false; }, 300);
        R.Check(Changes == 3, "a paused location reports nothing");
        DeleteFile(Folder + "/while-paused.txt");
    }};

}  // namespace
