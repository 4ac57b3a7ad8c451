/*
 * Supplies the program's arguments from the kernel's /proc/self/cmdline, with argument 0 replaced
 * by the resolved path of /proc/self/exe. The list is built once, on first use, and ParamCount and
 * ParamStr both read that cached copy.
 */
#include "platform/rtl/cmdline.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Read once from the kernel's copy of the arguments, so that the class library needs no hook
// into main().
const std::vector<String>& Arguments() {
    // A function-local static: the lambda runs once, on the first call, and C++ makes that first
    // initialisation thread-safe.
    static const std::vector<String> Args = [] {
        std::vector<String> List;
        std::ifstream In("/proc/self/cmdline", std::ios::binary);
        const String All((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        String Current;
        for (char C : All) {
            // Each NUL ends one argument, so an empty argument still gives an empty entry; text
            // after the last NUL is kept by the check below.
            if (C) {
                Current += C;
            } else {
                List.push_back(Current);
                Current.clear();
            }
        }
        if (!Current.empty()) List.push_back(Current);
        char Path[4096];
        const ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
        if (N > 0) {
            if (List.empty()) List.emplace_back();
            List[0] = String(Path, static_cast<size_t>(N));
        }
        return List;
    }();
    return Args;
}

}  // namespace

Integer ParamCount() {
    return std::max<Integer>(0, static_cast<Integer>(Arguments().size()) - 1);
}

String ParamStr(Integer Index) {
    const auto& Args = Arguments();
    return Index >= 0 && static_cast<size_t>(Index) < Args.size() ? Args[static_cast<size_t>(Index)]
                                                                  : String();
}
