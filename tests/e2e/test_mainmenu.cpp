// The main program in a real terminal: banner, menu, statistics, expert mode,
// the complaint about an unknown key, and leaving with the terminal as found.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

const std::string diskomat = std::string(DKM_BINARY_DIR) + "/diskomat";

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// The configuration file of the default settings, with the given screen
// mode and video segment (a configuration file sets the screen of its own).
std::string default_config(unsigned mode, unsigned segment) {
    std::string f = "DKMconfig\nAA";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        f += letter == 'B' ? "Business" : letter == 'G' ? "Games" : letter == 'U' ? "Utilities"
           : letter == 'W' ? "Word Processing" : "";
        f += '\n';
    }
    f += "NNNYNYNNYNNYYYYYYYYY";
    f += "NNNNNNNNNN";
    for (unsigned v : {3000u, 300u, 600u, 80u, 60u, 0u, 0u, segment, mode, 25u, 80u}) put16(f, v);
    for (int i = 0; i < 10; ++i) put16(f, 0);
    for (unsigned v : {0u, 1u, 0u, 0u, 7u, 7u, 0u, 0u, 0u, 0u, 7u, 0u}) put16(f, v);
    f += "COMMAND\nCOM\n\n\n";
    return f;
}

// Starts diskomat with a configuration file in place (so no dialog runs) and
// waits for the main prompt.
class MainMenu : public ::testing::TestWithParam<const char*> {
protected:
    void start(const std::string& display) {
        unsigned mode = display == "C" ? 2 : display == "M" ? 1 : 0;
        unsigned segment = mode == 2 ? 0xB800 : mode == 1 ? 0xB000 : 0;
        std::ofstream(dir.path() + "/DISKOMAT.CNF", std::ios::binary) << default_config(mode, segment);
        std::string command = "stty -a > before.txt; DKMDISP=" + display + " '" + diskomat +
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
    ASSERT_TRUE(session->wait_for("Enter option")) << session->screen();
    EXPECT_EQ(session->screen().find("Options:"), std::string::npos) << session->screen();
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
