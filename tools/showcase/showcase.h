// The showcase's scenes: each runs one capability for real and reports what it did.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/types.h"

struct TSceneReport {
    bool Passed = true;
    String Text;                         // what the scene did, shown as preformatted text
    std::vector<String> Pictures;        // PNG files beside index.html
    void Check(bool Condition, const String& What) {
        Text += (Condition ? "ok: " : "FAILED: ") + What + "\n";
        Passed = Passed && Condition;
    }
};

struct TScene {
    String Title;
    std::function<void(TSceneReport& Report, const String& OutDir)> Run;
};

std::vector<TScene>& Scenes();

// Registers a scene from a scene file: static TSceneRegistration R{"Title", [](...) {...}};
struct TSceneRegistration {
    TSceneRegistration(String Title, std::function<void(TSceneReport&, const String&)> Run) {
        Scenes().push_back({std::move(Title), std::move(Run)});
    }
};
