// dkmsplit as a user runs it: keys from a pipe for the dialogue, a real
// terminal (tmux) for the marking screen. Each output must be what the
// catalogue holds once the other disks are removed with R, read through the
// tests' own reader of the file; the input is never touched; and nothing
// appears under an output's name unless the run says "** Done **".
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/maint.h"
#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"
#include "tests/support/sample.h"
#include "tests/support/testconsole.h"

namespace {

namespace fs = std::filesystem;

void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

struct Outcome {
    int status;
    std::string out, err;
};

// dkmsplit in `dir` with `keys` on its input (and `prefix` before it in
// the shell, e.g. a ulimit).
Outcome split(const TempDir& dir, const std::string& keys, const std::string& prefix = "") {
    spit(dir.file("keys"), keys);
    std::string command = "cd '" + dir.path() + "' && " + prefix + " DKMICNF=DISKOMAT.CNF '" + dkmsplit_path() +
                          "' <keys >out.txt 2>err.txt; echo $?";
    Outcome r;
    r.status = std::stoi(run_capture(command));
    r.out = slurp(dir.file("out.txt"));
    r.err = slurp(dir.file("err.txt"));
    for (const char* name : {"keys", "out.txt", "err.txt"}) fs::remove(dir.file(name));
    return r;
}

// The shelves catalogue (GAMES, TOOLS, WORK) as DISKOMAT.DIR beside the
// default configuration, with `more` files added to WORK; its bytes.
std::string shelves_in(const TempDir& dir, int more = 0) {
    write_default_config(dir.path());
    testcon::start(1);
    sample::shelves();
    for (int i = 0; i < more; ++i) sample::file("MORE", "TXT", 2, 0, static_cast<uint32_t>(i), 0, 0, "a comment");
    std::string bytes = sample::image();
    freetabs();
    spit(dir.file("DISKOMAT.DIR"), bytes);
    return bytes;
}

// What the catalogue `bytes` holds after R on every disk not in `keep`, as
// the tests' reader reads the file the save command writes.
Database removing_others(const std::string& bytes, const std::set<std::string>& keep, const TempDir& dir) {
    testcon::start(1);
    sample::tables(3000, 600, 300);
    LoadReport report;
    EXPECT_EQ(sample::load(bytes, report), LoadStatus::ok);
    std::vector<std::string> gone;
    for (uint16_t d = 0; d < cat.nv; ++d)
        if (!keep.count(std::string(cat.disks[d].name, 11))) gone.emplace_back(cat.disks[d].name, 11);
    for (const std::string& name : gone) EXPECT_EQ(deldisk(name.c_str(), " removed"), 0);
    spit(dir.file("expected"), sample::image());
    freetabs();
    bool ok = false;
    Database db = read_database(dir.file("expected"), ok);
    EXPECT_TRUE(ok);
    fs::remove(dir.file("expected"));
    return db;
}

void expect_same(const Database& got, const Database& want) {
    EXPECT_EQ(got.disks, want.disks);
    EXPECT_EQ(got.dirs, want.dirs);
    EXPECT_EQ(got.files, want.files);
}

// The output `name` in `dir`: read whole by the tests' reader, and taken by
// the cataloguer's loader.
Database output(const TempDir& dir, const std::string& name) {
    bool ok = false;
    Database db = read_database(dir.file(name), ok);
    EXPECT_TRUE(ok) << name;
    testcon::start(1);
    sample::tables(3000, 600, 300);
    LoadReport report;
    EXPECT_EQ(sample::load(slurp(dir.file(name)), report), LoadStatus::ok) << name;
    freetabs();
    return db;
}

const std::string GAMES = "GAMES      ", TOOLS = "TOOLS      ", WORK = "WORK       ";
// Enter at the three names takes the defaults; on the screen (sorted by
// name: GAMES, TOOLS, WORK) Down and Space mark TOOLS.
constexpr const char* DEFAULTS = "\r\r\r";
constexpr const char* MARK_TOOLS = "\x1b[B W";

TEST(Split, MiddleDiskMarkedGivesEachOutputItsDisksAsRemovingTheOthersWould) {
    TempDir dir;
    const std::string input = shelves_in(dir);
    Outcome r = split(dir, std::string(DEFAULTS) + MARK_TOOLS);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.size() - 11), "** Done **\n");
    EXPECT_NE(r.out.find("3 disks, 5 subdirectories, 19 files"), std::string::npos) << r.out;
    expect_same(output(dir, "1ST_HALF.DIR"), removing_others(input, {GAMES, WORK}, dir));
    expect_same(output(dir, "2ND_HALF.DIR"), removing_others(input, {TOOLS}, dir));
    EXPECT_EQ(slurp(dir.file("DISKOMAT.DIR")), input);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"DISKOMAT.CNF", "DISKOMAT.DIR", "1ST_HALF.DIR",
                                                          "2ND_HALF.DIR"}));
}

