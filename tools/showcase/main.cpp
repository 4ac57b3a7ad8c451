// Runs every scene and writes out/showcase/index.html.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/showcase/showcase.h"

std::vector<TScene>& Scenes() {
    static std::vector<TScene> List;
    return List;
}

namespace {

String Escape(const String& S) {
    String Out;
    for (char C : S) {
        switch (C) {
            case '<': Out += "&lt;"; break;
            case '>': Out += "&gt;"; break;
            case '&': Out += "&amp;"; break;
            default: Out += C;
        }
    }
    return Out;
}

// The showcase keeps its registry, INI files and desktop session beside its report, so that
// running it never touches the user's own settings.
void UsePrivateFolders(const std::filesystem::path& Out) {
    for (auto [Variable, Folder] : {std::pair{"ZYN_PROFILE", "profile"}, {"ZYN_SESSION", "session"}}) {
        std::filesystem::remove_all(Out / Folder);
        std::filesystem::create_directories(Out / Folder);
        setenv(Variable, (Out / Folder).c_str(), 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path Out = argc > 1 ? argv[1] : "out/showcase";
    std::filesystem::create_directories(Out);
    UsePrivateFolders(std::filesystem::absolute(Out));

    String Html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Showcase</title>"
        "<style>body{font-family:sans-serif;margin:2em}pre{background:#f4f4f4;padding:1em}"
        ".pass{color:#070}.fail{color:#b00}</style></head><body>\n<h1>Showcase</h1>\n";
    int Failed = 0;
    for (const TScene& Scene : Scenes()) {
        TSceneReport Report;
        try {
            Scene.Run(Report, Out.string());
        } catch (const std::exception& E) {
            Report.Check(false, String("unexpected exception: ") + E.what());
        }
        Failed += Report.Passed ? 0 : 1;
        std::cout << (Report.Passed ? "[pass] " : "[FAIL] ") << Scene.Title << "\n";
        Html += "<h2 class=\"" + String(Report.Passed ? "pass" : "fail") + "\">" +
                Escape(Scene.Title) + (Report.Passed ? " — passed" : " — FAILED") + "</h2>\n";
        Html += "<pre>" + Escape(Report.Text) + "</pre>\n";
        for (const String& Picture : Report.Pictures)
            Html += "<p><img src=\"" + Escape(Picture) + "\" alt=\"" + Escape(Picture) + "\"></p>\n";
    }
    Html += "</body></html>\n";
    std::ofstream(Out / "index.html") << Html;
    std::cout << "report: " << (Out / "index.html").string() << "\n";
    return Failed == 0 ? 0 : 1;
}
