// Screen output on the in-memory console: the cursor and scroll rules of the
// direct modes, the field writers, the markup in each mode, the attributes
// and the adapter registers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/cp437.h"
#include "tests/support/testconsole.h"

namespace {

// Draws through the console's output functions on an in-memory console and reads back what
// arrived. testcon::start picks the mode of a round: modes 1 and 2 are judged by the character
// cells, their attributes and con.pos, mode 0 by the bytes sent. con.pos counts bytes, two to a
// cell, so row r begins at r * 160, while testcon::cursor() counts cells and gives r * 80. Report
// output is caught by pointing con.report at capture, which adds to one shared string; a test
// empties that string first and takes the hook off afterwards.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The report's writer of the tests: what it was given.
std::string captured;
// Appends instead of assigning, because one check may cover several calls, as with the two
// scrspaces calls below.
void capture(std::string_view text) { captured.append(text); }

// What `write` sends to the report.
std::string reported(void (*write)()) {
    // The string is shared between tests, so text from an earlier one would otherwise count as
    // part of this result.
    captured.clear();
    con.report = capture;
    write();
    con.report = nullptr;
    return captured;
}

constexpr char HL[] = "\x1b[0;1;1;37;40m";     // highlight with the built-in colours
constexpr char NORMAL[] = "\x1b[0;0;0;37;40m";

// Five characters from column 75 would bring the position to column 80 of the last row, the end of
// the screen, so the screen scrolls before they are written. Four stop at column 79 and nothing
// moves.
TEST(Scroll, WriteThatWouldReachTheEndScrollsFirst) {
    struct Case {
        const char* text;
        int column;
        bool scrolls;
    } cases[] = {
        {"abcde", 75, true},
        {"abcd", 75, false},
    };
    for (const Case& c : cases) {
        testcon::start(1, 25);
        scrgoto(0, 24, To::screen);
        scrputs("last row", To::screen);
        scrgoto(c.column, 24, To::screen);
        scrputs(c.text, To::screen);
        // After a scroll both the old text and the new one stand on row 23, side by side; writing
        // first and scrolling later would separate the steps but must not separate the texts.
        int row = c.scrolls ? 23 : 24;
        // Five cells are compared, so the four-character text must be followed by an untouched
        // blank.
        EXPECT_EQ(testcon::row(row).substr(c.column, 5), std::string(c.text) + (c.scrolls ? "" : " ")) << c.text;
        EXPECT_EQ(trimmed(testcon::row(row)).substr(0, 8), "last row") << c.text;
        if (c.scrolls) EXPECT_EQ(trimmed(testcon::row(24)), "");
    }
}

// The 80 x's fill a row that ends up as row 23, and the y opens the fresh last row. A second
// scroll would have pushed the x's to row 22. The position ends one cell, or two bytes, into row
// 24.
TEST(Scroll, EightyOneCharactersFromTheLastRowScrollOnce) {
    testcon::start(2, 25);
    scrgoto(0, 24, To::screen);
    std::string text(80, 'x');
    text += 'y';
    scrputs(text.c_str(), To::screen);
    EXPECT_EQ(testcon::row(23), std::string(80, 'x'));
    EXPECT_EQ(trimmed(testcon::row(24)), "y");
    EXPECT_EQ(con.pos, 24 * 160 + 2);
}

// From column 0 as well as from column 5 of row 3, a newline leads to the start of row 4. On the
// last row the position cannot go further down, so the contents move up instead and "top" is lost
// from row 0.
TEST(Scroll, NewlineMovesAFullRowAndScrollsOnTheLastOne) {
    testcon::start(1, 25);
    scrgoto(0, 3, To::screen);
    scrnewline(To::screen);
    EXPECT_EQ(con.pos, 4 * 160);
    scrgoto(5, 3, To::screen);
    scrnewline(To::screen);
    EXPECT_EQ(con.pos, 4 * 160);
    scrgoto(0, 0, To::screen);
    scrputs("top", To::screen);
    scrgoto(0, 24, To::screen);
    // Set so that the scroll can be seen to clear it: a menu that has moved no longer counts as
    // being on the screen.
    con.menuonscreen = 1;
    scrnewline(To::screen);
    EXPECT_EQ(con.pos, 24 * 160);
    EXPECT_EQ(con.menuonscreen, 0);
    EXPECT_EQ(trimmed(testcon::row(0)), "");
    // The cursor registers follow the position at every scroll check.
    EXPECT_EQ(testcon::cursor(), 24 * 80);
}

// scrgoto changes con.pos and leaves the cursor registers alone; scrcursor copies the position to
// them, and does nothing for the report.
TEST(Cursor, MovesOnlyWhenAsked) {
    testcon::start(2, 25);
    scrgoto(10, 5, To::screen);
    EXPECT_EQ(testcon::cursor(), 0);
    scrcursor(To::report);
    EXPECT_EQ(testcon::cursor(), 0);
    scrcursor(To::screen);
    EXPECT_EQ(testcon::cursor(), 5 * 80 + 10);
    // A write shows the cursor where it begins.
    scrputs("abc", To::screen);
    EXPECT_EQ(testcon::cursor(), 5 * 80 + 10);
    // The three letters advance the position by six bytes from column 10, hence 20 + 6 = 26 within
    // the row, although the cursor still shows the start of the write.
    EXPECT_EQ(con.pos, 5 * 160 + 26);
}

// A field takes exactly its width, cutting or padding the text, and a width of zero or less writes
// nothing. Each row runs against the report, mode 0 and a direct mode, and all three must agree.
TEST(Field, CutsAndPads) {
    struct Case {
        int width;
        const char* text;
        const char* shown;   // what the field writes, blanks included
    } cases[] = {
        {5, "abcdef", "abcde"},
        {5, "ab", "ab   "},
        {5, "abcde", "abcde"},
        {0, "abc", ""},
        {-2, "abc", ""},
    };
    for (const Case& c : cases) {
        // The report
        testcon::start(0);
        captured.clear();
        con.report = capture;
        scrfield(static_cast<int16_t>(c.width), c.text, To::report);
        con.report = nullptr;
        EXPECT_EQ(captured, c.shown) << c.width << " " << c.text;
        // mode 0
        testcon::start(0);
        scrfield(static_cast<int16_t>(c.width), c.text, To::screen);
        EXPECT_EQ(testcon::stream(), c.shown) << c.width << " " << c.text;
        // direct mode: the cells, and the position just after what was written
        testcon::start(1);
        scrgoto(0, 2, To::screen);
        // The bars make the field's edges visible. With width 5 and "ab" the row reads "|ab   |";
        // with width -2 it reads "||", which shows that a negative width does not move the
        // position back.
        scrputc('|', To::screen);
        scrfield(static_cast<int16_t>(c.width), c.text, To::screen);
        scrputc('|', To::screen);
        EXPECT_EQ(trimmed(testcon::row(2)), "|" + std::string(c.shown) + "|") << c.width << " " << c.text;
    }
}

// The highlight covers the text alone. In mode 0 this means the normal sequence has to go out
// before the padding blanks, not after them.
TEST(Field, HighlightedFieldPadsWithPlainBlanks) {
    testcon::start(2);
    scrfieldhl(6, "ab");
    EXPECT_EQ(testcon::attr(0, 0), con.highlight);
    EXPECT_EQ(testcon::attr(0, 1), con.highlight);
    EXPECT_EQ(testcon::attr(0, 2), con.normal);
    testcon::start(0);
    scrfieldhl(4, "ab");
    EXPECT_EQ(testcon::stream(), std::string(HL) + "ab" + NORMAL + "  ");
}

// A negative count means moving back, and each output does that its own way: the report ignores
// it, mode 0 sends backspaces, and the direct modes lower the position without erasing.
TEST(Spaces, BackwardsAndForwards) {
    testcon::start(0);
    captured.clear();
    con.report = capture;
    scrspaces(-3, To::report);
    scrspaces(2, To::report);
    con.report = nullptr;
    EXPECT_EQ(captured, "  ");

    testcon::start(0);
    scrspaces(-3, To::screen);
    EXPECT_EQ(testcon::stream(), "\b\b\b");

    testcon::start(1);
    scrputs("abcdef", To::screen);
    scrspaces(-3, To::screen);
    // Six letters end at byte 12, and three cells back is byte 6. The two blanks written next
    // cover d and e and leave the f.
    EXPECT_EQ(con.pos, 6);
    EXPECT_EQ(trimmed(testcon::row(0)), "abcdef");
    scrspaces(2, To::screen);
    EXPECT_EQ(trimmed(testcon::row(0)), "abc  f");
}

// \f turns the highlight on and \t turns it off. Neither takes up a cell, so "\fA\tdd" fills three
// cells.
TEST(Markup, HighlightInEachMode) {
    testcon::start(2);
    scrputs("\fA\tdd", To::screen);
    EXPECT_EQ(trimmed(testcon::row(0)), "Add");
    EXPECT_EQ(testcon::attr(0, 0), con.highlight);
    EXPECT_EQ(testcon::attr(0, 1), con.normal);
    EXPECT_EQ(testcon::attr(0, 2), con.normal);

    testcon::start(0);
    scrputs("\fA\tdd", To::screen);
    EXPECT_EQ(testcon::stream(), std::string(HL) + "A" + NORMAL + "dd");
}

// In the direct modes each scrputs starts out normal again. In mode 0 the terminal keeps the last
// attribute it was sent, and no closing sequence is added, so "cd" stays highlighted as well.
TEST(Markup, UnclosedHighlightEndsWithTheStringOnlyInDirectModes) {
    testcon::start(1);
    scrputs("\fab", To::screen);
    scrputs("cd", To::screen);
    EXPECT_EQ(testcon::attr(0, 1), con.highlight);
    EXPECT_EQ(testcon::attr(0, 2), con.normal);

    testcon::start(0);
    scrputs("\fab", To::screen);
    scrputs("cd", To::screen);
    EXPECT_EQ(testcon::stream(), std::string(HL) + "abcd");
}

// The other writers treat \f and \t as plain characters that fill a cell, so text passed through
// them cannot switch attributes.
TEST(Markup, OnlyScrputsInterpretsIt) {
    testcon::start(1);
    scrputc('\f', To::screen);
    scrputhl("\t");
    scrfield(1, "\f", To::screen);
    EXPECT_EQ(testcon::row(0).substr(0, 3), "\f\t\f");
    // The report stream gets markup unchanged.
    EXPECT_EQ(reported([] { scrputs("\fA\tdd\n", To::report); }), "\fA\tdd\n");
}

TEST(ModeZero, TextControlBytesAreShownNotSent) {
    struct Case {
        const char* text;
        std::string sent;
        std::string field;   // what a field sends: it is one line whatever it holds
    } cases[] = {
        {"a\x1b[2Jb", "a\xe2\x86\x90[2Jb", "a\xe2\x86\x90[2Jb"},     // ESC shows as its arrow glyph
        {"x\ry", "x\xe2\x99\xaay", "x\xe2\x99\xaay"},                // CR as the note
        {"bell\a", "bell\xe2\x80\xa2", "bell\xe2\x80\xa2"},            // no bell from text
        {"line\nnext", "line\r\nnext", "line\xe2\x97\x99next"},
        {"\x81\xc9", "\xc3\xbc\xe2\x95\x94", "\xc3\xbc\xe2\x95\x94"},    // code page 437 letters and lines
    };
    for (const Case& c : cases) {
        testcon::start(0);
        scrputs(c.text, To::screen);
        EXPECT_EQ(testcon::stream(), c.sent) << c.text;
        EXPECT_EQ(testcon::bells(), 0);
        testcon::start(0);
        scrfield(40, c.text, To::screen);
        // The field is 40 wide and pads with blanks, so only its beginning is compared.
        EXPECT_EQ(testcon::stream().substr(0, c.field.size()), c.field) << c.text;
        testcon::start(0);
        scrputhl(c.text);
        // scrputhl turns a newline into CR LF just as scrputs does, so the same expected text
        // serves both; only the field shows the newline as a glyph.
        EXPECT_EQ(testcon::stream(), std::string(HL) + c.sent + NORMAL) << c.text;
    }
    testcon::start(0);
    scrputc(0x1b, To::screen);
    EXPECT_EQ(testcon::stream(), "\xe2\x86\x90");
}

// Names, labels and paths hold what the disk holds: every byte 0-31 and
// 127 shows its glyph in every mode, on the same row, in scrname, in a
// field and in a message, and goes unchanged into the report stream.
TEST(OutsideText, EveryControlByteShowsItsGlyphInEveryMode) {
    std::vector<uint8_t> bytes = {0x7F};
    // Counting starts at 1 because a zero byte would end the C string.
    for (uint8_t b = 1; b < 0x20; ++b) bytes.push_back(b);
    for (int mode = 0; mode <= 2; ++mode) {
        for (uint8_t b : bytes) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", byte " + std::to_string(b));
            const std::string text = std::string("A") + static_cast<char>(b) + "B";
            // What row() gives back is the code page byte itself in all three modes, so this
            // expected text is built from raw bytes, while the mode 0 stream is compared with the
            // UTF-8 glyphs in shown.
            const std::string cellsshown = text + "|" + text + "|" + text + " - hit any key";
            std::string glyph;
            host::append_glyph(glyph, b);
            const std::string shown = "A" + glyph + "B";
            testcon::start(mode);
            scrname(text.c_str(), To::screen);
            scrputs("|", To::screen);
            scrfield(3, text.c_str(), To::screen);
            scrputs("|", To::screen);
            // Mode 0 sends the glyphs and not one control byte.
            if (mode == 0) EXPECT_EQ(testcon::take_stream(), shown + "|" + shown + "|");
            // putmsg ends with the "hit any key" wait, which needs a key in the queue.
            testcon::keys({' '});
            putmsg(text.c_str(), MSG_NOLF | MSG_NAME | MSG_QUIET);
            // rfind with position 0 tests for a prefix. This works because take_stream above left
            // the stream empty before the message was written.
            if (mode == 0) EXPECT_EQ(testcon::stream().rfind(HL + shown + NORMAL, 0), 0u);
            EXPECT_EQ(testcon::row(0).substr(0, cellsshown.size()), cellsshown);
            EXPECT_EQ(testcon::bells(), 0);
        }
    }
    EXPECT_EQ(reported([] { scrname("a\nb\x1b", To::report); }), "a\nb\x1b");
}

