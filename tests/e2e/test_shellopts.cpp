// The catalogue from the shell: --find, --text, --volumes and --export run
// as a user runs them, on the catalogue the program itself made of the
// sample disks, in each output form, with their exit statuses; a damaged
// catalogue among good ones is named and the others are still read.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/samplesession.h"
#include "tests/e2e/tmux.h"

namespace {

class ShellOptions : public ::testing::Test {
protected:
    // Made once for the whole suite, by the first test to run; a set-up
    // that failed fails every test (a failure in SetUpTestSuite would only
    // skip them).
    void SetUp() override {
        if (dir_ == nullptr) {
            dir_ = new TempDir;
            make_catalogues();
            made_ = !HasFatalFailure();
        }
        ASSERT_TRUE(made_) << "the first session and the split could not be made";
    }
    // The first session: the sample disks added and saved; then the split.
    static void make_catalogues() {
        copy_samples(dir_->path());
        TmuxSession s("DKMTESTCLOCK='2024-05-06 07:08:09' DKMICNF=DISKOMAT.CNF DKMDRIVE_A='" + dir_->path() +
                          "/imgs/*.img' '" + diskomat_path() + "'",
                      dir_->path());
        ASSERT_NO_FATAL_FAILURE(to_menu(s));
        ASSERT_NO_FATAL_FAILURE(add_sample_disks(s));
        ASSERT_NO_FATAL_FAILURE(save_database(s));
        s.send("C-q");
        ASSERT_TRUE(s.wait_exit()) << s.screen();
        // The split: GAMES, the second disk, marked into 2ND_HALF.DIR.
        TmuxSession split("DKMICNF=DISKOMAT.CNF '" + dkmsplit_path() + "'; echo EXIT=$?", dir_->path());
        for (const char* prompt : {"Name of input database", "Enter name for output database number 1",
                                   "Enter name for output database number 2"}) {
            ASSERT_TRUE(split.wait_for(prompt, 15)) << split.screen();
            split.send("Enter");
        }
        ASSERT_TRUE(split.wait_for("GAMES")) << split.screen();
        split.send("Down");
        split.send("Space");
        split.send("W");
        // The status, not the screen: tmux may show the last words, or a
        // screen already cleared for the shell.
        ASSERT_TRUE(split.wait_for("EXIT=0", 20)) << split.screen();
        ASSERT_FALSE(slurp(dir_->path() + "/2ND_HALF.DIR").empty());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    struct Run {
        std::string out, err;
        int status;
    };
    // diskomat with `args` in the session's folder, nothing on its input.
    static Run run(const std::string& args, const std::string& then = "") {
        const std::string d = dir_->path();
        std::string status = run_capture("cd '" + d + "' && '" + diskomat_path() + "' " + args +
                                         " </dev/null >out.txt 2>err.txt; echo $?" + then);
        return {slurp(d + "/out.txt"), slurp(d + "/err.txt"), std::stoi(status)};
    }
    // A Python check of standard output: `script` reads sys.stdin.
    static std::string python(const std::string& args, const std::string& script) {
        return run_capture("cd '" + dir_->path() + "' && '" + diskomat_path() + "' " + args + " | python3 -c '" +
                           script + "'");
    }
    static TempDir* dir_;
    static bool made_;
};
TempDir* ShellOptions::dir_ = nullptr;
bool ShellOptions::made_ = false;

TEST_F(ShellOptions, FindListsEntriesWithTheirDiskPathAndArchive) {
    struct Case {
        const char* args;
        int status;
        std::vector<std::string> lines;   // each somewhere in the output
        size_t count;                     // lines in all
    } cases[] = {
        {"--find '*.TXT'", 0,
         {"GAMES:\\GAMES\\README.TXT 17 1989-12-24 18:00:00",
          "GAMES:\\GAMES\\CARDS\\README.TXT[CARDS.ZOO] 12 1991-07-09 11:11:42",
          "UTILITIES:\\UTIL\\MANUAL.TXT[TOOLS.ZIP] 4490 1992-11-12 13:14:16",
          "BLANK:\\LETTER.TXT 11 1994-02-14 14:14:14"},
         10},
        {"-f 'readme.*'", 0, {"GAMES:\\GAMES\\README.TXT 17 1989-12-24 18:00:00"}, 6},
        {"--find '\\GAMES\\*.*'", 0, {"GAMES:\\GAMES\\README.TXT 17 1989-12-24 18:00:00"}, 1},
        {"--find 'NOSUCH.*'", 1, {}, 0},
        {"--find 'readme.tx'", 1, {}, 0},   // a part without wildcards is the whole text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Run r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, "");
        for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), c.count) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no screen at all";
    }
}

