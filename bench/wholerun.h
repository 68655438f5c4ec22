// Timing a whole program run as a user starts it from the shell.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace bench {

// Seconds one shell command takes, the best of `runs`; `aligned` starts
// each run just after the clock's second has changed (for a program whose
// banner waits for changes of the second). Aborts when the shell cannot be
// started; the command's own exit status is the caller's to check.
inline double timed(const std::string& command, int runs, bool aligned = false) {
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        if (aligned) {
            auto now = std::chrono::system_clock::now();
            auto next = std::chrono::ceil<std::chrono::seconds>(now) + std::chrono::milliseconds(5);
            std::this_thread::sleep_until(next);
        }
        auto start = Clock::now();
        if (std::system(command.c_str()) == -1) std::abort();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace bench
