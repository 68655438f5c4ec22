// The terminal's size in a real terminal: a terminal smaller than the screen
// is said once, before the first screen, and the warning goes with its key;
// the DOS-calls screen survives the terminal changing size under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"

namespace {

constexpr const char* PROMPT = "Enter option A,B,C,D,E,F,G,I,L,N,O,P,Q,R,S,U,V,W,X,Z:";

// The menu whole on rows 0 to 9 and the prompt on row 11.
void expect_menu_whole(const std::string& screen) {
    std::vector<std::string> r = rows_of(screen);
    ASSERT_GE(r.size(), 12u) << screen;
    EXPECT_EQ(r[0].rfind("Options: A - Add disks (^A add dummy entries) O - change cOnfiguration info", 0), 0u)
        << screen;
    EXPECT_EQ(r[9].rfind("         N - reName a disk (^N mixed case)    Z - Zippy text search", 0), 0u) << screen;
    EXPECT_EQ(r[10], "") << screen;
    EXPECT_EQ(r[11].rfind(PROMPT, 0), 0u) << screen;
}

TEST(TerminalSize, SmallTerminalIsToldOnceBeforeTheFirstScreen) {
    TempDir dir;
    write_default_config(dir.path());
    // On the real clock the banner stays long enough to be seen.
    TmuxSession s("DKMTESTCLOCK= DKMICNF=DISKOMAT.CNF '" + diskomat_path() + "'", dir.path(), 80, 20);
    ASSERT_TRUE(s.wait_for("Terminal is 80x20, needs 80x25 - hit any key", 15)) << s.screen();
    EXPECT_EQ(s.screen().find("DISKOMAT disk indexing program"), std::string::npos) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("DISKOMAT disk indexing program version 4.05")) << s.screen();
    EXPECT_EQ(s.screen().find("Terminal is"), std::string::npos) << s.screen();
    ASSERT_NO_FATAL_FAILURE(to_menu(s));
    s.type("D");
    ASSERT_TRUE(s.wait_for("disks          (300 max)")) << s.screen();
    EXPECT_EQ(s.screen().find("Terminal is"), std::string::npos) << s.screen();
}

TEST(TerminalSize, ScreenOfTheConfigurationIsCheckedBeforeTheMenu) {
    TempDir dir;
    write_default_config(dir.path(), 0, 30);
    TmuxSession s("DKMICNF=DISKOMAT.CNF '" + diskomat_path() + "'", dir.path());
    ASSERT_TRUE(s.wait_for("Name of input file", 15)) << s.screen();
    EXPECT_EQ(s.screen().find("Terminal is"), std::string::npos) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("not found - hit any key")) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("Terminal is 80x25, needs 80x30 - hit any key")) << s.screen();
    EXPECT_EQ(s.screen().find("Enter option"), std::string::npos) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("Enter option")) << s.screen();
    EXPECT_EQ(s.screen().find("Terminal is"), std::string::npos) << s.screen();
}

TEST(TerminalSize, DosCallsScreenComesBackWholeAfterAResize) {
    TempDir dir;
    write_default_config(dir.path());
    TmuxSession s("DKMICNF=DISKOMAT.CNF '" + diskomat_path() + "'", dir.path());
    ASSERT_NO_FATAL_FAILURE(to_menu(s));

    // At the main prompt, smaller and back: the screen is drawn again at
    // once (the "What?" below the prompt goes with it, which tells that the
    // program saw each change), and D puts its statistics under the prompt.
    for (int height : {15, 25}) {
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("What?")) << s.screen();
        s.resize(80, height);
        ASSERT_TRUE(s.wait_gone("What?")) << height << '\n' << s.screen();
    }
    s.type("D");
    ASSERT_TRUE(s.wait_for("Current database name:")) << s.screen();
    std::string screen = s.screen();
    expect_menu_whole(screen);
    EXPECT_EQ(rows_of(screen)[13], "         0  files          (3000 max)") << screen;

    // Inside a command: the next output goes on a fresh line at the bottom
    // of the new size, and the menu is drawn whole when it comes back.
    s.type("Q");
    ASSERT_TRUE(s.wait_for("Return to DOS (Y/N)? ")) << s.screen();
    s.resize(80, 15);
    ASSERT_TRUE(s.wait_cursor(0, 14)) << s.screen();
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_cursor(0, 24)) << s.screen();
    s.type("N");
    ASSERT_TRUE(s.wait_gone("Return to DOS")) << s.screen();
    ASSERT_TRUE(s.wait_for(PROMPT)) << s.screen();
    expect_menu_whole(s.screen());
    s.type("Q");
    ASSERT_TRUE(s.wait_for("Return to DOS (Y/N)? ")) << s.screen();
    s.type("Y");
    EXPECT_TRUE(s.wait_exit()) << s.screen();
}

// A direct-mode screen on a terminal made smaller: the terminal says so
// instead of a screen cut off at the bottom, and once it is large enough
// again the screen comes back whole.
TEST(TerminalSize, ColourScreenMadeTooSmallSaysSoAndComesBackWhole) {
    TempDir dir;
    write_default_config(dir.path(), 2);
    TmuxSession s("DKMICNF=DISKOMAT.CNF '" + diskomat_path() + "'", dir.path());
    ASSERT_NO_FATAL_FAILURE(to_menu(s));
    s.resize(80, 20);
    ASSERT_TRUE(s.wait_for("Terminal is 80x20, needs 80x25")) << s.screen();
    EXPECT_EQ(s.screen().find("Options: A - Add disks"), std::string::npos) << s.screen();
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_gone("Terminal is")) << s.screen();
    expect_menu_whole(s.screen());
    s.type("Q");
    ASSERT_TRUE(s.wait_for("Return to DOS (Y/N)? ")) << s.screen();
    s.type("Y");
    EXPECT_TRUE(s.wait_exit()) << s.screen();
}

}  // namespace
