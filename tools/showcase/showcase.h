// The showcase's scenes: each runs one capability for real and reports what it did.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/types.h"

struct TSceneReport {
    bool Passed = true;
    String Text;                         // what the scene did, shown as preformatted text
    std::vector<String> Checks;          // "ok: ..." or "FAILED: ..." lines
    std::vector<String> Pictures;        // PNG files beside index.html
    void Check(bool Condition, const String& What) {
        Checks.push_back((Condition ? "ok: " : "FAILED: ") + What);
        Passed = Passed && Condition;
    }
};

using TSceneRun = std::function<void(TSceneReport& Report, const String& OutDir)>;

struct TScene {
    String Title;
    String Summary;  // what the scene shows, in a sentence or two
    String Doc;      // the docs/ page that explains the part, if any
    String Source;   // the scene's source file, from the source root
    TSceneRun Run;
};

std::vector<TScene>& Scenes();

// zynshowcase --live: the showcase's forms on the real display until the user closes them.
int RunLive();

// The part of a path from the source root on ("tools/showcase/scene_mail.cpp").
String SourceRelative(const char* File);

// Registers a scene from a scene file:
//   TSceneRegistration R{"Title", "What it shows.", "docs/mail.md", [](...) {...}};
struct TSceneRegistration {
    TSceneRegistration(String Title, String Summary, String Doc, TSceneRun Run,
                       const char* File = __builtin_FILE()) {
        Scenes().push_back({std::move(Title), std::move(Summary), std::move(Doc),
                            SourceRelative(File), std::move(Run)});
    }
    TSceneRegistration(String Title, TSceneRun Run, const char* File = __builtin_FILE())
        : TSceneRegistration(std::move(Title), String(), String(), std::move(Run), File) {}
};
