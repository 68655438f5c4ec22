// The S command's shell: whether it started is told apart from how the
// user's session in it ended.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "host/shell.h"
#include "tests/host/test_fat_support.h"
#include "tests/support/ignoredsignals.h"

namespace {

using fatfix::TempDir;

class Shell : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("COMSPEC"); }
    // A shell that runs `body` and exits.
    std::string script(const std::string& name, const std::string& body) {
        std::string path = t_.put(name, "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    TempDir t_;
};

TEST_F(Shell, StartedShellCountsWhateverItsExitStatus) {
    struct Case {
        const char* name;
        std::string shell;
        bool started;
    } cases[] = {
        {"ends well", script("ok.sh", "exit 0"), true},
        {"ends in failure", script("fails.sh", "exit 1"), true},
        // A session whose last command was not found leaves the shell with 127.
        {"last command not found", script("notfound.sh", "exit 127"), true},
        {"no such shell", t_.file("missing.sh"), false},
        {"not executable", t_.put("plain.txt", "exit 0\n"), false},
    };
    for (const Case& c : cases) {
        setenv("COMSPEC", c.shell.c_str(), 1);
        EXPECT_EQ(host::run_shell(), c.started) << c.name;
    }
}

// The program ignores SIGPIPE and SIGXFSZ for itself; the commands run in
// the shell must not inherit that (a "cmd | head" would end in write
// errors, a file-size limit would not stop a runaway command).
TEST_F(Shell, CommandsInTheShellDieOnABrokenPipeAsUsual) {
    std::string report = t_.file("sigign.txt");
    setenv("COMSPEC", script("show.sh", "grep '^SigIgn:' /proc/self/status > '" + report + "'").c_str(), 1);
    bool ran = false;
    {
        testsignals::IgnoredAsTheProgramDoes ignored;
        ran = host::run_shell();
    }
    ASSERT_TRUE(ran);
    std::ifstream in(report);
    std::string label, mask;
    ASSERT_TRUE(in >> label >> mask);
    testsignals::expect_neither_ignored(mask);
}

}  // namespace
