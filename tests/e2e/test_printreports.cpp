// The reports that leave the screen, in a real terminal: P sorted by -5,1
// to a disk file on a page 72 columns wide, 8 lines long with a margin of
// 3, and the same listing to the printer command; a printer command that
// cannot start; a file-size limit reached while writing; and V, ^V, U and
// B on the same catalogue.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"

namespace {

constexpr uint16_t dosdate(int y, int m, int d) { return static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d); }
constexpr uint16_t dostime(int h, int m, int s) { return static_cast<uint16_t>(h << 11 | m << 5 | s / 2); }

std::string shquote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

FileEntry entry(const std::string& name, const std::string& ext, uint16_t disk, uint16_t dir, uint32_t size = 0,
                uint16_t date = 0, uint16_t time = 0, const std::string& comment = "",
                const std::string& category = "") {
    return FileEntry{name, ext, date, time, disk, dir, size, !comment.empty(), !category.empty(), comment, category};
}

// WORK and GAMES hold the files the listing shows; MANY forty more and a
// copy of GAMES's README.
Database shelf() {
    Database db;
    db.disks = {{"WORK", 362496, 1000, 3, 1, dosdate(1993, 1, 1), 'N'},
                {"GAMES", 1474560, 5000, 2, 0, dosdate(1993, 1, 2), 'Y'},
                {"MANY", 1474560, 0, 41, 0, dosdate(1993, 1, 3), 'N'}};
    db.dirs = {{0, "Root"}, {0, "\\SRC\\LONGNAME\\DEEPER"}};
    db.files = {
        entry("", "ID", 0, 0),
        entry("BIGFILE", "DAT", 0, 0, 1500000, dosdate(1991, 6, 15), dostime(12, 30, 44)),
        entry("NOTES", "TXT", 0, 1, 2000, dosdate(1990, 1, 1), dostime(8, 0, 0), "kept notes"),
        entry("A", "BAT", 0, 0, 12, dosdate(1989, 12, 31), dostime(23, 59, 58), "", "BOOT"),
        entry("", "ID", 0, 1),
        entry("", "ID", 1, 0),
        entry("CHESS", "EXE", 1, 0, 90000, dosdate(1988, 6, 1), dostime(12, 0, 0),
              "a long comment that will not fit on the same line at all"),
        entry("README", "TXT", 1, 0, 2000, dosdate(1993, 9, 9), dostime(9, 9, 10)),
        entry("", "ID", 2, 0),
        entry("README", "TXT", 2, 0, 2000, dosdate(1993, 9, 9), dostime(9, 9, 10)),
    };
    for (int i = 0; i < 40; ++i)
        db.files.push_back(entry("F" + std::to_string(100 + i), "DAT", 2, 0, static_cast<uint32_t>(100 + i),
                                 dosdate(1992, 2, 2), dostime(2, 2, 2)));
    return db;
}

// The listing of WORK's and GAMES's files by size, largest first, then by
// name: each line behind the margin of 3 in 69 columns, a longer one
// going on at the start of the next line, a comment that does not fit
// below its line, a category behind it; 6 lines below each page header.
const char* const LISTING =
    " DISKOMAT.DIR Listing  7:08  May 6, 2024      page 1\n"
    "     File name     Size     Last updated     Disk volume Subdirectory\n"
    "   BIGFILE  DAT 1500000   6/15/91  12:30:44  WORK        Root\n"
    "   CHESS    EXE   90000   6/ 1/88  12:00:00  GAMES       Root\n"
    "        a long comment that will not fit on the same line at all\n"
    "   NOTES    TXT    2000   1/ 1/90   8:00:00  WORK        \\SRC\\LONGNAME\\D\n"
    "EEPER  kept notes\n"
    "   README   TXT    2000   9/ 9/93   9:09:10  GAMES       Root\n"
    "\f DISKOMAT.DIR Listing  7:08  May 6, 2024      page 2\n"
    "     File name     Size     Last updated     Disk volume Subdirectory\n"
    "   A        BAT      12  12/31/89  23:59:58  WORK        Root  (BOOT)\n"
    "\f\r";

class PrintReports : public ::testing::Test {
protected:
    void SetUp() override {
        write_config(dir.path(), PageLayout{72, 8, 3});
        write_database(dir.path() + "/DISKOMAT.DIR", shelf());
    }

