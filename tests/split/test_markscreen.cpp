// The disk-marking screen on the in-memory console (colour cells, 25 rows,
// 80 columns): where the names stand, where every key puts the cursor,
// marks shown and kept through a sort, the sort question, and the ways out.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/catalog.h"
#include "reports/vollist.h"
#include "split/split.h"
#include "tests/support/sample.h"
#include "tests/support/testconsole.h"
#include "tests/support/caseprint.h"

namespace {

constexpr const char* HELP = "Space - toggle mark, arrows or PgUp/PgDn - move, S - sort, W - write, A - abort";

// n disks D000, D001, ... in that order; disk i has i * 10 bytes free.
void disks(int n) {
    sample::tables(10, 10, 300);
    for (int i = 0; i < n; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%03d", i);
        sample::disk(name, 362496, static_cast<uint32_t>(i * 10), 0, 0, 0x1200, 'N');
    }
}

struct Screen : public ::testing::Test {
    void SetUp() override { testcon::start(2); }
    void TearDown() override { freetabs(); }

    // Runs the screen over the keys (and W, to leave); what it returned.
    MarkEnd run(std::initializer_list<uint16_t> keys, bool leave = true) {
        sortidx.assign(cat.nv, 0);
        marks.assign(cat.nv, 7);
        testcon::keys(keys);
        if (leave) testcon::type("W");
        MarkEnd end = markdisks(sortidx.data(), marks.data());
        EXPECT_EQ(testcon::pending(), 0u);
        return end;
    }
    // The cursor as column, row of the grid.
    std::pair<int, int> at() const { return {testcon::cursor() % 80 / 13, testcon::cursor() / 80}; }
    std::string name(int x, int y) const { return testcon::row(y).substr(static_cast<size_t>(13 * x), 11); }
    bool highlighted(int x, int y) const { return testcon::attr(y, 13 * x) == con.highlight; }

    std::vector<uint16_t> sortidx, marks;
};

TEST_F(Screen, NamesFillColumnsTopDownAndTheHelpLineIsAtTheBottom) {
    disks(145);
    ASSERT_EQ(run({}), MarkEnd::write);
    EXPECT_EQ(name(0, 0), "D000       ");
    EXPECT_EQ(name(0, 23), "D023       ");
    EXPECT_EQ(name(1, 0), "D024       ");
    EXPECT_EQ(name(5, 23), "D143       ");
    EXPECT_EQ(testcon::row(24), std::string(HELP) + " ");
    EXPECT_EQ(testcon::attr(24, 0), con.highlight);
    EXPECT_EQ(at(), std::make_pair(0, 0));
    // Every mark starts clear, whatever the array held.
    for (uint16_t m : marks) EXPECT_EQ(m, 0);
}

TEST_F(Screen, PageDownShowsTheNextPageAndPageUpComesBack) {
    disks(145);
    run({KEY_DOWN, KEY_PGDN});
    EXPECT_EQ(name(0, 0), "D144       ");
    EXPECT_EQ(testcon::row(1).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(at(), std::make_pair(0, 0));
    testcon::start(2);
    run({KEY_PGDN, KEY_PGUP});
    EXPECT_EQ(name(0, 0), "D000       ");
    EXPECT_EQ(name(5, 23), "D143       ");
    EXPECT_EQ(at(), std::make_pair(0, 0));
}

struct MoveCase {
    int disks;
    std::vector<uint16_t> keys;
    int x, y;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.disks << " disks, keys";
    for (uint16_t k : c.keys) *os << " " << k;
}

class Moves : public Screen, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, PutTheCursorWhereTheKeySays) {
    const MoveCase& c = GetParam();
    disks(c.disks);
    sortidx.assign(cat.nv, 0);
    marks.assign(cat.nv, 0);
    for (uint16_t key : c.keys) testcon::keys({key});
    testcon::type("W");
    markdisks(sortidx.data(), marks.data());
    EXPECT_EQ(at(), std::make_pair(c.x, c.y));
}

// 30 disks: column 0 holds rows 0-23, column 1 rows 0-5.
INSTANTIATE_TEST_SUITE_P(
    Keys, Moves,
    ::testing::Values(MoveCase{30, {KEY_UP}, 0, 23},                              // row 0 up: last row
                      MoveCase{30, {KEY_RIGHT, KEY_UP}, 1, 5},                    // last row of column 1
                      MoveCase{30, {KEY_UP, KEY_DOWN}, 0, 0},                     // past row 23: row 0
                      MoveCase{30, {KEY_RIGHT, KEY_END, KEY_DOWN}, 1, 0},         // past the last entry
                      MoveCase{30, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_RIGHT}, 1, 3},
                      MoveCase{30, {KEY_UP, KEY_RIGHT}, 0, 23},                   // no entry there: column 0
                      MoveCase{30, {KEY_DOWN, KEY_LEFT}, 1, 1},                   // column 0 left: rightmost
                      MoveCase{30, {KEY_END, KEY_LEFT}, 0, 23},                   // row 23 has one column
                      MoveCase{30, {KEY_RIGHT, KEY_LEFT}, 0, 0},
                      MoveCase{30, {KEY_CTRL_RIGHT}, 1, 0},
                      MoveCase{30, {KEY_CTRL_RIGHT, KEY_CTRL_LEFT}, 0, 0},
                      MoveCase{30, {KEY_CTRL_END}, 1, 5},
                      MoveCase{30, {KEY_CTRL_END, KEY_HOME}, 0, 0},
                      MoveCase{30, {KEY_PGDN}, 1, 5},                             // one page: its last entry
                      MoveCase{30, {KEY_CTRL_END, KEY_PGUP}, 0, 0},
                      MoveCase{144, {KEY_PGDN}, 5, 23},
                      MoveCase{1, {KEY_UP, KEY_LEFT, KEY_CTRL_END, KEY_PGDN}, 0, 0},
                      MoveCase{0, {KEY_DOWN, KEY_RIGHT, KEY_END, ' '}, 0, 0},    // no disks: nothing moves
                      MoveCase{30, {'x', KEY_ESC, KEY_INS}, 0, 0}));             // other keys: nothing