TEST(Split, NoneOrAllMarkedGivesACopyAndAnEmptyDatabase) {
    TempDir dir;
    const std::string input = shelves_in(dir);
    // Space on each disk marks all three.
    for (const char* screen : {"W", "   W"}) {
        SCOPED_TRACE(screen);
        Outcome r = split(dir, std::string(DEFAULTS) + screen);
        ASSERT_EQ(r.status, 0) << r.err;
        bool none = screen[0] == 'W';
        EXPECT_EQ(slurp(dir.file(none ? "1ST_HALF.DIR" : "2ND_HALF.DIR")), input);
        Database empty = output(dir, none ? "2ND_HALF.DIR" : "1ST_HALF.DIR");
        EXPECT_TRUE(empty.disks.empty() && empty.files.empty());
        EXPECT_EQ(empty.dirs, (std::vector<std::pair<uint16_t, std::string>>{{0, "Root"}}));
        fs::remove(dir.file("1ST_HALF.DIR"));
        fs::remove(dir.file("2ND_HALF.DIR"));
    }
}

TEST(Split, DatabaseWithoutDisksGivesTwoEmptyDatabases) {
    TempDir dir;
    write_default_config(dir.path());
    testcon::start(1);
    sample::tables();
    spit(dir.file("DISKOMAT.DIR"), sample::image());
    freetabs();
    Outcome r = split(dir, std::string(DEFAULTS) + " W");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"1ST_HALF.DIR", "2ND_HALF.DIR"})
        EXPECT_EQ(slurp(dir.file(name)), slurp(dir.file("DISKOMAT.DIR"))) << name;
}

// An output that names the input (by its name, a link to it, or a name
// spelt otherwise) or the first output is asked for again; the run is then
// aborted, so nothing at all is written.
TEST(Split, OutputNamingTheInputOrTheOtherOutputIsAskedAgain) {
    TempDir dir;
    const std::string input = shelves_in(dir);
    ASSERT_EQ(link(dir.file("DISKOMAT.DIR").c_str(), dir.file("LINKED.DIR").c_str()), 0);
    struct Case {
        const char* names;   // after the input's Enter: each refusal needs a key
        const char* says;
    } cases[] = {
        {"DISKOMAT.DIR\r \r\r", "DISKOMAT.DIR is the input database, enter another name"},
        {"DISKOMAT\r \r\r", "DISKOMAT.DIR is the input database, enter another name"},
        {"LINKED\r \r\r", "LINKED.DIR is the input database, enter another name"},
        {"\rDISKOMAT\r \r", "DISKOMAT.DIR is the input database, enter another name"},
        {"ONE\rONE.DIR\r \r", "ONE.DIR is output database number 1, enter another name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        Outcome r = split(dir, std::string("\r") + c.names + "A");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Space - toggle mark"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "Aborting, nothing has been written\n");
        EXPECT_EQ(slurp(dir.file("DISKOMAT.DIR")), input);
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"DISKOMAT.CNF", "DISKOMAT.DIR", "LINKED.DIR"}));
    }
}

