// ^D lists a whole disk in a real terminal: the label, every directory's
// spec with its files in directory order, hidden and system files left out,
// and the pager's pause before a screen would overflow.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"

namespace {

std::unique_ptr<TmuxSession> start_listing(const TempDir& dir, const std::string& drive) {
    write_default_config(dir.path());
    auto s = std::make_unique<TmuxSession>("DKMDRIVE_A='" + drive + "' '" + diskomat_path() + "'", dir.path());
    to_menu(*s);
    s->send("C-d");
    EXPECT_TRUE(s->wait_for("Hit return for all files on disk A, or enter path and file spec")) << s->screen();
    s->send("Enter");
    return s;
}

TEST(DirCommand, ListsAFatImageAsItsDirectoriesHoldIt) {
    TempDir dir;
    auto s = start_listing(dir, std::string(DKM_FIXTURES) + "/fat/fat12.img");
    ASSERT_TRUE(s->wait_for("Hit any key for main menu...")) << s->screen();
    std::string screen = s->screen();
    EXPECT_NE(screen.find("Volume label is FAT12 DISK\n"
                          "A:\\*.*\n"
                          "  README\n"
                          "  HELLO.TXT\n"
                          "  BIG.DAT\n"
                          "  RDONLY.TXT\n"
                          "  LONGFI~1.TXT\n"
                          "A:\\GAMES\\*.*\n"
                          "  README.1ST\n"
                          "A:\\GAMES\\CHESS\\*.*\n"
                          "  BOARD.DAT\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("IO.SYS"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("SECRET"), std::string::npos) << screen;
}

TEST(DirCommand, PausesBeforeTheScreenOverflowsAndReportsEmptyDirectories) {
    TempDir dir;
    std::string drive = dir.path() + "/drive";
    run_capture("mkdir -p '" + drive + "/EMPTY'");
    for (int i = 0; i < 30; ++i) std::ofstream(drive + "/F" + std::to_string(100 + i) + ".TXT") << i;
    auto s = start_listing(dir, drive);
    ASSERT_TRUE(s->wait_for("--More--")) << s->screen();
    // The pause stands on the bottom row, below a full screen of listing.
    std::string screen = s->screen();
    EXPECT_EQ(screen.substr(screen.rfind("--More--") - 1, 9), "\n--More--") << screen;
    EXPECT_EQ(screen.find("No files found in"), std::string::npos) << screen;
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("No files found in A:\\EMPTY\\*.*")) << s->screen();
    ASSERT_TRUE(s->wait_for("Hit any key for main menu...")) << s->screen();
    EXPECT_NE(s->screen().find("  F129.TXT"), std::string::npos) << s->screen();
}

}  // namespace
