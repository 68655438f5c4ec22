// The main program in a real terminal: banner, menu, statistics, expert mode,
// the complaint about an unknown key, and leaving with the terminal as found.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"

namespace {

// Starts diskomat with a configuration file in place (so no dialog runs) and
// waits for the main prompt.
class MainMenu : public ::testing::TestWithParam<const char*> {
protected:
    void start(const std::string& display) {
        write_default_config(dir.path(), display == "C" ? 2 : display == "M" ? 1 : 0);
        // On the real clock, so that the banner stays to be seen.
        std::string command = "stty -a > before.txt; DKMTESTCLOCK= DKMDISP=" + display + " '" + diskomat_path() +
                              "'; echo exit=$? > status.txt; stty -a > after.txt";
        session = std::make_unique<TmuxSession>(command, dir.path());
    }
    TempDir dir;
    std::unique_ptr<TmuxSession> session;
};

TEST_P(MainMenu, BannerMenuStatisticsExpertModeAndQuit) {
    start(GetParam());
    ASSERT_TRUE(session->wait_for("DISKOMAT disk indexing program version 4.05 - July 31, 1989", 10))
        << session->screen();
    // The start-up loads the database, asking for its name; there is none yet.
    ASSERT_TRUE(session->wait_for("Name of input file (default " + dir.path() + "/DISKOMAT.DIR), ESC to abort:", 15))
        << session->screen();
    session->send("Enter");
    ASSERT_TRUE(session->wait_for("not found - hit any key")) << session->screen();
    session->send("Enter");
    ASSERT_TRUE(session->wait_for("Enter option A,B,C,D,E,F,G,I,L,N,O,P,Q,R,S,U,V,W,X,Z:")) << session->screen();
    std::string menu = session->screen();
    EXPECT_NE(menu.find("Options: A - Add disks (^A add dummy entries) O - change cOnfiguration info"), std::string::npos)
        << menu;
    EXPECT_NE(menu.find("I - Indexing drives (now A, A)"), std::string::npos) << menu;

    session->type("D");
    ASSERT_TRUE(session->wait_for("bytes of (contiguous) memory remaining.")) << session->screen();
    std::string stats = session->screen();
    EXPECT_NE(stats.find("         0  files          (3000 max)"), std::string::npos) << stats;
    EXPECT_NE(stats.find("         1  subdirectories (600 max)"), std::string::npos) << stats;
    EXPECT_NE(stats.find("         0  disks          (300 max)"), std::string::npos) << stats;
    EXPECT_NE(stats.find("Current database name: " + dir.path() + "/DISKOMAT.DIR"), std::string::npos) << stats;

    session->type("X");
    // The prompt of the menu on the screen until the key is handled is no
    // sign: expert mode is the prompt without the menu.
    ASSERT_TRUE(session->wait_gone("Options:")) << session->screen();
    EXPECT_NE(session->screen().find("Enter option"), std::string::npos) << session->screen();
    session->type("X");
    ASSERT_TRUE(session->wait_for("Options: A - Add disks")) << session->screen();

    session->send("Enter");
    ASSERT_TRUE(session->wait_for("What?")) << session->screen();

    session->type("Q");
    ASSERT_TRUE(session->wait_for("Return to DOS (Y/N)? ")) << session->screen();
    session->type("Y");
    ASSERT_TRUE(session->wait_exit(10)) << session->screen();
    EXPECT_EQ(slurp(dir.path() + "/status.txt"), "exit=0\n");
    EXPECT_EQ(slurp(dir.path() + "/after.txt"), slurp(dir.path() + "/before.txt"));
}

INSTANTIATE_TEST_SUITE_P(Displays, MainMenu, ::testing::Values("D", "M", "C"));

}  // namespace