TEST_F(Screen, SpaceTogglesTheDiskUnderTheCursorAndMovesDownTheColumns) {
    disks(30);
    // Mark D000 and D001, unmark D001; from the last disk on to D000 and
    // unmark it again.
    run({' ', ' ', KEY_UP, ' ', KEY_CTRL_END, ' ', ' '});
    std::vector<uint16_t> expected(30, 0);
    expected[29] = 1;
    EXPECT_EQ(marks, expected);
    EXPECT_FALSE(highlighted(0, 0));
    EXPECT_FALSE(highlighted(0, 1));
    EXPECT_TRUE(highlighted(1, 5));
    EXPECT_EQ(name(1, 5), "D029       ");
    EXPECT_EQ(at(), std::make_pair(0, 1));
}

TEST_F(Screen, SpaceAtTheFootOfAColumnGoesToTheTopOfTheNext) {
    disks(30);
    run({KEY_UP, ' '});
    EXPECT_EQ(marks[23], 1);
    EXPECT_EQ(at(), std::make_pair(1, 0));
}

TEST_F(Screen, MarksBelongToDisksAndSurviveASort) {
    disks(5);
    // D001 marked; sorted by free space the most free (D004) comes first
    // and D001 stands fourth, still highlighted.
    run({KEY_DOWN, ' ', 'S', '1', KEY_ENTER});
    EXPECT_EQ(name(0, 0), "D004       ");
    EXPECT_EQ(name(0, 3), "D001       ");
    EXPECT_TRUE(highlighted(0, 3));
    EXPECT_FALSE(highlighted(0, 0));
    EXPECT_EQ(marks[1], 1);
    EXPECT_EQ((std::vector<uint16_t>{4, 3, 2, 1, 0}), sortidx);
    // The cursor keeps its place on the grid.
    EXPECT_EQ(at(), std::make_pair(0, 2));
}

TEST_F(Screen, SortQuestionAsksAgainOutsideTheOptionsAndEnterKeepsTheLastOne) {
    disks(3);
    cat.disks[0].indexed = 0x1100;
    cat.disks[2].indexed = 0x1300;
    testcon::keys({'S', '2', KEY_ENTER, 'S', '7', KEY_ENTER});
    sortidx.assign(3, 0);
    marks.assign(3, 0);
    testcon::keys({KEY_ENTER});
    testcon::type("W");
    markdisks(sortidx.data(), marks.data());
    // The second question was asked twice and answered with its default,
    // the order the first chose: by date indexed, the latest first.
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 0}), sortidx);
    EXPECT_EQ(name(0, 0), "D002       ");
}

TEST_F(Screen, SortQuestionStandsOnTheBottomRows) {
    disks(3);
    testcon::keys({'S'});
    sortidx.assign(3, 0);
    marks.assign(3, 0);
    EXPECT_THROW(markdisks(sortidx.data(), marks.data()), testcon::OutOfKeys);
    EXPECT_EQ(testcon::row(20).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(testcon::row(21).substr(0, 34), "Enter sort option, 0 = volume name");
    EXPECT_EQ(testcon::row(22).substr(0, 44), "                   1 = decreasing free space");
    EXPECT_EQ(testcon::row(23).substr(0, 58), "                   2 = date indexed, most recent first: : ");
    EXPECT_EQ(testcon::attr(21, 0), con.highlight);
    EXPECT_EQ(testcon::row(24).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(name(0, 0), "D000       ");
}

TEST_F(Screen, WriteAndAbortLeaveTheScreen) {
    disks(3);
    EXPECT_EQ(run({'w'}, false), MarkEnd::write);
    EXPECT_EQ(run({'A'}, false), MarkEnd::abort);
    EXPECT_EQ(testcon::row(0).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(run({' ', 'a'}, false), MarkEnd::abort);
}

TEST_F(Screen, ALostScreenIsDrawnAgainWithTheCursorInPlace) {
    testcon::start(0);
    disks(3);
    sortidx.assign(3, 0);
    marks.assign(3, 0);
    testcon::keys({KEY_DOWN, ' '});
    testcon::lose_screen();
    testcon::type("W");
    markdisks(sortidx.data(), marks.data());
    // The page is drawn twice: at the start and after the loss, the cursor
    // then put back on D002, where Space left it.
    std::string raw = testcon::take_stream();
    size_t second = raw.rfind("\x1b[2J");
    ASSERT_NE(second, raw.find("\x1b[2J")) << raw;
    std::string redrawn = testcon::plain(raw.substr(second));
    EXPECT_NE(redrawn.find("D001"), std::string::npos) << redrawn;
    EXPECT_NE(redrawn.find(HELP), std::string::npos) << redrawn;
    EXPECT_EQ(raw.substr(raw.size() - 6), "\x1b[3;1H") << raw;
}

}  // namespace