TEST_F(ShellOptions, TextFindsWordsInCommentsAsWell) {
    Run r = run("--text 'readme comment'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "GAMES:\\GAMES\\CARDS\\NUMBERS.DAT[CARDS.ZOO] 8893 1989-12-31 23:59:58\n");
}

TEST_F(ShellOptions, CsvAndJsonReadBackByPython) {
    // Every entry, as Python's strict csv reader reads it.
    std::string csv = python("--export --csv",
                             "import csv, sys\n"
                             "rows = list(csv.reader(sys.stdin, strict=True))\n"
                             "print(rows[0])\n"
                             "print(len(rows) - 1, set(len(r) for r in rows))\n"
                             "print([r for r in rows if r[3] == \"MANUAL\" and r[5] == \"TOOLS.ZIP\"])\n");
    EXPECT_EQ(csv,
              "['catalogue', 'disk', 'path', 'name', 'extension', 'archive', 'size', 'date', 'time', 'comment', "
              "'category']\n"
              "28 {11}\n"
              "[['DISKOMAT.DIR', 'UTILITIES', '\\\\UTIL\\\\', 'MANUAL', 'TXT', 'TOOLS.ZIP', '4490', '1992-11-12', "
              "'13:14:16', '', '']]\n");
    // The disks, one JSON object a line.
    std::string json = python("--volumes --json",
                              "import json, sys\n"
                              "for line in sys.stdin:\n"
                              "    d = json.loads(line)\n"
                              "    print(d[\"disk\"], d[\"files\"], d[\"subdirectories\"], d[\"bootable\"], d[\"comment\"])\n");
    EXPECT_EQ(json, "BLANK 2 0 N \nGAMES 12 5 N \nUTILITIES 14 3 Y \n");
}

TEST_F(ShellOptions, ADamagedCatalogueIsNamedAndTheOthersAreStillRead) {
    const std::string d = dir_->path();
    run_capture("cd '" + d + "' && head -c 300 DISKOMAT.DIR > CUT.DIR && cp DISKOMAT.DIR COPY.DIR");
    Run r = run("--find 'LETTER.TXT' DISKOMAT.DIR CUT.DIR NOSUCH.DIR COPY.DIR");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "diskomat: CUT.DIR: damaged, it cannot be read whole\ndiskomat: NOSUCH.DIR: cannot be opened\n");
    EXPECT_EQ(r.out, "DISKOMAT.DIR: BLANK:\\LETTER.TXT 11 1994-02-14 14:14:14\n"
                     "COPY.DIR: BLANK:\\LETTER.TXT 11 1994-02-14 14:14:14\n");
}