TEST(ModeZero, ControlSequencesOfTheLayer) {
    testcon::start(0);
    // Terminal coordinates start at 1 and put the row first, so column 4 of row 2 becomes 3;5 in
    // the sequence.
    scrgoto(4, 2, To::screen);
    screol(To::screen);
    scrcr();
    scrnewline(To::screen);
    scrclear(To::screen);
    scrbeep();
    // These three calls are aimed at the report and must add nothing to the stream.
    scrgoto(1, 1, To::report);
    screol(To::report);
    scrclear(To::report);
    EXPECT_EQ(testcon::stream(), "\x1b[3;5H\x1b[K\r\r\n\x1b[H\x1b[2J\a");
    EXPECT_EQ(testcon::bells(), 1);
}

// Attribute n has its kind at colortab[n], its foreground at n + 4 and its background at n + 8.
// For normal, kind 3 gives 1;5, foreground 2 gives 32 and background 4 gives 44.
TEST(ModeZero, AttributeSequencesFollowTheColourTable) {
    testcon::start(0);
    con.colortab[0] = 3;   // bold + blink
    con.colortab[4] = 2;
    con.colortab[8] = 4;
    con.colortab[2] = 2;   // blink
    scrattr(Attr::normal);
    scrattr(Attr::status);
    // Values 3 and -1 name no attribute, and nothing is sent for them.
    scrattr(static_cast<Attr>(3));
    scrattr(static_cast<Attr>(-1));
    EXPECT_EQ(testcon::stream(), "\x1b[0;1;5;32;44m\x1b[0;5;5;30;47m");
}

