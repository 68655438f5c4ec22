// Every key of the comment form, as a table of key sequences and what the
// form then shows: the two new texts, the cursor and the insert mode, with
// the bells the keys rang. Each sequence runs in both PF key layouts.
#include "tests/comments/commentfixture.h"

namespace commenttest {
namespace {

// The lengths sit around the field's limit of 64 characters. S64 starts with ten different digits,
// so an insert at its front shows as a shift: Z gives Z0123456789 and so on, with one a lost at
// the end.
const std::string S62(62, 'c'), S63(63, 'b'), S64 = "0123456789" + std::string(54, 'a');

// Positions are screen columns and rows. Both texts start in column 13, the comment on row 11 and
// the category on row 12, so the column is 13 plus the cursor's place in the text: after abc it is
// 16, after 64 characters 77.
struct KeyCase {
    const char* what;
    std::vector<Keys> keys;
    std::string comment, category;
    int column, row;   // the cursor
    bool insert;
    int bells;
};

// In "one two  three" the words begin at offsets 0, 4 and 9 and the text ends at 14, which gives
// columns 13, 17, 22 and 27 for the ctrl-arrow rows. A macro puts a comma and a blank between
// itself and text already there: 62 characters and these two make 64, so nothing of Games fits.
// After 63 characters the row expects no comma, just the G. PF5 drops the two blanks at the end of
// "new one  ", so the copy ends at 13 + 7 = 20.
const KeyCase cases[] = {
    {"typing", {"abc"}, "abc", "", 16, 11, false, 0},
    {"overtype replaces", {"abcd", KEY_HOME, "XY"}, "XYcd", "", 15, 11, false, 0},
    {"overtype extends at the end", {"ab", KEY_LEFT, "XYZ"}, "aXYZ", "", 17, 11, false, 0},
    {"insert pushes the rest right", {KEY_INS, "abcd", KEY_HOME, "XY"}, "XYabcd", "", 15, 11, true, 0},
    {"insert into 64 characters drops the last", {S64, KEY_HOME, KEY_INS, "Z"}, "Z" + S64.substr(0, 63), "", 14,
     11, true, 0},
    {"a 65th character beeps in overtype", {S64, "x"}, S64, "", 77, 11, false, 1},
    {"and in insert mode", {KEY_INS, S64, "x"}, S64, "", 77, 11, true, 1},
    {"left and right stop at the ends", {"ab", KEY_RIGHT, KEY_LEFT, KEY_LEFT, KEY_LEFT}, "ab", "", 13, 11, false, 0},
    {"right moves within the text", {"abc", KEY_HOME, KEY_RIGHT}, "abc", "", 14, 11, false, 0},
    {"ctrl-left to the word's start", {"one two  three", KEY_CTRL_LEFT}, "one two  three", "", 22, 11, false, 0},
    {"ctrl-left over blanks", {"one two  three", KEY_CTRL_LEFT, KEY_CTRL_LEFT}, "one two  three", "", 17, 11, false,
     0},
    {"ctrl-left to the start", {"one two  three", KEY_CTRL_LEFT, KEY_CTRL_LEFT, KEY_CTRL_LEFT, KEY_CTRL_LEFT},
     "one two  three", "", 13, 11, false, 0},
    {"ctrl-right over a word and its blank", {"one two  three", KEY_HOME, KEY_CTRL_RIGHT}, "one two  three", "", 17,
     11, false, 0},
    {"ctrl-right over two blanks", {"one two  three", KEY_HOME, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT}, "one two  three", "",
     22, 11, false, 0},
    {"ctrl-right to the end", {"one two  three", KEY_HOME, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT},
     "one two  three", "", 27, 11, false, 0},
    {"home", {"abc", KEY_HOME}, "abc", "", 13, 11, false, 0},
    {"end", {"abc", KEY_HOME, KEY_END}, "abc", "", 16, 11, false, 0},
    {"del removes the character at the cursor", {"abc", KEY_HOME, KEY_DEL}, "bc", "", 13, 11, false, 0},
    {"del at the end does nothing", {"abc", KEY_DEL}, "abc", "", 16, 11, false, 0},
    {"backspace removes the one before", {"abc", KEY_LEFT, KEY_BACKSPACE}, "ac", "", 14, 11, false, 0},
    {"backspace at the start does nothing", {"abc", KEY_HOME, KEY_BACKSPACE}, "abc", "", 13, 11, false, 0},
    {"ctrl-end deletes to the end", {"abcdef", KEY_HOME, KEY_RIGHT, KEY_RIGHT, KEY_CTRL_END}, "ab", "", 15, 11,
     false, 0},
    {"enter goes to the category", {"abc", KEY_ENTER, "xy"}, "abc", "xy", 15, 12, false, 0},
    {"enter comes back after the last character", {"abc", KEY_HOME, KEY_ENTER, "xy", KEY_ENTER}, "abc", "xy", 16,
     11, false, 0},
    {"keys edit the category too", {KEY_ENTER, "abc", KEY_HOME, KEY_DEL, KEY_END, KEY_BACKSPACE}, "", "b", 14, 12,
     false, 0},
    {"alt-g twice on an empty category", {ALT_G, ALT_G}, "", "Games, Games", 25, 12, false, 0},
    {"a macro onto 62 characters gets only the comma", {KEY_ENTER, S62, ALT_G}, "", S62 + ", ", 77, 12, false, 0},
    {"a macro onto 63 characters is cut at 64", {KEY_ENTER, S63, ALT_G}, "", S63 + "G", 77, 12, false, 0},
    {"an empty macro still adds the comma", {KEY_ENTER, "x", ALT_Q}, "", "x, ", 16, 12, false, 0},
    {"alt with a digit beeps", {"a", ALT_1}, "a", "", 14, 11, false, 1},
    {"esc, ctrl-enter and unused extended keys beep",
     {"a", KEY_ESC, KEY_LF, KEY_UP, KEY_DOWN, KEY_PGUP, KEY_PGDN, 0x5E00 /* ctrl-F1 */}, "a", "", 14, 11, false, 7},
    {"a tab is typed as a character", {"a\tb"}, "a\tb", "", 16, 11, false, 0},
    {"a character of the upper half is typed", {"\x84"}, "\x84", "", 14, 11, false, 0},
    {"ins twice is overtype again", {KEY_INS, KEY_INS, "ab", KEY_HOME, "X"}, "Xb", "", 14, 11, false, 0},
    {"PF1 copies the file's comment", {PF(1)}, "My games", "", 21, 11, false, 0},
    {"PF2 copies the file's category", {PF(2)}, "", "FUN", 16, 12, false, 0},
    {"PF3 copies both", {"x", KEY_ENTER, PF(3)}, "My games", "FUN", 21, 11, false, 0},
    {"PF1 without a comment takes the empty copy buffer", {PF(4), "abc", PF(1)}, "", "", 13, 11, false, 0},
    {"PF5 stores, and the next file's PF3 copies what was stored",
     {"new one  ", KEY_ENTER, "NEWCAT", PF(5), PF(3)}, "new one", "NEWCAT", 20, 11, false, 0},
    {"ctrl-R empties the new texts", {"abc", KEY_ENTER, "x", ctrlkey('R')}, "", "", 13, 11, false, 0},
};

// The parameter is the value for con.pfibm, so the same table runs once with 1 and once with 0,
// and a key that works in one layout alone fails in the other run.
class FormKeys : public CommentTest, public ::testing::WithParamInterface<int> {};

TEST_P(FormKeys, EveryKeyInBothLayouts) {
    for (const KeyCase& c : cases) {
        testcon::start(1);
        con.pfibm = static_cast<uint16_t>(GetParam());
        allfiles();
        // The keys are queued before the form runs, and PF10 has to stand behind them because it
        // is what ends run().
        press(c.keys);
        // PF10 last: the form stays as the keys left it.
        press({PF(10)});
        run();
        SCOPED_TRACE(c.what);
        // Whole rows: blanks typed at the end count.
        EXPECT_EQ(testcon::row(11).substr(13), c.comment + std::string(67 - c.comment.size(), ' '));
        // The row is 80 columns wide, and 80 - 13 leaves 67 for the text and its padding. A longer
        // expected text would make the unsigned count wrap, so the table must stay within that.
        EXPECT_EQ(testcon::row(12).substr(13), c.category + std::string(67 - c.category.size(), ' '));
        // A blank at the end of a text looks like the padding on the row; the cursor tells them
        // apart, as "x, " puts it at 13 + 3 = 16.
        EXPECT_EQ(cursor(), std::make_pair(c.column, c.row));
        // Both texts are 12 characters wide, with two blanks before ON and one before OFF, to
        // match the piece cut from the status line.
        EXPECT_EQ(status().substr(67, 12), c.insert ? " INSERT  ON " : " INSERT OFF ");
        // No earlier count is subtracted, so the start of each round has to leave the bells at
        // zero.
        EXPECT_EQ(testcon::bells(), c.bells);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FormKeys, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "IbmPc" : "Alternate"; });

}  // namespace
}  // namespace commenttest