// Names and comments are code page 437 in the catalogue and UTF-8 here.
TEST_F(ShellOptions, CodePage437ComesOutAsUtf8) {
    Database db;
    db.disks = {{"CAF\x90", 1000, 10, 1, 0, 0, 'N'}};
    db.dirs = {{0, "Root"}};
    db.files = {FileEntry{"", "ID", 0, 0, 0, 0, 0, false, false, "", ""},
                FileEntry{"MEN\x9A", "TXT", 0, 0, 0, 0, 5, true, false, "na\xA8ve \x01 caf\x82", ""},
                // Whole fields, plain and not, in the plain lines.
                FileEntry{"LONGNAME", "EXE", 0, 0, 0, 0, 7, false, false, "", ""},
                FileEntry{"EIGHTCH\x9A", "C\x82X", 0, 0, 0, 0, 8, false, false, "", ""}};
    write_database(dir_->path() + "/CP437.DIR", db);
    EXPECT_EQ(run("--export CP437.DIR").out, "CAF\xC3\x89:\\MEN\xC3\x9C.TXT 5 1980-00-00 00:00:00\n"
                                             "CAF\xC3\x89:\\LONGNAME.EXE 7 1980-00-00 00:00:00\n"
                                             "CAF\xC3\x89:\\EIGHTCH\xC3\x9C.C\xC3\xA9X 8 1980-00-00 00:00:00\n");
    Run r = run("--export --json CP437.DIR");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"disk\":\"CAF\xC3\x89\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"name\":\"MEN\xC3\x9C\""), std::string::npos) << r.out;
    // A control byte of a comment is its glyph, never the byte.
    EXPECT_NE(r.out.find("\"comment\":\"na\xC2\xBFve \xE2\x98\xBA caf\xC3\xA9\""), std::string::npos) << r.out;
}

// Sizes at each count of digits, dates and times at the ends of what a
// DOS date holds, on a disk's root and in a subdirectory of a second disk,
// with the catalogue first on every line when two are read.
TEST_F(ShellOptions, SizesDatesAndTimesAtTheirLimits) {
    Database db;
    db.disks = {{"ONE", 1000, 10, 1, 0, 0, 'N'}, {"TWO", 1000, 10, 1, 1, 0, 'N'}};
    db.dirs = {{0, "Root"}, {1, "\\DEEP\\ER"}};
    auto file = [](const char* name, uint16_t date, uint16_t time, uint16_t disk, uint16_t dir, uint32_t size) {
        return FileEntry{name, "BIN", date, time, disk, dir, size, false, false, "", ""};
    };
    db.files = {FileEntry{"", "ID", 0, 0, 0, 0, 0, false, false, "", ""},
                file("ZERO", 0x0021, 0x0000, 0, 0, 0),                  // 1980-01-01 00:00:00
                file("NINE", 0xFF9F, 0xBF7D, 0, 0, 9),                  // 2107-12-31 23:59:58
                file("TEN", 0x3C21, 0x0001, 0, 0, 10),                  // 2010-01-01 00:00:02
                FileEntry{"", "ID", 0, 0, 1, 0, 0, false, false, "", ""},
                FileEntry{"", "ID", 0, 0, 1, 1, 0, false, false, "", ""},
                file("HUNDRED", 0x1A6E, 0x6000, 1, 1, 100),             // 1993-03-14 12:00:00
                file("MOST", 0x1A6E, 0x6000, 1, 1, 4294967295u),
                file("ROOT", 0x1A6E, 0x6000, 1, 0, 99999)};
    write_database(dir_->path() + "/LIMITS.DIR", db);
    Run r = run("--export LIMITS.DIR LIMITS.DIR");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string once = "LIMITS.DIR: ONE:\\ZERO.BIN 0 1980-01-01 00:00:00\n"
                             "LIMITS.DIR: ONE:\\NINE.BIN 9 2107-12-31 23:59:58\n"
                             "LIMITS.DIR: ONE:\\TEN.BIN 10 2010-01-01 00:00:02\n"
                             "LIMITS.DIR: TWO:\\DEEP\\ER\\HUNDRED.BIN 100 1993-03-14 12:00:00\n"
                             "LIMITS.DIR: TWO:\\DEEP\\ER\\MOST.BIN 4294967295 1993-03-14 12:00:00\n"
                             "LIMITS.DIR: TWO:\\ROOT.BIN 99999 1993-03-14 12:00:00\n";
    EXPECT_EQ(r.out, once + once);
}