// The colour for blanks is kept apart from the colour for text. After a clear in the status
// colour, erased cells and written blanks stay in it even though normal is chosen again and
// letters come out normal; scrcolors brings the blanks back to normal.
TEST(Attributes, StatusClearKeepsItsColourUntilColoursAreRecomputed) {
    testcon::start(2);
    scrattr(Attr::status);
    scrclear(To::screen);
    EXPECT_EQ(testcon::attr(0, 0), con.status);
    EXPECT_EQ(testcon::attr(24, 79), con.status);
    scrattr(Attr::normal);
    screol(To::screen);
    scrputs("x", To::screen);
    scrspaces(3, To::screen);
    EXPECT_EQ(testcon::attr(0, 0), con.normal);
    EXPECT_EQ(testcon::attr(0, 1), con.status);
    scrcolors(0);
    screol(To::screen);
    // The x and the three blanks fill cells 0 to 3, so cell 5 was painted by the screol just
    // before.
    EXPECT_EQ(testcon::attr(0, 5), con.normal);
}

// In the kind, bit 0 sets brightness (0x08) and bit 1 sets blinking (0x80). Colours use the
// terminal's numbering, where 1 is red and 4 is blue, and the adapter has these two the other way
// round: kind 2 with foreground 1 and background 4 gives 0x80 + 0x10 + 0x04 = 0x94. In the damaged
// row, 15 is cut to 7 and 9 to 1, which becomes 0x40.
TEST(Attributes, BytesFromTheColourTable) {
    struct Case {
        uint16_t kind, fg, bg;
        uint8_t byte;
    } cases[] = {
        {0, 7, 0, 0x07}, {1, 7, 0, 0x0F}, {0, 0, 7, 0x70}, {2, 1, 4, 0x94},
        {3, 2, 0, 0x8A}, {0, 3, 5, 0x56},
        {7, 15, 9, 0xFF & (0x88 | 0x07 | 0x40)},   // only the meaningful bits of a damaged table
    };
    for (const Case& c : cases) {
        testcon::start(2);
        // Entries 1, 5 and 9 belong to the highlight, so the other two attributes must keep their
        // built-in bytes, as checked after the loop.
        con.colortab[1] = c.kind;
        con.colortab[5] = c.fg;
        con.colortab[9] = c.bg;
        EXPECT_EQ(attrbyte(1), c.byte) << c.kind << " " << c.fg << " " << c.bg;
    }
    EXPECT_EQ(attrbyte(0), 0x07);
    EXPECT_EQ(attrbyte(2), 0x70);
}

