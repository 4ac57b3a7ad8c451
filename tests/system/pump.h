// Runs the main thread's share of the work (the calls worker threads hand over with
// Synchronize) until a condition holds or time runs out.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/classes/thread.h"

inline bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 5000) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Deadline) return false;
        CheckSynchronize(10);
    }
    return true;
}

// Pumps for a while regardless, to see that nothing (more) happens.
inline void PumpFor(int Milliseconds) {
    PumpUntil([] { return false; }, Milliseconds);
}

// The threads of this process, as the system lists them.
inline size_t ProcessThreadCount() {
    size_t Count = 0;
    for ([[maybe_unused]] const auto& Task : std::filesystem::directory_iterator("/proc/self/task"))
        ++Count;
    return Count;
}