// The two halves of the split searched together hold every entry of the
// catalogue they came from, each under its half's name.
TEST_F(ShellOptions, TheHalvesOfASplitTogetherHoldTheWholeCatalogue) {
    Run whole = run("--export DISKOMAT.DIR");
    Run halves = run("--export 1ST_HALF.DIR 2ND_HALF.DIR");
    ASSERT_EQ(halves.status, 0) << halves.err;
    std::multiset<std::string> want, got;
    std::istringstream wl(whole.out), hl(halves.out);
    for (std::string line; std::getline(wl, line);) want.insert(line);
    for (std::string line; std::getline(hl, line);) {
        const bool games = line.rfind("2ND_HALF.DIR: GAMES:", 0) == 0;
        const bool others = line.rfind("1ST_HALF.DIR: ", 0) == 0 && line.find(": GAMES:") == std::string::npos;
        EXPECT_TRUE(games || others) << line;
        got.insert(line.substr(line.find(": ") + 2));
    }
    EXPECT_EQ(got, want);
    Run found = run("--find '\\GAMES\\CHESS\\*.*' DISKOMAT.DIR 1ST_HALF.DIR 2ND_HALF.DIR");
    EXPECT_EQ(found.status, 0) << found.err;
    std::istringstream fl(found.out);
    std::vector<std::string> catalogues;
    for (std::string line; std::getline(fl, line);) catalogues.push_back(line.substr(0, line.find(':')));
    EXPECT_FALSE(catalogues.empty());
    for (const std::string& c : catalogues) EXPECT_TRUE(c == "DISKOMAT.DIR" || c == "2ND_HALF.DIR") << found.out;
    EXPECT_EQ(std::count(catalogues.begin(), catalogues.end(), "DISKOMAT.DIR") * 2,
              static_cast<long>(catalogues.size()))
        << found.out;
}

// --add of the changer pattern the first session read with A: the same
// disks, the unlabelled one named after its image as the session named it
// at E, the same catalogue byte for byte.
TEST_F(ShellOptions, AddingFromTheShellGivesTheCatalogueThatAGives) {
    const std::string clock = "DKMTESTCLOCK='2024-05-06 07:08:09' DKMICNF=DISKOMAT.CNF ";
    const std::string d = dir_->path();
    std::string status = run_capture("cd '" + d + "' && rm -f ADDED.DIR && " + clock + "'" + diskomat_path() +
                                     "' --add 'imgs/*.img' --to ADDED.DIR </dev/null 2>err.txt; echo $?");
    EXPECT_EQ(status, "0\n") << slurp(d + "/err.txt");
    EXPECT_EQ(slurp(d + "/ADDED.DIR"), slurp(d + "/DISKOMAT.DIR"));
    // Again: each disk replaces its copy, the catalogue stays the same, and
    // the one before is the .BAK.
    status = run_capture("cd '" + d + "' && " + clock + "'" + diskomat_path() +
                         "' --add 'imgs/*.img' --to ADDED.DIR </dev/null 2>err.txt; echo $?");
    EXPECT_EQ(status, "0\n") << slurp(d + "/err.txt");
    EXPECT_EQ(slurp(d + "/ADDED.BAK"), slurp(d + "/DISKOMAT.DIR"));
    // A source that cannot be read is named; the others are still added.
    status = run_capture("cd '" + d + "' && rm -f MORE.DIR && " + clock + "'" + diskomat_path() +
                         "' --add imgs/games.img NOSUCH.IMG --to MORE.DIR </dev/null 2>err.txt; echo $?");
    EXPECT_EQ(status, "2\n");
    EXPECT_NE(slurp(d + "/err.txt").find("NOSUCH.IMG: No such file or directory"), std::string::npos);
    EXPECT_EQ(run_capture("cd '" + d + "' && '" + diskomat_path() + "' --volumes MORE.DIR | cut -d' ' -f1"), "GAMES\n");
    // A pattern that matches nothing is said, and nothing is saved.
    status = run_capture("cd '" + d + "' && rm -f NONE.DIR && " + clock + "'" + diskomat_path() +
                         "' --add 'imgs/*.nosuch' --to NONE.DIR </dev/null 2>err.txt; echo $?; ls NONE.DIR 2>/dev/null");
    EXPECT_EQ(status, "2\n");
    EXPECT_EQ(slurp(d + "/err.txt"), "diskomat: imgs/*.nosuch: no image or folder matches\n");
}