TEST(Attributes, ColourAdapterRegisters) {
    struct Case {
        uint16_t colour, snow;
        uint8_t modectl;
    } cases[] = {{1, 0, 0x29}, {0, 0, 0x2D}, {1, 1, 0x29}};
    for (const Case& c : cases) {
        testcon::start(2);
        con.colour = c.colour;
        con.snow = c.snow;
        con.colortab[7] = 1;   // red border
        scrcolors(1);
        EXPECT_EQ(con.reg_modectl, c.modectl);
        // Red has the adapter number 4, which is the low digit here.
        EXPECT_EQ(con.reg_colorsel, 0x34);
        EXPECT_EQ(con.displayon, c.modectl);
        scrclear(To::screen);   // a block operation ends with the picture back on
        EXPECT_EQ(con.reg_modectl, c.modectl);
    }
    // Neither the monochrome adapter nor mode 0 programs anything, and mode 0
    // sends no display-mode request.
    testcon::start(1);
    scrcolors(1);
    EXPECT_EQ(con.reg_modectl, 0);
    testcon::start(0);
    scrcolors(1);
    EXPECT_EQ(testcon::stream(), "");
}

// The range runs past row 24, and the rows beyond it are passed over without a scroll. The
// position ends at the first cleared row.
TEST(Lines, ClearLinesSkipsRowsPastTheScreen) {
    testcon::start(1, 25);
    for (int r = 0; r < 25; ++r) {
        scrgoto(0, r, To::screen);
        scrputs("row", To::screen);
    }
    scrclrlines(22, 30);
    EXPECT_EQ(trimmed(testcon::row(21)), "row");
    EXPECT_EQ(trimmed(testcon::row(22)), "");
    EXPECT_EQ(trimmed(testcon::row(24)), "");
    EXPECT_EQ(con.pos, 22 * 160);
    scrgoto(2, 21, To::screen);
    screol(To::screen);
    // Erasing starts at the position, column 2, so the w goes and "ro" stays; the position does
    // not move.
    EXPECT_EQ(trimmed(testcon::row(21)), "ro");
    EXPECT_EQ(con.pos, 21 * 160 + 4);
}

