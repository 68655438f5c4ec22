// --help and --version asked from a shell: the text on standard output with
// no escape sequence in it, exit status 0, and the terminal left alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"
#include "tests/support/caseprint.h"

namespace {

struct OptionCase {
    const char* option;
    const char* starts;   // what the text begins with
    int status = 0;       // the exit status; with 2 the text is on standard error
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.option; }

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, PrintTheirTextAndLeaveTheTerminalAlone) {
    const OptionCase& c = GetParam();
    TempDir dir;
    TmuxSession s("stty -a > before.txt; '" + diskomat_path() + "' " + c.option +
                      " > out.txt 2> err.txt; echo exit=$? > status.txt; stty -a > after.txt",
                  dir.path());
    ASSERT_TRUE(s.wait_exit(15)) << s.screen();
    EXPECT_EQ(slurp(dir.path() + "/status.txt"), "exit=" + std::to_string(c.status) + "\n");
    std::string out = slurp(dir.path() + (c.status == 0 ? "/out.txt" : "/err.txt"));
    EXPECT_EQ(slurp(dir.path() + (c.status == 0 ? "/err.txt" : "/out.txt")), "");
    EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n') << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_EQ(out.find("DISKOMAT disk indexing program"), std::string::npos) << out;
    EXPECT_EQ(slurp(dir.path() + "/after.txt"), slurp(dir.path() + "/before.txt"));
    // Nothing was looked for: no configuration dialog, no file made.
    EXPECT_EQ(run_capture("ls '" + dir.path() + "'"), "after.txt\nbefore.txt\nerr.txt\nout.txt\nstatus.txt\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, Options,
                         ::testing::Values(OptionCase{"--help", "Usage: diskomat [--] [CONFIGURATION [DATABASE]]\n"},
                                           OptionCase{"-h", "Usage: diskomat [--] [CONFIGURATION [DATABASE]]\n"},
                                           OptionCase{"--foo", "diskomat: unknown option --foo\nUsage: diskomat", 2},
                                           OptionCase{"MY.CNF -x", "diskomat: unknown option -x\nUsage: diskomat", 2},
                                           OptionCase{"--version", "diskomat 4.05 - July 31, 1989\n"}));

}  // namespace