// The sample images zipped into one archive: one disk per image, the
// catalogue the same as from the images themselves.
TEST_F(ShellOptions, AddingAnArchiveOfImagesAddsEachOfThem) {
    const std::string d = dir_->path();
    std::string status = run_capture("cd '" + d + "' && rm -f ZIPPED.DIR imgs.zip && (cd imgs && zip -qX ../imgs.zip *.img) && " +
                                     "DKMTESTCLOCK='2024-05-06 07:08:09' DKMICNF=DISKOMAT.CNF '" + diskomat_path() +
                                     "' --add imgs.zip --to ZIPPED.DIR </dev/null 2>err.txt; echo $?");
    EXPECT_EQ(status, "0\n") << slurp(d + "/err.txt");
    EXPECT_EQ(slurp(d + "/ZIPPED.DIR"), slurp(d + "/DISKOMAT.DIR"));
}

// A limit reached in the third disk: its message, status 1, and the
// catalogue holds the two disks before it just as adding those two alone
// makes it.
TEST_F(ShellOptions, AddingStopsAtALimitAndSavesTheDisksBeforeIt) {
    const std::string d = dir_->path();
    ASSERT_EQ(run_capture("cd '" + d + "' && mkdir -p limit && rm -f CUT.DIR TWO.DIR && echo ok"), "ok\n");
    write_config(d + "/limit", PageLayout{}, 0, 25, 25);
    const std::string add = "cd '" + d + "' && DKMTESTCLOCK='2024-05-06 07:08:09' " +
                            "DKMICNF=limit/DISKOMAT.CNF '" + diskomat_path() + "' --add ";
    std::string status = run_capture(add + "'imgs/*.img' --to CUT.DIR </dev/null 2>err.txt; echo $?");
    EXPECT_EQ(status, "1\n");
    EXPECT_EQ(slurp(d + "/err.txt"), "diskomat: imgs/utils.img: Reached limit of 25 files\n");
    status = run_capture(add + "imgs/blank.img imgs/games.img --to TWO.DIR </dev/null 2>err.txt; echo $?");
    EXPECT_EQ(status, "0\n") << slurp(d + "/err.txt");
    EXPECT_EQ(slurp(d + "/CUT.DIR"), slurp(d + "/TWO.DIR"));
    EXPECT_EQ(run_capture("cd '" + d + "' && '" + diskomat_path() + "' --volumes CUT.DIR | cut -d' ' -f1"),
              "BLANK\nGAMES\n");
}

// On a terminal a progress line names the source being read, and is wiped
// before the prompt comes back; on a file (above) there is none.
TEST_F(ShellOptions, AddingShowsProgressOnATerminalOnly) {
    const std::string d = dir_->path();
    std::string shown = run_capture("cd '" + d + "' && rm -f SHOWN.DIR && script -qec \"DKMICNF=DISKOMAT.CNF '" +
                                    diskomat_path() + "' --add imgs/games.img --to SHOWN.DIR\" /dev/null");
    EXPECT_NE(shown.find("\r\x1b[Kimgs/games.img: "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" entries"), std::string::npos) << shown;
    const std::string wiped = "\r\x1b[K";
    ASSERT_GE(shown.size(), wiped.size());
    EXPECT_EQ(shown.substr(shown.size() - wiped.size()), wiped);
}

TEST_F(ShellOptions, OutputThatCannotBeWrittenIsAnErrorNotASuccess) {
    const std::string status = run_capture("cd '" + dir_->path() + "' && '" + diskomat_path() +
                                           "' --export </dev/null >/dev/full 2>err.txt; echo $?");
    EXPECT_EQ(std::stoi(status), 2);
    EXPECT_EQ(slurp(dir_->path() + "/err.txt"), "diskomat: standard output: No space left on device\n");
}

TEST_F(ShellOptions, UsageErrorsEndWithStatusTwo) {
    for (const char* args : {"--find", "--volumes --bogus"}) {
        SCOPED_TRACE(args);
        Run r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Usage: diskomat --find PATTERN"), std::string::npos) << r.err;
    }
}

}  // namespace