TEST(Lines, ClearResetsFlagsAndPosition) {
    testcon::start(1);
    con.menuonscreen = con.msgarea = 1;
    scrputs("abc", To::screen);
    // A clear aimed at the report must leave the flags of the screen alone.
    scrclear(To::report);
    EXPECT_EQ(con.menuonscreen, 1);
    scrclear(To::screen);
    EXPECT_EQ(con.menuonscreen, 0);
    EXPECT_EQ(con.msgarea, 0);
    EXPECT_EQ(con.pos, 0);
    EXPECT_EQ(trimmed(testcon::row(0)), "");
}

// Row 300 starts at byte 48000, far beyond the 4000 bytes of 25 rows. None of the writers may wrap
// this around onto a visible row, nor scroll because of it.
TEST(Lines, WritesPastTheScreenAreDropped) {
    testcon::start(1, 25);
    scrgoto(70, 300, To::screen);   // positions are not range checked
    scrputs("far away", To::screen);
    scrfield(10, "x", To::screen);
    scrspaces(30, To::screen);
    screol(To::screen);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(trimmed(testcon::row(r)), "") << r;
}

TEST(Lines, UnknownModeWorksAsModeZero) {
    testcon::start(0);
    // No enumerator has the value 7; output must still take the path that sends bytes.
    con.mode = static_cast<ScreenMode>(7);
    scrputs("shown", To::screen);
    scrgoto(0, 1, To::screen);
    EXPECT_EQ(testcon::stream(), "shown\x1b[2;1H");
}

