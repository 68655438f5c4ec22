// Keys and the prompts built on them: the function-key renumbering, putmsg
// and its options, askkey, yesno and the keyboard-status peek.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "tests/support/testconsole.h"

namespace {

// Feeds scripted keystrokes to the key reader and to the prompts above it, then checks the
// returned value, the drawn text, the bells and the break flag. The tests call testcon::start
// first, which picks the screen mode and puts the console back to a known state, and queue keys
// after that. Mode 0 is checked mainly through the stream of escape sequences, the direct modes
// through rows, attributes and con.pos. An empty queue throws, so a prompt that reads too much
// fails, and pending() exposes one that reads too little.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// An extended key carries its scan code in the high byte and zero in the character byte. F1 to F10
// have consecutive scan codes, so fkey(1) is 0x3B00 and fkey(10) is 0x4400; n outside 1 to 10
// gives some other key.
uint16_t fkey(int n) { return static_cast<uint16_t>((0x3A + n) << 8); }

// Under the PC layout the odd keys become 1 to 5 and the even ones 6 to 10: F3 reads as 2 (0x3C00)
// and F4 as 7 (0x4100). Plain characters and shifted function keys pass through both layouts
// unchanged.
TEST(Getkey, FunctionKeysFollowTheLayout) {
    struct Case {
        uint16_t physical;
        uint16_t ibm;        // with the IBM PC layout
        uint16_t alternate;  // with every key keeping its number
    } cases[] = {
        {fkey(1), 0x3B00, 0x3B00}, {fkey(2), 0x4000, 0x3C00}, {fkey(3), 0x3C00, 0x3D00},
        {fkey(4), 0x4100, 0x3E00}, {fkey(5), 0x3D00, 0x3F00}, {fkey(6), 0x4200, 0x4000},
        {fkey(7), 0x3E00, 0x4100}, {fkey(8), 0x4300, 0x4200}, {fkey(9), 0x3F00, 0x4300},
        {fkey(10), 0x4400, 0x4400},
        {0x5600, 0x5600, 0x5600},   // Shift-F3 is never renumbered
        {0x6A00, 0x6A00, 0x6A00},   // nor Alt-F3
        {'a', 'a', 'a'}, {3, 3, 3},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        testcon::keys({c.physical});
        EXPECT_EQ(getkey(), c.ibm) << std::hex << c.physical;
        // This stays off until the next start, which is why start runs inside the loop: the next
        // case expects the PC layout first.
        con.pfibm = 0;
        testcon::keys({c.physical});
        EXPECT_EQ(getkey(), c.alternate) << std::hex << c.physical;
    }
}

TEST(Getkey, PfkeyHelperGivesTheKeyForEachPf) {
    for (int layout = 0; layout < 2; ++layout) {
        for (int n = 1; n <= 10; ++n) {
            testcon::start(0);
            con.pfibm = static_cast<uint16_t>(layout);
            // pfkey works back from the layout in force, so pfibm must be set before this call.
            // For n = 2 it has to yield F3 under the PC layout and F2 under the other.
            testcon::keys({testcon::pfkey(n)});
            EXPECT_EQ(getkey(), (0x3A + n) << 8) << n;
        }
    }
}

TEST(Getkey, EmptyQueueFailsInsteadOfHanging) {
    testcon::start(0);
    EXPECT_THROW(getkey(), testcon::OutOfKeys);
}

// The DOS-calls screen lost under a key wait (the terminal changed size):
// the wait goes on for the key, the menu is to be drawn whole next time,
// and the screen comes back from the wait's owner or else the next output
// starts on a fresh line at the bottom.
TEST(Getkey, LostScreenStartsAFreshLineOrIsRedrawn) {
    // Static, so that the lambda below can count without a capture; a capturing lambda would not
    // convert to the plain function pointer in Case.
    static int redraws;
    struct Case {
        void (*redraw)();
        const char* stream;   // what the wait wrote before the message
    } cases[] = {
        {nullptr, "\x1b[25;1H\r\n"},
        {[] { ++redraws; scrputs("menu", To::screen); }, "menu"},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        redraws = 0;
        con.menuonscreen = 1;
        con.redraw = c.redraw;
        // Two losses are queued ahead of the key, so the wait must recover twice before it returns
        // 'x'. That is why the stream text is expected doubled and the redraw count is 2.
        testcon::lose_screen();
        testcon::lose_screen();
        testcon::keys({'x'});
        EXPECT_EQ(getkey(), 'x');
        EXPECT_EQ(con.menuonscreen, 0);
        EXPECT_EQ(redraws, c.redraw ? 2 : 0);
        std::string expected = std::string(c.stream) + c.stream;
        EXPECT_EQ(testcon::take_stream(), expected);
        // The next message stands on that line.
        putmsg("Next", MSG_NOWAIT | MSG_QUIET | MSG_NOLF);
        // Escape sequences number rows from 1 and testcon::row from 0, so row 25 in the sequence
        // above is row 24 here.
        if (!c.redraw) EXPECT_EQ(trimmed(testcon::row(24)).find("Next"), 0u) << testcon::row(24);
    }
    // con is global and outlives this test; a hook left in place could be called from a later
    // test's key wait.
    con.redraw = nullptr;
}

TEST(Putmsg, OptionsInDirectMode) {
    struct Case {
        int options;
        int bells;
        bool waits;
        int row;              // where the text lands
        // Positions are byte offsets into video memory: 160 to a row, 2 to a cell. "Disk full" is
        // 9 characters, or 18 bytes; with " - hit any key" it is 23 characters, hence 2 * 23.
        uint16_t endpos;      // position afterwards
    } cases[] = {
        {0, 1, true, 3, 4 * 160},
        {MSG_BOTTOM, 1, true, 24, 24 * 160 + 2 * 23},
        {MSG_BOTTOM | MSG_QUIET, 0, true, 24, 24 * 160 + 2 * 23},
        {MSG_NOWAIT, 1, false, 3, 3 * 160 + 18},
        {MSG_QUIET | MSG_NOWAIT, 0, false, 3, 3 * 160 + 18},
        {MSG_NOLF, 1, true, 2, 3 * 160},
        {MSG_NOLF | MSG_NOWAIT, 1, false, 2, 2 * 160 + 12 + 18},
    };
    for (const Case& c : cases) {
        testcon::start(2);
        scrgoto(0, 2, To::screen);
        scrputs("prompt", To::screen);
        // The MSG_NOWAIT cases get no key, so a message that waited after all would throw
        // OutOfKeys.
        if (c.waits) testcon::keys({'x'});
        putmsg("Disk full", c.options);
        EXPECT_EQ(testcon::pending(), 0u) << c.options;
        EXPECT_EQ(testcon::bells(), c.bells) << c.options;
        EXPECT_EQ(con.msgarea, 1);
        std::string row = trimmed(testcon::row(c.row));
        // MSG_NOLF continues on the prompt's own row, after its 6 characters, unless MSG_BOTTOM
        // moves the text to column 0 of the last row.
        int column = (c.options & MSG_NOLF) && !(c.options & MSG_BOTTOM) ? 6 : 0;
        EXPECT_EQ(row.substr(column), c.waits ? "Disk full - hit any key" : "Disk full") << c.options;
        EXPECT_EQ(testcon::attr(c.row, column), con.highlight);
        EXPECT_EQ(con.pos, c.endpos) << c.options;
    }
}

// The result is the key's character byte, so the arrow key 0x4800 gives 0. Without MSG_BOTTOM the
// result is 0 whatever was hit, yet Ctrl-C still raises brkflag.
TEST(Putmsg, BottomReturnsTheCharacterAndCtrlCBreaks) {
    struct Case {
        uint16_t key;
        int options;
        int result;
        uint16_t brk;
    } cases[] = {
        {'q', MSG_BOTTOM, 'q', 0}, {0x4800, MSG_BOTTOM, 0, 0}, {3, MSG_BOTTOM, 3, 1}, {3, 0, 0, 1}, {'q', 0, 0, 0},
    };
    for (const Case& c : cases) {
        testcon::start(1);
        testcon::keys({c.key});
        EXPECT_EQ(putmsg("Stop", c.options), c.result);
        EXPECT_EQ(brkflag, c.brk);
    }
}

TEST(Putmsg, WaitsWithTheCursorAfterTheText) {
    testcon::start(1);
    testcon::keys({'x'});
    putmsg("Hello", MSG_BOTTOM);
    // The cursor is counted in cells, not bytes: 24 full rows of 80, then the 19 characters of
    // "Hello - hit any key".
    EXPECT_EQ(testcon::cursor(), 24 * 80 + 19);
}

// The bell goes out before the new line and the text. A tab inside the message is shown as a
// one-cell symbol, three bytes in UTF-8, instead of moving the cursor.
TEST(Putmsg, ModeZeroStream) {
    testcon::start(0);
    testcon::keys({'x'});
    putmsg("Oops\tx", 0);
    EXPECT_EQ(testcon::stream(),
              "\a\r\n\x1b[0;1;1;37;40mOops\xe2\x97\x8bx\x1b[0;0;0;37;40m\x1b[K"
              "\x1b[0;1;1;37;40m - hit any key\x1b[0;0;0;37;40m\r\n");
}

// 0xFF offers no default, so Enter comes back as 13. Letters are returned and echoed in upper
// case; a control character is echoed as a caret and the character 0x40 above it, so 2 shows as
// ^B.
TEST(Askkey, AnswersAndEchoes) {
    struct Case {
        uint8_t dflt;
        uint16_t key;
        uint8_t result;
        const char* row;
    } cases[] = {
        {0xFF, 13, 13, ""},
        {'Y', 13, 'Y', "Y"},
        {'Y', 'n', 'N', "N"},
        {0xFF, 2, 2, "^B"},
        {0xFF, 0x4800, 0, "^@"},
        {' ', 'q', 'Q', "Q"},
    };
    for (const Case& c : cases) {
        testcon::start(1);
        testcon::keys({c.key});
        EXPECT_EQ(askkey(c.dflt), c.result) << c.key;
        EXPECT_EQ(trimmed(testcon::row(0)), c.row) << c.key;
        EXPECT_EQ(con.pos, 160) << c.key;
    }
}

TEST(Askkey, DefaultStandsUnderTheCursor) {
    testcon::start(0);
    scrputs("Go? ", To::screen);
    testcon::keys({13});
    askkey('N');
    // The default is written and then stepped back over, so a typed answer would overwrite it,
    // while Enter leaves it standing.
    EXPECT_EQ(testcon::stream(), "Go? N\b\r\n");
}

// With no default, Enter counts as a wrong answer: "\r\rxy" is refused three times before y.
// offerof(5) must behave the same way, as "q\rY" shows.
TEST(Yesno, AsksUntilAnswered) {
    struct Case {
        Offer dflt;
        std::string keys;
        bool result;
        int questions;   // times "Y or N answer required" was shown
    } cases[] = {
        {Offer::no, "\r", false, 0},          {Offer::yes, "\r", true, 0},  {Offer::none, "\r\rxy", true, 3},
        {Offer::none, "n", false, 0},         {Offer::yes, "N", false, 0},  {offerof(5), "q\rY", true, 2},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        testcon::type(c.keys);
        EXPECT_EQ(yesno(c.dflt), c.result) << c.keys;
        EXPECT_EQ(testcon::pending(), 0u);
        std::string out = testcon::stream();
        int found = 0;
        for (size_t at = out.find("Y or N answer required: "); at != std::string::npos;
             at = out.find("Y or N answer required: ", at + 1))
            ++found;
        EXPECT_EQ(found, c.questions) << c.keys;
    }
}

TEST(Keywaiting, PeeksAndTakesCtrlC) {
    testcon::start(0);
    EXPECT_FALSE(keywaiting());
    testcon::keys({'a'});
    EXPECT_TRUE(keywaiting());
    EXPECT_EQ(testcon::pending(), 1u);
    EXPECT_EQ(brkflag, 0);
    // Takes the 'a' away, so that the Ctrl-C keys queued next stand at the front.
    getkey();
    testcon::keys({3, 3});
    // Both Ctrl-C keys are removed while peeking, which leaves nothing to report but the raised
    // flag.
    EXPECT_FALSE(keywaiting());
    EXPECT_EQ(brkflag, 1);
    EXPECT_EQ(testcon::pending(), 0u);
    // The peek does not lower the flag itself; without this the next check of brkflag would prove
    // nothing.
    brkflag = 0;
    testcon::keys({3, 'b'});
    EXPECT_TRUE(keywaiting());
    EXPECT_EQ(brkflag, 1);
    EXPECT_EQ(getkey(), 'b');
}

}  // namespace