    // The program on the catalogue, at the menu; `before` goes in front of
    // its command (variables, limits).
    std::unique_ptr<TmuxSession> start(const std::string& before = "") {
        auto s = std::make_unique<TmuxSession>(before + " DKMTESTCLOCK='2024-05-06 07:08:00' DKMICNF=DISKOMAT.CNF " +
                                                   shquote(diskomat_path()),
                                               dir.path());
        EXPECT_TRUE(s->wait_for("Name of input file", 15)) << s->screen();
        s->send("Enter");
        EXPECT_TRUE(s->wait_for("Enter option")) << s->screen();
        return s;
    }

    // P of WORK's and GAMES's files (markers rejected), sorted by -5,1, up
    // to the destination question.
    static void print(TmuxSession& s) {
        s.type("P");
        ASSERT_TRUE(s.wait_for("ESC to abort:")) << s.screen();
        s.type("-1,-3");
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Enter file rejection specs (one per line):")) << s.screen();
        s.type("*.ID");
        s.send("Enter");
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Enter disk rejection name:")) << s.screen();
        s.type("many");
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Enter list of options separated by commas, RETURN for unsorted, ESC to abort:"))
            << s.screen();
        s.type("-5,1");
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Output to Printer, Screen, Disk or Export (P/S/D/E)?")) << s.screen();
    }

    static void menu(TmuxSession& s) { ASSERT_TRUE(s.wait_for("Options: A - Add disks")) << s.screen(); }

    TempDir dir;
};

TEST_F(PrintReports, SortedListingToADiskFileAndToThePrinter) {
    // The printer command also talks, on its output and its error stream;
    // none of it may reach the screen.
    const std::string printer = "sh -c 'echo NOISE; echo NOISE >&2; cat > \"$0\"' PRINTED.TXT";
    auto s = start("DKMPRN=" + shquote(printer));
    print(*s);
    s->type("D");
    ASSERT_TRUE(s->wait_for("Enter disk file name:")) << s->screen();
    s->type("list.txt");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Do you want headers in disk file? (Y/N)")) << s->screen();
    s->type("y");
    ASSERT_TRUE(s->wait_for("Do you want left margin allowance in disk file? (Y/N)")) << s->screen();
    s->type("y");
    ASSERT_TRUE(s->wait_for("How many blank lines do you want when first sort key changes?")) << s->screen();
    s->send("Enter");
    menu(*s);
    EXPECT_EQ(slurp(dir.path() + "/LIST.TXT"), LISTING);

    print(*s);
    s->type("P");
    ASSERT_TRUE(s->wait_for("How many blank lines do you want when first sort key changes?")) << s->screen();
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Ready printer - hit any key")) << s->screen();
    s->send("Space");
    menu(*s);
    EXPECT_EQ(s->screen().find("NOISE"), std::string::npos) << s->screen();
    s->send("C-q");
    ASSERT_TRUE(s->wait_exit()) << s->screen();
    EXPECT_EQ(slurp(dir.path() + "/PRINTED.TXT"), LISTING);
}

// A printer command that takes nothing from its pipe: once the pipe is
// full, Ctrl-C still reaches the break question, and the run goes on.
TEST_F(PrintReports, APrinterCommandThatStopsReadingCanBeBrokenOff) {
    Database db;
    db.disks = {{"BIG", 1474560, 0, 900, 0, dosdate(1993, 1, 3), 'N'}};
    db.dirs = {{0, "Root"}};
    db.files = {entry("", "ID", 0, 0)};
    for (int i = 0; i < 900; ++i)
        db.files.push_back(entry("F" + std::to_string(1000 + i), "DAT", 0, 0, static_cast<uint32_t>(i),
                                 dosdate(1992, 2, 2), dostime(2, 2, 2), "a comment to make the line longer"));
    write_database(dir.path() + "/DISKOMAT.DIR", db);
    auto s = start("DKMPRN='sleep 60'");
    select_and_sort(*s, "P");
    ASSERT_TRUE(s->wait_for("(P/S/D/E)?")) << s->screen();
    s->type("P");
    ASSERT_TRUE(s->wait_for("Ready printer - hit any key")) << s->screen();
    s->send("Space");
    // Some 100 KB for a pipe that holds 64 KB: by now the listing waits
    // on the full pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    s->send("C-c");
    ASSERT_TRUE(s->wait_for("Abort printing (Y/N)?", 10)) << s->screen();
    s->type("y");
    menu(*s);
    s->send("C-q");
    EXPECT_TRUE(s->wait_exit()) << s->screen();
}