// Esc at any name and A on the screen end the run with status 1 and
// nothing written; so does every input the reader refuses.
TEST(Split, EveryWayOutBeforeWritingLeavesNothingBehind) {
    TempDir dir;
    const std::string input = shelves_in(dir);
    std::string cut = input.substr(0, input.size() - 3);
    std::string release1 = input;
    release1.replace(9, 4, "1.00");
    struct Case {
        const char* what;
        std::string database, keys, says;
    } cases[] = {
        {"Esc at the input", input, "\x1b", "*** Command aborted ***\n"},
        {"Esc at the first output", input, "\r\x1b", "*** Command aborted ***\n"},
        {"Esc at the second output", input, "\r\r\x1b", "*** Command aborted ***\n"},
        {"A on the screen", input, "\r\r\r A", "Aborting, nothing has been written\n"},
        {"no to overwrite", input, "\rDISKOMAT.CNF\rn", "Nothing written\n"},
        {"keys run out", input, "\r\r\r ", "Input ended: nothing was written.\n"},
        {"cut short", cut, "\r", "Error reading input file\n"},
        {"release 1", release1, "\r", "This is a release 1 database.  It must be loaded and resaved by\n"
                                      "any DISKOMAT 2.xx or 3.xx version to convert it to a form which this\n"
                                      "routine can handle.\nBad version\n"},
        {"not a database", "DISKOMAX\n", "\r", "Not a DISKOMAT database!\n"},
        {"no such input", "", "NOSUCH\r", "Can't open file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spit(dir.file("DISKOMAT.DIR"), c.database);
        Outcome r = split(dir, c.keys);
        EXPECT_EQ(r.status, c.what == std::string("keys run out") ? 3 : 1);
        EXPECT_EQ(r.err, c.says);
        EXPECT_EQ(slurp(dir.file("DISKOMAT.DIR")), c.database);
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"DISKOMAT.CNF", "DISKOMAT.DIR"}));
    }
}

// A file-size limit makes every write past the first block fail, as a
// full disk would: the first output (some 4 KB) cannot be written, the
// second (a few hundred bytes) could, but neither takes its name.
TEST(Split, OutputThatCannotBeWrittenLeavesNoFileUnderItsName) {
    TempDir dir;
    const std::string input = shelves_in(dir, 100);
    Outcome r = split(dir, std::string(DEFAULTS) + MARK_TOOLS, "trap '' XFSZ; ulimit -f 1;");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error writing output file\n");
    EXPECT_EQ(slurp(dir.file("DISKOMAT.DIR")), input);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"DISKOMAT.CNF", "DISKOMAT.DIR"}));
}

// Killed at each step of writing in turn (through the save's test hook)
// over the outputs of an earlier run, the names hold the old pair or the
// new pair, never one of each; the run that finally gets through clears
// the temporary files the killed ones left.
TEST(Split, KilledAtAnyStepTheOutputsAreTheOldPairOrTheNewOne) {
    TempDir dir;
    const std::string input = shelves_in(dir, 50);
    ASSERT_EQ(split(dir, std::string(DEFAULTS) + MARK_TOOLS).status, 0);
    const std::string old1 = slurp(dir.file("1ST_HALF.DIR")), old2 = slurp(dir.file("2ND_HALF.DIR"));
    // The new run marks nothing: the whole input goes to the first output.
    const std::string again = "\r\ry\ryW";
    int killed = 0;
    for (int step = 1; step < 500; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Outcome r = split(dir, again, "DKM_TEST_SAVE_KILL=" + std::to_string(step));
        const std::string got1 = slurp(dir.file("1ST_HALF.DIR")), got2 = slurp(dir.file("2ND_HALF.DIR"));
        if (r.status == 0) {
            EXPECT_EQ(got1, input);
            EXPECT_NE(got2, old2);
            break;
        }
        ASSERT_EQ(r.status, 128 + 9) << r.err;
        ++killed;
        bool old_pair = got1 == old1 && got2 == old2;
        bool new_pair = got1 == input && got2 != old2 && !got2.empty();
        EXPECT_TRUE(old_pair || new_pair) << got1.size() << " and " << got2.size() << " bytes";
        if (new_pair) EXPECT_EQ(r.out.find("** Done **"), std::string::npos);
    }
    EXPECT_GT(killed, 5);
    ASSERT_EQ(split(dir, again).status, 0);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"DISKOMAT.CNF", "DISKOMAT.DIR", "1ST_HALF.DIR",
                                                          "2ND_HALF.DIR"}));
}

}  // namespace
