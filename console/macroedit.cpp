// kbmacros: the macro set-up at start, the E command's macro editor, and the
// macro table under the comment editor's help.
#include <cstring>

#include "console/console.h"

namespace {

// The screen column of a macro's text field in the table, and its row
// below the table's first row.
int fieldcolumn(int n) { return (n / 9) * 26 + 3; }
// Nine letters share a column, so n = 10 (K) lands at column 29, row 1, just past the 26 cells of
// label, field and gap.
int fieldrow(int n) { return n % 9; }

constexpr int TABLE_ROW = 2;
constexpr int PROMPT_ROW = 12;
// 4 + 3 + 46 characters of prompt, so it holds only while MACROKEY is three characters long.
constexpr int PROMPT_END = 53;
constexpr int QUESTION_ROW = 14;

void editor(void (*changed_hook)()) {
    bool changed = false;
    scrclear(To::screen);
    scrgoto(22, 0, To::screen);
    scrputhl("Keyboard macros (with ");
    scrputhl(MACROKEY);
    scrputhl(" key)");
    scrgoto(0, TABLE_ROW, To::screen);
    macroshow();
    scrgoto(0, PROMPT_ROW, To::screen);
    scrputs("Hit ", To::screen);
    scrputs(MACROKEY, To::screen);
    scrputs("+key to be changed, or any other to continue: ", To::screen);
    for (;;) {
        scrcursor(To::screen);
        uint16_t key = getkey();
        // A zero low byte marks an extended key with its scan code above: 30h gives 2, hence B and
        // n = 1.
        int letter = (key & 0xFF) == 0 ? altletter(static_cast<uint8_t>(key >> 8)) : 0;
        if (letter == 0) break;
        int n = letter - 1;
        scrgoto(0, QUESTION_ROW, To::screen);
        scrputs("Enter string for ", To::screen);
        scrputs(MACROKEY, To::screen);
        scrputc('-', To::screen);
        scrputc(static_cast<uint8_t>('A' + n), To::screen);
        scrputs(": ", To::screen);
        screol(To::screen);
        HeapText text(getname(23, 0));
        if (text) {
            // Copied in place because text is freed at the end of this pass; 22 characters and the
            // NUL fill the slot.
            std::strncpy(macros[n], text.get(), 22);
            macros[n][22] = '\0';
        } else if (abortflag) {
            // getname returns null for ESC and for an empty line; abortflag separates them, so ESC
            // keeps the old macro and Enter alone clears it.
            scrgoto(PROMPT_END, PROMPT_ROW, To::screen);
            continue;
        } else {
            macros[n][0] = '\0';
        }
        changed = true;
        scrgoto(fieldcolumn(n), fieldrow(n) + TABLE_ROW, To::screen);
        scrfieldhl(22, macros[n]);
        // This leaves the cursor at the first cleared row, so the move back to the prompt must
        // follow.
        scrclrlines(PROMPT_ROW + 1, con.rows);
        scrgoto(PROMPT_END, PROMPT_ROW, To::screen);
        screol(To::screen);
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
        scrgoto(0, QUESTION_ROW, To::screen);
        macroshow();
        break;
    }
}
