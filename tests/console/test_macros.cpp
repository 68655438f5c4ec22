// The keyboard macros: presets, the Alt-letter table, the table display and
// the E command's editor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "tests/support/testconsole.h"

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(Macros, PresetsAndAltLetters) {
    testcon::start(0);
    strcpy(macros[0], "changed");
    kbmacros(MacroMode::preset);
    EXPECT_STREQ(macros[0], "");
    EXPECT_STREQ(macros['B' - 'A'], "Business");
    EXPECT_STREQ(macros['G' - 'A'], "Games");
    EXPECT_STREQ(macros['U' - 'A'], "Utilities");
    EXPECT_STREQ(macros['W' - 'A'], "Word Processing");
    struct Case {
        uint8_t scan;
        int letter;
    } cases[] = {{0x10, 17}, {0x19, 16}, {0x1A, 0}, {0x1E, 1}, {0x26, 12}, {0x27, 0},
                 {0x2C, 26}, {0x32, 13}, {0x33, 0}, {0x0F, 0}, {0x3B, 0}, {0x00, 0}};
    for (const Case& c : cases) EXPECT_EQ(altletter(c.scan), c.letter) << int(c.scan);
}

TEST(Macros, TableLayout) {
    testcon::start(2);
    strcpy(macros['Z' - 'A'], "Zeta");
    strcpy(macros['I' - 'A'], "Eye");
    strcpy(macros['R' - 'A'], "Are");
    kbmacros(MacroMode::table);
    // Table rows start at screen row 14.
    EXPECT_EQ(testcon::row(14).substr(0, 3), "A: ");
    EXPECT_EQ(testcon::row(14).substr(26, 3), "J: ");
    EXPECT_EQ(testcon::row(14).substr(52, 3), "S: ");
    EXPECT_EQ(testcon::row(15).substr(3, 22), "Business              ");
    EXPECT_EQ(testcon::row(21).substr(55, 4), "Zeta");
    EXPECT_EQ(testcon::row(22).substr(3, 3), "Eye");
    EXPECT_EQ(testcon::row(22).substr(26, 6), "R: Are");
    EXPECT_EQ(trimmed(testcon::row(22)).size(), 32u);
    EXPECT_EQ(testcon::attr(15, 3), con.highlight);
    EXPECT_EQ(testcon::attr(15, 10), con.highlight);
    EXPECT_EQ(testcon::attr(15, 11), con.normal);   // the field is padded with plain blanks
    EXPECT_EQ(con.pos, 23 * 160);
}

// Stands in for the configuration's save question that the editor asks
// for after a change.
int saveasked = 0;
void asksave() { ++saveasked; }

TEST(MacroEditor, EnterEmptiesEscKeepsAndAnyOtherKeyLeaves) {
    saveasked = 0;
    testcon::start(2);
    strcpy(macros['Q' - 'A'], "Quest");
    // Alt-Q then ESC: unchanged, back at the prompt; Alt-Q then Enter:
    // emptied; PF1 leaves; then the save question is asked.
    testcon::keys({0x1000, 27, 0x1000, 13, 0x3B00});
    kbmacros(MacroMode::edit, asksave);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(saveasked, 1);
    EXPECT_STREQ(macros['Q' - 'A'], "");
    EXPECT_EQ(trimmed(testcon::row(0)), std::string(22, ' ') + "Keyboard macros (with Alt key)");
    EXPECT_EQ(testcon::row(12).substr(0, 53), "Hit Alt+key to be changed, or any other to continue: ");
    // Macro Q's field, at column 29 of table row 7 (screen row 9), redrawn blank.
    EXPECT_EQ(testcon::row(9).substr(26, 25), "Q: " + std::string(22, ' '));
}

TEST(MacroEditor, NewTextIsStoredAndRedrawn) {
    testcon::start(1);
    testcon::keys({0x2C00});   // Alt-Z
    testcon::type("Zapped\r");
    testcon::keys({13});
    kbmacros(MacroMode::edit, asksave);
    EXPECT_STREQ(macros['Z' - 'A'], "Zapped");
    EXPECT_EQ(testcon::row(9).substr(52, 9), "Z: Zapped");
    EXPECT_EQ(trimmed(testcon::row(14)), "");   // question area wiped
}

TEST(MacroEditor, TwentyTwoCharactersFitTheTwentyThirdBeeps) {
    testcon::start(0);
    testcon::keys({0x1E00});   // Alt-A
    testcon::type("abcdefghijklmnopqrstuvw\r");
    testcon::keys({'x'});
    kbmacros(MacroMode::edit, asksave);
    EXPECT_STREQ(macros[0], "abcdefghijklmnopqrstuv");
    EXPECT_EQ(testcon::bells(), 1);
}

TEST(MacroEditor, NoChangeAsksNoSaveQuestion) {
    saveasked = 0;
    testcon::start(2);
    testcon::keys({0x1000, 27, 13});
    kbmacros(MacroMode::edit, asksave);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(saveasked, 0);
    EXPECT_EQ(con.pos, 12 * 160 + 53 * 2);
}

}  // namespace