// The result is the length of the number without its padding: 42 in a width of 5 returns 2. A
// number wider than its field is shown whole, not cut.
TEST(Numbers, RightAlignedWithLength) {
    struct Case {
        int32_t value;
        int width;
        const char* shown;
        int length;
    } cases[] = {{42, 5, "   42", 2}, {-7, 0, "-7", 2}, {123456, 3, "123456", 6}, {2147483647, 11, " 2147483647", 10}};
    for (const Case& c : cases) {
        testcon::start(0);
        EXPECT_EQ(scrlong(c.value, c.width, To::screen), c.length);
        EXPECT_EQ(testcon::stream(), c.shown);
    }
    testcon::start(0);
    // The lowest 16-bit value has no positive counterpart in 16 bits, so turning the sign before
    // taking digits apart would go wrong in that width.
    EXPECT_EQ(scrint(-32768, 7, To::screen), 6);
    EXPECT_EQ(testcon::stream(), " -32768");
}

// The device word is saved only when raw mode is really entered with the setting on. Going cooked
// or restoring must leave the saved word as it was found, or the state from before the program
// would be lost.
TEST(RawMode, BookkeepingOfTheDeviceWord) {
    testcon::start(0);
    conraw(RawMode::restore);
    EXPECT_EQ(con.devicesaved, 0);
    conraw(RawMode::raw);   // raw-mode setting off
    EXPECT_EQ(con.devicesaved, 0);
    con.rawmode = 1;
    conraw(RawMode::raw);
    EXPECT_EQ(con.devicesaved, 1);
    EXPECT_EQ(con.saveddevice & 0x20, 0);   // as found: cooked
    uint8_t found = con.saveddevice;
    conraw(RawMode::cooked);
    conraw(RawMode::restore);
    EXPECT_EQ(con.saveddevice, found);
}

TEST(Restore, ClearsInTheActiveModeWithStartupColours) {
    testcon::start(2);
    // The mode to return to differs from the active one, so that a clear done in the wrong mode
    // would leave the text standing in the cells.
    con.startmode = ScreenMode::dos;
    con.colortab[4] = 2;
    scrcolors(0);
    scrputs("text", To::screen);
    conrestore();
    EXPECT_EQ(con.mode, ScreenMode::colour);
    EXPECT_EQ(trimmed(testcon::row(0)), "");
    EXPECT_EQ(con.pos, 0);
}

}  // namespace
