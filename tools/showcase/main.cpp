// Runs every scene and writes out/showcase/index.html: what the suite is, then each scene with
// what it shows, its pictures, what it printed, and its checks folded below.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/showcase/showcase.h"

// A function-local static is built on its first call, so the list exists whenever any static
// object calls it during start-up.
std::vector<TScene>& Scenes() {
    static std::vector<TScene> List;
    return List;
}

// Cuts a path down to its part from the last "tools/showcase/": "/src/zyn/tools/showcase/main.cpp"
// gives "tools/showcase/main.cpp"; a path without that part comes back whole.
String SourceRelative(const char* File) {
    const String Path = File;
    const auto At = Path.rfind("tools/showcase/");
    return At == String::npos ? Path : Path.substr(At);
}

namespace {

// Replaces the four characters that HTML gives a meaning to inside text and double-quoted
// attributes; every other character is copied.
String Escape(const String& S) {
    String Out;
    for (char C : S) {
        switch (C) {
            case '<': Out += "&lt;"; break;
            case '>': Out += "&gt;"; break;
            case '&': Out += "&amp;"; break;
            case '"': Out += "&quot;"; break;
            default: Out += C;
        }
    }
    return Out;
}

// The showcase keeps its registry, INI files and desktop session beside its report, so that
// running it never touches the user's own settings.
void UsePrivateFolders(const std::filesystem::path& Out) {
    // For each of the two variables the folder under Out is emptied, made again and named by the
    // variable, so every run starts from an empty profile and session.
    for (auto [Variable, Folder] : {std::pair{"ZYN_PROFILE", "profile"}, {"ZYN_SESSION", "session"}}) {
        std::filesystem::remove_all(Out / Folder);
        std::filesystem::create_directories(Out / Folder);
        setenv(Variable, (Out / Folder).c_str(), 1);
    }
}

const char* const Style =
    "body{font-family:sans-serif;margin:2em auto;max-width:72em;line-height:1.4}"
    "pre{background:#f4f4f4;padding:1em;overflow-x:auto}"
    "img{max-width:100%;border:1px solid #ccc}.pass{color:#070}.fail{color:#b00}"
    "details{margin:0.5em 0 2em}summary{cursor:pointer;color:#444}"
    ".links a{margin-right:1em}";

const char* const Introduction =
    "<p>zyn is a suite of reusable desktop-application components in C++20: a value store over "
    "the registry and INI files, window hooks, schedulers and timed threads, a command pipe, a "
    "disk monitor, a painted form background, and POP3/SMTP mail with MIME attachments and "
    "UU/XX/base64 coding. It carries its own class library (components, form files, forms and "
    "controls) and a model of the operating system they were designed for: windows, messages "
    "and a virtual screen, a registry in SQLite, processes and pipes, change notification. "
    "Everything here runs headless.</p>\n"
    "<p>Each scene below runs one capability for real &mdash; real files, real processes, real "
    "mail servers on this machine, pixels drawn on the virtual screen &mdash; and checks the "
    "result. Its source and the page of the docs that explains the part are linked beside it; "
    "the checks it made are folded below its result.</p>\n";

// Anchors count from 1: index 0 gives "scene1".
String SceneAnchor(size_t Index) { return "scene" + std::to_string(Index + 1); }

// One list entry per scene, linking to its heading, with the summary after a dash when there is
// one.
String Contents() {
    String Html = "<h2>Scenes</h2>\n<ol>\n";
    for (size_t I = 0; I < Scenes().size(); ++I) {
        const TScene& S = Scenes()[I];
        Html += "<li><a href=\"#" + SceneAnchor(I) + "\">" + Escape(S.Title) + "</a>";
        if (!S.Summary.empty()) Html += " &mdash; " + Escape(S.Summary);
        Html += "</li>\n";
    }
    return Html + "</ol>\n";
}

// The heading carries the pass or fail class and the anchor from SceneAnchor; source and doc links
// are made relative to the report's folder.
String SceneHtml(size_t Index, const TScene& Scene, const TSceneReport& Report) {
    String Html = "<h2 id=\"" + SceneAnchor(Index) + "\" class=\"" +
                  (Report.Passed ? "pass" : "fail") + "\">" + Escape(Scene.Title) +
                  (Report.Passed ? " &mdash; passed" : " &mdash; FAILED") + "</h2>\n";
    if (!Scene.Summary.empty()) Html += "<p>" + Escape(Scene.Summary) + "</p>\n";
    // The report sits in out/showcase: the tree is two folders up.
    Html += "<p class=\"links\"><a href=\"../../" + Escape(Scene.Source) + "\">source</a>";
    if (!Scene.Doc.empty())
        Html += "<a href=\"../../" + Escape(Scene.Doc) + "\">" + Escape(Scene.Doc) + "</a>";
    Html += "</p>\n";
    for (const String& Picture : Report.Pictures)
        Html += "<p><img src=\"" + Escape(Picture) + "\" alt=\"" + Escape(Picture) + "\"></p>\n";
    if (!Report.Text.empty()) Html += "<pre>" + Escape(Report.Text) + "</pre>\n";
    String Failed, Passed;
    // A line starting with "ok: " is a passed check and every other line a failed one.
    for (const String& Line : Report.Checks) (Line.rfind("ok: ", 0) == 0 ? Passed : Failed) += Line + "\n";
    // Failed checks are shown in the open, and again with the passed ones in the folded list,
    // whose count is every check.
    if (!Failed.empty()) Html += "<pre class=\"fail\">" + Escape(Failed) + "</pre>\n";
    Html += "<details><summary>" + std::to_string(Report.Checks.size()) +
            " checks</summary><pre>" + Escape(Passed + Failed) + "</pre></details>\n";
    return Html;
}

}  // namespace

