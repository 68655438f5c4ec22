// The screen colours dialog: the table, moving over it, cycling values, the
// border's rules, and the colours taking effect as they change.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/confsetup.h"
#include "config/config.h"
#include "console/console.h"
#include "tests/support/testconsole.h"

using conftest::fresh;

namespace {

// The table is stored column by column, four rows each: column 0 is the kind, 1 the foreground and
// 2 the background, and row 3 is the border. The foreground of the status row is entry 1 * 4 + 2 =
// 6.
uint16_t cell(int column, int row) { return con.colortab[column * 4 + row]; }
// Cursor addresses count character cells in rows of 80. The top left value is at 7 * 80 + 19 =
// 579, and one column to the right is 12 more.
uint16_t cursorat(int column, int row) { return static_cast<uint16_t>((7 + row) * 80 + 19 + 12 * column); }

std::string trimmed(int r) {
    std::string line = testcon::row(r);
    // For a row of blanks the search returns npos, and npos + 1 is 0, so everything is erased and
    // the result is empty.
    return line.erase(line.find_last_not_of(' ') + 1);
}

TEST(ColorDialog, MonochromeShowsThreeRowsWithoutTheColourQuestion) {
    fresh(1);
    testcon::keys({KEY_ENTER});
    colordlg();
    EXPECT_EQ(trimmed(5), "                   Attribute   Foreground  Background");
    EXPECT_EQ(trimmed(7), "  Normal text      none        white       black");
    EXPECT_EQ(trimmed(8), "  Highlights       bold        white       black");
    EXPECT_EQ(trimmed(9), "  Status info      none        black       white");
    EXPECT_EQ(trimmed(10), "");
    EXPECT_EQ(conftest::screen().find("Do you want color?"), std::string::npos);
    // Each label is drawn in the attribute it names.
    EXPECT_EQ(testcon::attr(8, 4), con.highlight);
    EXPECT_EQ(testcon::attr(9, 4), con.status);
}

TEST(ColorDialog, ColourModeAsksForColourAndShowsTheBorder) {
    fresh(2);
    con.segment = 0xB800;
    // The Y answers the colour question, which comes before the table, so it must be queued ahead
    // of ENTER, the key that leaves the dialog.
    testcon::type("Y");
    testcon::keys({KEY_ENTER});
    colordlg();
    EXPECT_EQ(con.colour, 1);
    EXPECT_EQ(con.displayon, 0x29);
    EXPECT_EQ(trimmed(10), "  Border color     none        black");
    EXPECT_EQ(con.reg_colorsel, attrbyte(3) + 0x30);
}

struct MoveCase {
    const char* what;
    int mode;
    std::initializer_list<uint16_t> keys;
    int column, row;
};

TEST(ColorDialog, CursorMovesWrapAndPassOverTheMissingCell) {
    // The border has no background, so column 2 of row 3 is passed over. Three times down from the
    // top left reaches the border, right goes to its foreground, and right again wraps to column
    // 0. In the background column the third down goes from row 2 straight to row 0.
    const MoveCase cases[] = {
        {"right from the border foreground skips the missing background", 2,
         {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_RIGHT}, 0, 3},
        {"down from the status background skips the border row", 2,
         {KEY_LEFT, KEY_DOWN, KEY_DOWN, KEY_DOWN}, 2, 0},
        {"up from the top of the background column skips the border", 2, {KEY_LEFT, KEY_UP}, 2, 2},
        {"left wraps to the background column", 1, {KEY_LEFT}, 2, 0},
        {"up wraps to the status row in monochrome", 1, {KEY_UP}, 0, 2},
        {"up wraps to the border row in colour", 2, {KEY_UP}, 0, 3},
        {"down wraps after the last row", 1, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 0, 0},
        {"home goes back to the first cell", 2, {KEY_RIGHT, KEY_DOWN, KEY_HOME}, 0, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(c.mode);
        if (c.mode == 2) testcon::type("N");
        testcon::keys(c.keys);
        testcon::keys({KEY_ENTER});
        colordlg();
        EXPECT_EQ(testcon::cursor(), cursorat(c.column, c.row));
    }
}

struct CycleCase {
    const char* what;
    std::initializer_list<uint16_t> keys;
    int column, row;
    uint16_t value;
};

TEST(ColorDialog, PlusAndMinusCycleTheValues) {
    // Kinds run from 0 to 3 and colours from 0 to 7, and both wrap. The highlight kind starts at
    // 1, so three plus keys lead over 2 and 3 to 0. The border drops blink: a kind of 2 is kept as
    // 0 and 3 as 1, and the cell itself holds the reduced value.
    const CycleCase cases[] = {
        {"minus on a black foreground gives white", {KEY_DOWN, KEY_DOWN, KEY_RIGHT, '-'}, 1, 2, 7},
        {"plus on white gives black", {KEY_RIGHT, '+'}, 1, 0, 0},
        {"plus on a kind", {'+', '+'}, 0, 0, 2},
        {"plus past bold+blink gives none", {KEY_DOWN, '+', '+', '+'}, 0, 1, 0},
        {"minus on none gives bold+blink", {'-'}, 0, 0, 3},
        {"border kind: plus twice lands on blink, drawn as none", {KEY_UP, '+', '+'}, 0, 3, 0},
        {"border kind: minus on none gives bold+blink, drawn as bold", {KEY_UP, '-'}, 0, 3, 1},
        {"border foreground", {KEY_UP, KEY_RIGHT, '+'}, 1, 3, 1},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(2);
        testcon::type("N");
        testcon::keys(c.keys);
        testcon::keys({KEY_ENTER});
        colordlg();
        EXPECT_EQ(cell(c.column, c.row), c.value);
    }
}

TEST(ColorDialog, ChangesShowAtOnce) {
    fresh(2);
    testcon::type("N");
    // Normal text foreground from white to black: the label and the fields
    // are drawn again in the new attribute, and the border follows its row.
    testcon::keys({KEY_RIGHT, '-', KEY_UP, '+'});
    testcon::keys({KEY_ENTER});
    colordlg();
    // White is 7, and one step down is 6, cyan. KEY_UP then wraps from the top row to the border
    // in the same column, where plus takes black, 0, to red, 1.
    EXPECT_EQ(cell(1, 0), 6);
    EXPECT_EQ(trimmed(7), "  Normal text      none        cyan        black");
    EXPECT_EQ(con.normal, attrbyte(0));
    EXPECT_EQ(testcon::attr(7, 4), attrbyte(0));
    EXPECT_EQ(cell(1, 3), 1);
    EXPECT_EQ(con.reg_colorsel, attrbyte(3) + 0x30);
    EXPECT_EQ(trimmed(10), "  Border color     none        red");
}

TEST(ColorDialog, OtherKeysBeepAndChangeNothing) {
    fresh(1);
    uint16_t before[12];
    for (int i = 0; i < 12; ++i) before[i] = con.colortab[i];
    // The bells are counted as a difference, so those from before the dialog do not matter. Four
    // of the five keys must ring; ENTER leaves.
    int bells = testcon::bells();
    testcon::keys({'x', KEY_PF1, KEY_ESC, KEY_PGDN, KEY_ENTER});
    colordlg();
    EXPECT_EQ(testcon::bells() - bells, 4);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(con.colortab[i], before[i]);
    EXPECT_EQ(testcon::cursor(), cursorat(0, 0));
}

}  // namespace
