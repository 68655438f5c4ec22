// kbmacros: the macro set-up at start, the E command's macro editor, and the
// macro table under the comment editor's help.
#include <cstring>

#include "console/console.h"

namespace {

// The screen column of a macro's text field in the table, and its row
// below the table's first row.
int fieldcolumn(int n) { return (n / 9) * 26 + 3; }
int fieldrow(int n) { return n % 9; }

constexpr int TABLE_ROW = 2;
constexpr int PROMPT_ROW = 12;
constexpr int PROMPT_END = 53;
constexpr int QUESTION_ROW = 14;

void editor(void (*changed_hook)()) {
    bool changed = false;
    scrclear(1);
    scrgoto(22, 0, 1);
    scrputhl("Keyboard macros (with ");
    scrputhl(MACROKEY);
    scrputhl(" key)");
    scrgoto(0, TABLE_ROW, 1);
    macroshow();
    scrgoto(0, PROMPT_ROW, 1);
    scrputs("Hit ", 1);
    scrputs(MACROKEY, 1);
    scrputs("+key to be changed, or any other to continue: ", 1);
    for (;;) {
        scrcursor(1);
        uint16_t key = getkey();
        int letter = (key & 0xFF) == 0 ? altletter(static_cast<uint8_t>(key >> 8)) : 0;
        if (letter == 0) break;
        int n = letter - 1;
        scrgoto(0, QUESTION_ROW, 1);
        scrputs("Enter string for ", 1);
        scrputs(MACROKEY, 1);
        scrputc('-', 1);
        scrputc(static_cast<uint8_t>('A' + n), 1);
        scrputs(": ", 1);
        screol(1);
        char* text = getname(23, 0);
        if (text) {
            std::strncpy(macros[n], text, 22);
            macros[n][22] = '\0';
            dkmfree(text);
        } else if (abortflag) {
            scrgoto(PROMPT_END, PROMPT_ROW, 1);
            continue;
        } else {
            macros[n][0] = '\0';
        }
        changed = true;
        scrgoto(fieldcolumn(n), fieldrow(n) + TABLE_ROW, 1);
        scrfieldhl(22, macros[n]);
        scrclrlines(PROMPT_ROW + 1, con.rows);
        scrgoto(PROMPT_END, PROMPT_ROW, 1);
        screol(1);
    }
    if (changed) {
        scrclrlines(QUESTION_ROW, QUESTION_ROW);
        if (changed_hook) changed_hook();
    }
}

}  // namespace

void kbmacros(MacroMode mode, void (*changed)()) {
    switch (mode) {
    case MacroMode::preset: macropreset(); break;
    case MacroMode::edit: editor(changed); break;
    case MacroMode::table:
        scrgoto(0, QUESTION_ROW, 1);
        macroshow();
        break;
    }
}