// "--live" opens the forms with an optional state folder, any other argument starting with "-"
// prints the usage, and anything else names the output folder.
int main(int argc, char** argv) {
    if (argc > 1 && String(argv[1]) == "--live") {
        // The live forms keep their registry and session in a folder of their own too.
        const std::filesystem::path Out = argc > 2 ? argv[2] : "out/showcase-live";
        std::filesystem::create_directories(Out);
        // The path is made absolute, so the variables name the folder whatever the current folder
        // later is.
        UsePrivateFolders(std::filesystem::absolute(Out));
        return RunLive();
    }
    if (argc > 1 && argv[1][0] == '-') {
        std::cout << "Usage: zynshowcase [OUTPUT_FOLDER]\n"
                     "       zynshowcase --live [STATE_FOLDER]\n"
                     "Runs every scene and writes OUTPUT_FOLDER/index.html (default "
                     "out/showcase) with the pictures beside it. With --live, opens the "
                     "showcase's forms on the real display instead.\n";
        // --help and -h exit with 0; any other option, such as "-x", exits with 2.
        return String(argv[1]) == "--help" || String(argv[1]) == "-h" ? 0 : 2;
    }
    const std::filesystem::path Out = argc > 1 ? argv[1] : "out/showcase";
    std::filesystem::create_directories(Out);
    UsePrivateFolders(std::filesystem::absolute(Out));

    String Body;
    int Failed = 0;
    for (size_t I = 0; I < Scenes().size(); ++I) {
        const TScene& Scene = Scenes()[I];
        TSceneReport Report;
        // An exception in a scene becomes a failed check, so the other scenes still run and the
        // report is still written.
        try {
            Scene.Run(Report, Out.string());
        } catch (const std::exception& E) {
            Report.Check(false, String("unexpected exception: ") + E.what());
        }
        // Counts failed scenes, not failed checks.
        Failed += Report.Passed ? 0 : 1;
        std::cout << (Report.Passed ? "[pass] " : "[FAIL] ") << Scene.Title << "\n";
        Body += SceneHtml(I, Scene, Report);
    }
    const String Html = String("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">") +
                        "<title>zyn showcase</title><style>" + Style +
                        "</style></head><body>\n<h1>zyn showcase</h1>\n" + Introduction +
                        Contents() + Body + "</body></html>\n";
    // The page is written after every scene has run, with the contents list before the scenes.
    std::ofstream(Out / "index.html") << Html;
    std::cout << "report: " << (Out / "index.html").string() << "\n";
    // Exit code 1 when any scene failed.
    return Failed == 0 ? 0 : 1;
}
