// The pager of plain listings and the standard waits.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "tests/support/testconsole.h"

namespace {

// Exercises the screen-full pause and the two standard waits by queueing keys first, calling the
// console function, and then looking at the rows, the cursor and the keys still pending. A key
// left over shows that no wait took place, and a wait that finds the queue empty throws
// testcon::OutOfKeys, so a test cannot hang.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(Pager, MorePauseBeforeTheLineThatWouldNotFit) {
    testcon::start(1, 25);
    screenlines = 0;
    testcon::keys({' '});
    for (int line = 1; line <= 25; ++line) {
        pagerline();
        if (line < 25) EXPECT_EQ(testcon::pending(), 1u) << line;
        scrline(("line " + std::to_string(line)).c_str(), To::screen);
    }
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(screenlines, 1);
    EXPECT_EQ(trimmed(testcon::row(0)), "line 25");
    EXPECT_EQ(trimmed(testcon::row(1)), "");
    EXPECT_EQ(testcon::bells(), 0);
}

TEST(Pager, ReadyPrinterLeavesTheBottomRowEmpty) {
    testcon::start(2, 25);
    testcon::keys({'x'});
    readyprinter();
    EXPECT_EQ(trimmed(testcon::row(24)), "");
    // The position is in bytes, two for each cell, so row 24 begins at 24 * 160 = 3840.
    EXPECT_EQ(con.pos, 24 * 160);
    EXPECT_EQ(testcon::bells(), 0);
}

TEST(Pager, MorePauseShowsOnTheBottomRowAndClears) {
    testcon::start(0);
    testcon::keys({'x'});
    morepause();
    EXPECT_EQ(testcon::stream(),
              "\x1b[25;1H\x1b[0;1;1;37;40m--More--\x1b[0;0;0;37;40m\x1b[K"
              "\x1b[0;1;1;37;40m - hit any key\x1b[0;0;0;37;40m\x1b[H\x1b[2J");
}

TEST(Pager, AnyKeyForMenu) {
    testcon::start(2);
    scrgoto(0, 20, To::screen);
    testcon::keys({0x4800});
    anykeymenu();
    EXPECT_EQ(trimmed(testcon::row(20)), "Hit any key for main menu...");
    // The cursor counts cells: 20 * 80 plus the 28 characters of the text.
    EXPECT_EQ(testcon::cursor(), 20 * 80 + 28);
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST(What, DiscardsTypedAheadKeysFirst) {
    struct Case {
        std::initializer_list<uint16_t> keys;
        uint16_t brk;
    } cases[] = {
        {{'a', 'b', 'c'}, 0},
        {{'a', 0x4800, 'c'}, 0},
        {{3}, 1},   // a Ctrl-C among them is a break
    };
    for (const Case& c : cases) {
        testcon::start(0);
        testcon::keys(c.keys);
        what(MSG_NOWAIT);
        EXPECT_EQ(testcon::pending(), 0u);
        EXPECT_EQ(testcon::bells(), 1);
        EXPECT_EQ(brkflag, c.brk);
        std::string out = testcon::stream();
        EXPECT_NE(out.find("What?"), std::string::npos);
        // The first and the last match coincide, so the message was shown once.
        EXPECT_EQ(out.find("What?"), out.rfind("What?"));
    }
}

TEST(What, WaitsAfterDiscardingWhenAsked) {
    testcon::start(1);
    testcon::keys({'a', 'b'});
    EXPECT_THROW(what(0), testcon::OutOfKeys);   // both keys gone, then the wait asks for one more
    EXPECT_EQ(trimmed(testcon::row(1)), "What? - hit any key");
}

}  // namespace