TEST_F(PrintReports, APrinterCommandThatDoesNotExist) {
    auto s = start("DKMPRN=no-such-printer-command");
    print(*s);
    s->type("P");
    ASSERT_TRUE(s->wait_for("Unable to open PRN for output - hit any key")) << s->screen();
    EXPECT_EQ(s->screen().find("not found"), std::string::npos) << s->screen();
    EXPECT_EQ(s->screen().find("How many blank lines"), std::string::npos) << s->screen();
    s->send("Space");
    menu(*s);
    s->send("C-q");
    EXPECT_TRUE(s->wait_exit()) << s->screen();
}

TEST_F(PrintReports, AFileSizeLimitIsAFullDisk) {
    // A kilobyte (ulimit counts in kilobytes here); the listing of every
    // entry is longer.
    auto s = start("ulimit -f 1;");
    select_and_sort(*s, "P");
    ASSERT_TRUE(s->wait_for("(P/S/D/E)?")) << s->screen();
    s->type("D");
    s->type("all.txt");
    s->send("Enter");
    s->type("y");
    s->type("n");
    ASSERT_TRUE(s->wait_for("Output error (full disk?) - hit any key")) << s->screen();
    s->send("Space");
    menu(*s);
    // No partial report under the name, and no temporary file left.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("ALL.TXT"), std::string::npos) << e.path();
    s->send("C-q");
    EXPECT_TRUE(s->wait_exit()) << s->screen();
}

TEST_F(PrintReports, VolumesDuplicatesAndBackupsOnTheScreen) {
    auto s = start();
    s->type("V");
    ASSERT_TRUE(s->wait_for("Enter option 0,1,2,U, ESC to abort:")) << s->screen();
    s->type("1");
    ASSERT_TRUE(s->wait_for("Print comments? (Y/N):")) << s->screen();
    s->type("n");
    s->type("S");
    ASSERT_TRUE(s->wait_for("Hit any key for main menu...")) << s->screen();
    const std::string columns = "  Volume     bytes free   bytes total   files   subdirs   indexed   bootable\n";
    EXPECT_NE(s->screen().find(columns +
                               "GAMES             5000      1474560        2        0     1/ 2/93      Y\n"
                               "WORK              1000       362496        3        1     1/ 1/93      N\n"
                               "MANY                 0      1474560       41        0     1/ 3/93      N\n"
                               "Hit any key for main menu..."),
              std::string::npos)
        << s->screen();
    s->send("Space");
    menu(*s);

    s->send("C-v");
    ASSERT_TRUE(s->wait_for("Hit any key for main menu...")) << s->screen();
    EXPECT_EQ(s->screen().rfind("        DISKOMAT.DIR Volume Listing 7:08  May 6, 2024          page 1\n" + columns +
                                    "GAMES ",
                                0),
              0u)
        << s->screen();
    EXPECT_LT(s->screen().find("\nMANY "), s->screen().find("\nWORK "));
    s->send("Space");
    menu(*s);

    s->type("U");
    ASSERT_TRUE(s->wait_for("ESC to abort:")) << s->screen();
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Require matching date and time before files are considered duplicates:")) << s->screen();
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("2 of these match dup/unique/backedup criteria")) << s->screen();
    s->type("S");
    ASSERT_TRUE(s->wait_for("Hit any key for main menu...")) << s->screen();
    // A printer narrower than 80 columns: the titles stand 2 columns in.
    EXPECT_NE(s->screen().find("                 Duplicate files\n"
                               "  File name     Size     Last updated     Disk volume Subdirectory\n"
                               "README   TXT    2000   9/ 9/93   9:09:10  GAMES       Root\n"
                               "README   TXT    2000   9/ 9/93   9:09:10  MANY        Root\n"
                               "Hit any key for main menu..."),
              std::string::npos)
        << s->screen();
    s->send("Space");
    menu(*s);

    // GAMES's README has a copy on MANY; CHESS has none.
    s->type("B");
    ASSERT_TRUE(s->wait_for("Enter name (no wildcards) of disk to check for backups:")) << s->screen();
    s->type("games");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("ESC to abort:")) << s->screen();
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("1 of these match dup/unique/backedup criteria")) << s->screen();
    s->type("S");
    ASSERT_TRUE(s->wait_for("Hit any key for main menu...")) << s->screen();
    EXPECT_NE(s->screen().find("  Files on GAMES       without current backups\n"
                               "  File name     Size     Last updated     Disk volume Subdirectory\n"
                               "CHESS    EXE   90000   6/ 1/88  12:00:00  GAMES       Root\n     a long comment"),
              std::string::npos)
        << s->screen();
    s->send("Space");
    menu(*s);
    s->send("C-q");
    EXPECT_TRUE(s->wait_exit()) << s->screen();
}

}  // namespace
