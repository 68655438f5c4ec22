// Changing the screen mode in the middle of a session: what the DOS-calls
// mode wrote is on the cells when a direct mode takes over (as the DOS
// console driver writes into the same video memory), and mode 0 goes on
// over a direct mode's screen at its cursor.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "console/console.h"
#include "tests/support/testconsole.h"

namespace {

// Every piece these cases write goes to the screen.
constexpr To onscreen = To::screen;

// Rows come back padded with blanks to the screen width. Cutting them keeps the expected strings
// short, but text that ends in blanks can then not be told from text without them.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// As the configuration dialog's screen question does it.
void tocolour() {
    // The segment of colour text memory, where the direct mode writes its cells.
    con.segment = 0xB800;
    // Byte offset of the start of the last row: with 25 rows, 24 * 160 = 3840.
    con.pos = static_cast<uint16_t>((con.rows - 1) * 160);
    con.mode = ScreenMode::colour;
    // Called once position and mode are set. The rows must not move through it: "first" is still
    // expected on row 0 afterwards.
    scrscroll(0);
}

// The mode is changed first, so that scrgoto moves the cursor the way mode 0 does.
void todos() {
    con.mode = ScreenMode::dos;
    scrgoto(0, con.rows - 1, onscreen);
}

// Every row as expected: the listed ones hold their text, the rest are blank.
void expect_rows(const std::map<int, std::string>& rows, const char* name) {
    // Goes over the whole screen and not just the listed rows, so text that landed in the wrong
    // place is caught too.
    for (int r = 0; r < con.rows; ++r) {
        auto it = rows.find(r);
        EXPECT_EQ(trimmed(testcon::row(r)), it == rows.end() ? "" : it->second) << name << ", row " << r;
    }
}

// Each case writes in mode 0, switches with tocolour and reads the cells. A row filled with
// exactly 80 characters does not wrap until another character comes: a line end after it takes one
// row, not two, and an 81st character opens the next row.
TEST(ModeSwitch, DirectModeFindsWhatModeZeroWrote) {
    const std::string x80(80, 'x');
    struct Case {
        const char* name;
        // std::function rather than a plain pointer, because some of the lambdas capture x80.
        std::function<void()> write;
        std::map<int, std::string> rows;
    } cases[] = {
        {"lines",
         [] {
             scrputs("first\nsecond\n", onscreen);
             scrline("third", onscreen);
             scrputs("fourth", onscreen);
         },
         {{0, "first"}, {1, "second"}, {2, "third"}, {3, "fourth"}}},
        {"goto and erase to the end of the row",
         [] {
             scrputs("abcdefgh", onscreen);
             // Column first, then row: erasing from column 3 leaves "abc".
             scrgoto(3, 0, onscreen);
             screol(onscreen);
             scrgoto(10, 5, onscreen);
             scrputc('x', onscreen);
         },
         {{0, "abc"}, {5, "          x"}}},
        {"carriage return writes over the row",
         [] {
             scrputs("abcdef", onscreen);
             scrcr();
             scrputs("XY", onscreen);
         },
         {{0, "XYcdef"}}},
        {"a default under the cursor replaced by the answer",
         [] {
             scrputs("Q? ", onscreen);
             scrputc('D', onscreen);
             // A negative count steps back without erasing, so C replaces D in the same cell.
             scrspaces(-1, onscreen);
             scrputc('C', onscreen);
         },
         {{0, "Q? C"}}},
        {"backspace stops at column 0",
         [] {
             scrputs("a", onscreen);
             scrspaces(-3, onscreen);
             scrputs("b", onscreen);
         },
         {{0, "b"}}},
        {"blanks written",
         [] {
             scrputs("ab", onscreen);
             scrspaces(3, onscreen);
             scrputs("c", onscreen);
         },
         {{0, "ab   c"}}},
        {"a full row then a line end takes one row",
         [x80] { scrputs((x80 + "\nnext").c_str(), onscreen); },
         {{0, x80}, {1, "next"}}},
        {"the 81st character wraps", [x80] { scrputs((x80 + "y").c_str(), onscreen); }, {{0, x80}, {1, "y"}}},
        {"line ends on the bottom row scroll",
         [] {
             for (int i = 0; i < 27; ++i) scrline(("line " + std::to_string(i)).c_str(), onscreen);
         },
         [] {
             std::map<int, std::string> rows;
             for (int r = 0; r < 24; ++r) rows[r] = "line " + std::to_string(r + 3);
             return rows;
         }()},
        {"wrapping on the bottom row scrolls",
         [x80] {
             scrgoto(0, 24, onscreen);
             // The 81st character needs a new row below the last one, so the full row moves up to
             // 23.
             scrputs((x80 + "z").c_str(), onscreen);
         },
         {{23, x80}, {24, "z"}}},
        {"a position beyond the screen stops at its edge",
         [] {
             // Column 100 and row 40 are cut back to 79 and 24.
             scrgoto(100, 40, onscreen);
             scrputc('e', onscreen);
         },
         {{24, std::string(79, ' ') + "e"}}},
        {"clearing the screen",
         [] {
             scrputs("old\nlines", onscreen);
             scrclear(onscreen);
             scrputs("new", onscreen);
         },
         {{0, "new"}}},
        {"control characters in text are shown, not acted on", [] { scrputs("a\rb\bc", onscreen); }, {{0, "a\rb\bc"}}},
        {"report text on standard output",
         [] {
             // With no report file the text goes to standard output, which is the same screen, so
             // it has to be on the cells as well.
             con.report = nullptr;
             scrputs("report\n", To::report);
             scrputs("after", onscreen);
         },
         {{0, "report"}, {1, "after"}}},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        c.write();
        tocolour();
        expect_rows(c.rows, c.name);
        // The dialog goes on at the start of the bottom row.
        EXPECT_EQ(con.pos, 24 * 160) << c.name;
    }
}

// In markup \f begins the highlight and \t ends it. Neither takes a cell, so A stands in column 0
// and the first d in column 1.
TEST(ModeSwitch, CellsTakeTheAttributeOfTheLastColourSequence) {
    struct Case {
        const char* name;
        std::function<void()> write;
        int row, column;
        // A function, so that the colours in con are read after the case has run and not while the
        // table is being built.
        std::function<uint8_t()> attr;
    } cases[] = {
        {"highlight markup", [] { scrputs("\fA\tdd", onscreen); }, 0, 0, [] { return con.highlight; }},
        {"after the markup", [] { scrputs("\fA\tdd", onscreen); }, 0, 1, [] { return con.normal; }},
        {"highlighted text",
         [] {
             scrputhl("hl");
             scrputs("n", onscreen);
         },
         0, 1, [] { return con.highlight; }},
        {"text after highlighted text",
         [] {
             scrputhl("hl");
             scrputs("n", onscreen);
         },
         0, 2, [] { return con.normal; }},
        {"status",
         [] {
             // Stays in force for later output, unlike scrputhl, which colours just its own text.
             scrattr(Attr::status);
             scrputs("st", onscreen);
         },
         0, 1, [] { return con.status; }},
        {"clearing in status colours",
         [] {
             scrattr(Attr::status);
             scrclear(onscreen);
         },
         10, 10, [] { return con.status; }},
        {"erasing a row in highlight colours",
         [] {
             scrattr(Attr::highlight);
             scrgoto(5, 3, onscreen);
             // Erased cells take the current attribute too, right up to column 79.
             screol(onscreen);
         },
         3, 79, [] { return con.highlight; }},
        {"highlighted field", [] { scrfieldhl(4, "ab"); }, 0, 1, [] { return con.highlight; }},
        {"the highlighted field's blanks", [] { scrfieldhl(4, "ab"); }, 0, 3, [] { return con.normal; }},
        {"colours changed since the last scrcolors",
         [] {
             // The table holds ANSI colour numbers, where blue is 4, but the PC attribute byte
             // numbers blue 1. Green on blue therefore becomes 0x12: background 1 in the high
             // half, foreground 2 in the low.
             con.colortab[4] = 2;  // green on blue
             con.colortab[8] = 4;
             // Brings the changed table entries into use for the text that follows.
             scrattr(Attr::normal);
             scrputs("g", onscreen);
         },
         0, 0, [] { return uint8_t{0x12}; }},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        c.write();
        tocolour();
        EXPECT_EQ(testcon::attr(c.row, c.column), c.attr()) << c.name;
    }
}

TEST(ModeSwitch, ModeZeroGoesOnOverTheDirectScreenAtItsCursor) {
    testcon::start(2);
    scrclear(onscreen);
    scrputs("direct line\nprompt: ", onscreen);
    // Moves the real cursor to the writing position, after "prompt: ". Mode 0 continues from
    // there, so "more" lands on row 1.
    scrcursor(onscreen);
    con.mode = ScreenMode::dos;
    // Where the cursor stands: mode 0 writes there.
    scrputs("more", onscreen);
    todos();
    scrputs("Want raw mode? ", onscreen);
    scrputc('N', onscreen);
    // Steps back onto the default N, so that Y overwrites it.
    scrspaces(-1, onscreen);
    scrputc('Y', onscreen);
    tocolour();
    // Text from both modes must survive the two switches, with no row scrolled away.
    expect_rows({{0, "direct line"}, {1, "prompt: more"}, {24, "Want raw mode? Y"}}, "back and forth");
}

}  // namespace
