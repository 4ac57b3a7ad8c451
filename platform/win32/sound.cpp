/*
 * MessageBeep plays nothing: it appends the type to a process-wide list under one mutex, which the
 * two control functions copy or empty under that same lock.
 */
#include "platform/win32/sound.h"

#include <mutex>

namespace {

struct TSoundLog {
    std::mutex Lock;
    std::vector<UINT> Played;
};

TSoundLog& Log() {
    static TSoundLog L;
    return L;
}

}  // namespace

BOOL MessageBeep(UINT uType) {
    auto& L = Log();
    std::lock_guard<std::mutex> Guard(L.Lock);
    L.Played.push_back(uType);
    return TRUE;
}

std::vector<UINT> ZynPlayedSystemSounds() {
    auto& L = Log();
    std::lock_guard<std::mutex> Guard(L.Lock);
    return L.Played;
}

void ZynClearPlayedSystemSounds() {
    auto& L = Log();
    std::lock_guard<std::mutex> Guard(L.Lock);
    L.Played.clear();
}
