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

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// As the configuration dialog's screen question does it.
void tocolour() {
    con.segment = 0xB800;
    con.pos = static_cast<uint16_t>((con.rows - 1) * 160);
    con.mode = 2;
    scrscroll(0);
}

void todos() {
    con.mode = 0;
    scrgoto(0, con.rows - 1, 1);
}

// Every row as expected: the listed ones hold their text, the rest are blank.
void expect_rows(const std::map<int, std::string>& rows, const char* name) {
    for (int r = 0; r < con.rows; ++r) {
        auto it = rows.find(r);
        EXPECT_EQ(trimmed(testcon::row(r)), it == rows.end() ? "" : it->second) << name << ", row " << r;
    }
}

TEST(ModeSwitch, DirectModeFindsWhatModeZeroWrote) {
    const std::string x80(80, 'x');
    struct Case {
        const char* name;
        std::function<void()> write;
        std::map<int, std::string> rows;
    } cases[] = {
        {"lines", [] { scrputs("first\nsecond\n", 1); scrline("third", 1); scrputs("fourth", 1); },
         {{0, "first"}, {1, "second"}, {2, "third"}, {3, "fourth"}}},
        {"goto and erase to the end of the row",
         [] {
             scrputs("abcdefgh", 1);
             scrgoto(3, 0, 1);
             screol(1);
             scrgoto(10, 5, 1);
             scrputc('x', 1);
         },
         {{0, "abc"}, {5, "          x"}}},
        {"carriage return writes over the row", [] { scrputs("abcdef", 1); scrcr(); scrputs("XY", 1); }, {{0, "XYcdef"}}},
        {"a default under the cursor replaced by the answer",
         [] {
             scrputs("Q? ", 1);
             scrputc('D', 1);
             scrspaces(-1, 1);
             scrputc('C', 1);
         },
         {{0, "Q? C"}}},
        {"backspace stops at column 0", [] { scrputs("a", 1); scrspaces(-3, 1); scrputs("b", 1); }, {{0, "b"}}},
        {"blanks written", [] { scrputs("ab", 1); scrspaces(3, 1); scrputs("c", 1); }, {{0, "ab   c"}}},
        {"a full row then a line end takes one row", [x80] { scrputs((x80 + "\nnext").c_str(), 1); },
         {{0, x80}, {1, "next"}}},
        {"the 81st character wraps", [x80] { scrputs((x80 + "y").c_str(), 1); }, {{0, x80}, {1, "y"}}},
        {"line ends on the bottom row scroll",
         [] {
             for (int i = 0; i < 27; ++i) scrline(("line " + std::to_string(i)).c_str(), 1);
         },
         [] {
             std::map<int, std::string> rows;
             for (int r = 0; r < 24; ++r) rows[r] = "line " + std::to_string(r + 3);
             return rows;
         }()},
        {"wrapping on the bottom row scrolls", [x80] { scrgoto(0, 24, 1); scrputs((x80 + "z").c_str(), 1); },
         {{23, x80}, {24, "z"}}},
        {"a position beyond the screen stops at its edge", [] { scrgoto(100, 40, 1); scrputc('e', 1); },
         {{24, std::string(79, ' ') + "e"}}},
        {"clearing the screen", [] { scrputs("old\nlines", 1); scrclear(1); scrputs("new", 1); }, {{0, "new"}}},
        {"control characters in text are shown, not acted on", [] { scrputs("a\rb\bc", 1); }, {{0, "a\rb\bc"}}},
        {"report text on standard output",
         [] {
             con.report = nullptr;
             scrputs("report\n", 0);
             scrputs("after", 1);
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

TEST(ModeSwitch, CellsTakeTheAttributeOfTheLastColourSequence) {
    struct Case {
        const char* name;
        std::function<void()> write;
        int row, column;
        std::function<uint8_t()> attr;
    } cases[] = {
        {"highlight markup", [] { scrputs("\fA\tdd", 1); }, 0, 0, [] { return con.highlight; }},
        {"after the markup", [] { scrputs("\fA\tdd", 1); }, 0, 1, [] { return con.normal; }},
        {"highlighted text", [] { scrputhl("hl"); scrputs("n", 1); }, 0, 1, [] { return con.highlight; }},
        {"text after highlighted text", [] { scrputhl("hl"); scrputs("n", 1); }, 0, 2, [] { return con.normal; }},
        {"status", [] { scrattr(Attr::status); scrputs("st", 1); }, 0, 1, [] { return con.status; }},
        {"clearing in status colours", [] { scrattr(Attr::status); scrclear(1); }, 10, 10, [] { return con.status; }},
        {"erasing a row in highlight colours", [] { scrattr(Attr::highlight); scrgoto(5, 3, 1); screol(1); }, 3, 79,
         [] { return con.highlight; }},
        {"highlighted field", [] { scrfieldhl(4, "ab"); }, 0, 1, [] { return con.highlight; }},
        {"the highlighted field's blanks", [] { scrfieldhl(4, "ab"); }, 0, 3, [] { return con.normal; }},
        {"colours changed since the last scrcolors",
         [] {
             con.colortab[4] = 2;   // green on blue
             con.colortab[8] = 4;
             scrattr(Attr::normal);
             scrputs("g", 1);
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
    scrclear(1);
    scrputs("direct line\nprompt: ", 1);
    scrcursor(1);
    con.mode = 0;
    // Where the cursor stands: mode 0 writes there.
    scrputs("more", 1);
    todos();
    scrputs("Want raw mode? ", 1);
    scrputc('N', 1);
    scrspaces(-1, 1);
    scrputc('Y', 1);
    tocolour();
    expect_rows({{0, "direct line"}, {1, "prompt: more"}, {24, "Want raw mode? Y"}}, "back and forth");
}

}  // namespace
