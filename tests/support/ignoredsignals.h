// The two signals the program ignores for itself, SIGPIPE and SIGXFSZ,
// ignored by a test the same way while it runs (so that a write to a
// closed pipe fails instead of ending the test), and how a command that
// the program starts shows which signals it was left ignoring.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <iterator>
#include <string>

namespace testsignals {

// Both ignored from here to the end of the scope, then as before.
class IgnoredAsTheProgramDoes {
public:
    IgnoredAsTheProgramDoes() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (size_t k = 0; k < std::size(SIGNALS); ++k)
            if (sigaction(SIGNALS[k], &ignore, &before_[k]) != 0) ADD_FAILURE() << "sigaction " << SIGNALS[k];
    }
    ~IgnoredAsTheProgramDoes() {
        for (size_t k = 0; k < std::size(SIGNALS); ++k) sigaction(SIGNALS[k], &before_[k], nullptr);
    }
    IgnoredAsTheProgramDoes(const IgnoredAsTheProgramDoes&) = delete;
    IgnoredAsTheProgramDoes& operator=(const IgnoredAsTheProgramDoes&) = delete;

    static constexpr int SIGNALS[] = {SIGPIPE, SIGXFSZ};

private:
    struct sigaction before_[std::size(SIGNALS)] {};
};

// The ignored-signal mask of a process as the SigIgn line of its
// /proc/PID/status gives it (hex): that it holds neither of the two.
inline void expect_neither_ignored(const std::string& mask) {
    const unsigned long long ignored = std::stoull(mask, nullptr, 16);
    for (int sig : IgnoredAsTheProgramDoes::SIGNALS) EXPECT_EQ(ignored & (1ull << (sig - 1)), 0u) << mask;
}

}  // namespace testsignals
