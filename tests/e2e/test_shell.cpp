// The S command in a real terminal with bash as the user's shell: the prompt
// says how to come back even though the user's start-up file sets its own,
// and EXIT (as the banner says) and exit both lead back to the menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"

namespace {

TEST(ShellCommand, BashShowsTheWayBackAndLeavesWithExitInEitherCase) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
    TempDir dir;
    write_default_config(dir.path());
    std::ofstream(dir.path() + "/.bashrc") << "PS1='mine> '\necho rc was read\n";
    TmuxSession s("HOME='" + dir.path() + "' SHELL=/bin/bash DKMICNF=DISKOMAT.CNF '" + diskomat_path() + "'",
                  dir.path());
    ASSERT_NO_FATAL_FAILURE(to_menu(s));
    for (const char* leave : {"EXIT", "exit"}) {
        ASSERT_TRUE(s.wait_for("Enter option")) << s.screen();
        s.type("S");
        ASSERT_TRUE(s.wait_for("EXIT to return>")) << s.screen();
        EXPECT_NE(s.screen().find("rc was read"), std::string::npos) << s.screen();
        EXPECT_EQ(s.screen().find("mine>"), std::string::npos) << s.screen();
        // The start-up file came through a pipe that the session must not keep.
        // The mark is worked out by the shell, so the typed line itself
        // (which the terminal echoes at once) cannot match it.
        s.type("ls -l /proc/$$/fd > fds.txt; echo listed-$((40+2))");
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("listed-42")) << s.screen();
        std::string fds = slurp(dir.path() + "/fds.txt");
        EXPECT_NE(fds.find("/dev/pts"), std::string::npos) << fds;
        EXPECT_EQ(fds.find("pipe:"), std::string::npos) << fds;
        s.type(leave);
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Options: A - Add disks")) << leave << '\n' << s.screen();
    }
    s.type("Q");
    ASSERT_TRUE(s.wait_for("Return to DOS (Y/N)? ")) << s.screen();
    s.type("Y");
    EXPECT_TRUE(s.wait_exit()) << s.screen();
}

}  // namespace
