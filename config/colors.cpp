// The screen colours dialog: a table of kind, foreground and background for
// normal text, highlights, status info and (on the colour adapter) the
// border, walked with the cursor keys and cycled with + and -. Every change
// is drawn at once in the colours it sets.
#include "config/config.h"
#include "console/console.h"

namespace {

const char* const kindnames[4] = {"none", "bold", "blink", "bold+blink"};
const char* const colournames[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};

// value[column][row] of the colour table: column 0 kind, 1 foreground,
// 2 background; rows normal, highlight, status, border.
uint16_t& value(int column, int row) { return con.colortab[column * 4 + row]; }
uint16_t largest(int column) { return column == 0 ? 3 : 7; }

// A stored value is shown by name; one beyond the table reads as its first.
const char* kindname(int row) { return kindnames[value(0, row) <= 3 ? value(0, row) : 0]; }
const char* colourname(int column, int row) { return colournames[value(column, row) <= 7 ? value(column, row) : 0]; }

void fields(int row, bool background) {
    scrfield(12, kindname(row), To::screen);
    scrfield(12, colourname(1, row), To::screen);
    if (background) scrfield(7, colourname(2, row), To::screen);
}

// Draws the table; returns its last row.
int draw() {
    bool colourmode = con.mode == ScreenMode::colour;
    scrcolors(0);
    scrgoto(0, 7, To::screen);
    scrattr(Attr::normal);
    scrputs("  Normal text", To::screen);
    scrspaces(6, To::screen);
    fields(0, true);
    scrnewline(To::screen);
    scrattr(Attr::highlight);
    scrputs("  Highlights   ", To::screen);
    scrattr(Attr::normal);
    scrspaces(4, To::screen);
    fields(1, true);
    scrnewline(To::screen);
    scrattr(Attr::status);
    scrputs("  Status info  ", To::screen);
    scrattr(Attr::normal);
    scrspaces(4, To::screen);
    fields(2, true);
    if (!colourmode) return 2;
    // The border knows no blinking.
    if (value(0, 3) == 3) value(0, 3) = 1;
    if (value(0, 3) == 2) value(0, 3) = 0;
    scrnewline(To::screen);
    scrattr(Attr::normal);
    scrputs("  Border color ", To::screen);
    scrspaces(4, To::screen);
    fields(3, false);
    scrcga(con.displayon, static_cast<uint8_t>(attrbyte(3) + 0x30));
    return 3;
}

}  // namespace

void colordlg() {
    int lastrow = 2, c = 0, r = 0;
    if (con.mode != ScreenMode::mono) {
        scrputs("Do you want color? ", To::screen);
        con.colour = static_cast<uint16_t>(yesno(offerof(con.colour)));
        scrcolors(1);
    }
    scrattr(Attr::normal);
    scrclear(To::screen);
    scrline("Use + and - keys to cycle forward and backward through colors,\n"
            "cursor arrow keys to select which item is to be changed, and ENTER\n"
            "when done.  On a monochrome system, blue on black will give underline.",
            To::screen);
    scrgoto(19, 5, To::screen);
    scrline("Attribute   Foreground  Background", To::screen);
    lastrow = draw();
    for (;;) {
        scrgoto(19 + 12 * c, 7 + r, To::screen);
        scrcursor(To::screen);
        uint16_t key = getkey();
        if ((key & 0xFF) != 0) key &= 0xFF;
        switch (key) {
        case KEY_ENTER:
            scrgoto(0, 12, To::screen);
            return;
        case '+':
            value(c, r) = value(c, r) >= largest(c) ? 0 : value(c, r) + 1;
            break;
        case '-':
            value(c, r) = value(c, r) == 0 || value(c, r) > largest(c) ? largest(c) : value(c, r) - 1;
            break;
        case KEY_HOME:
            c = r = 0;
            break;
        case KEY_UP:
        case KEY_DOWN:
        case KEY_LEFT:
        case KEY_RIGHT:
            // The border has no background: a move onto that cell goes one
            // step further.
            for (int step = 0; step < 2; ++step) {
                if (key == KEY_UP) r = r == 0 ? lastrow : r - 1;
                if (key == KEY_DOWN) r = r == lastrow ? 0 : r + 1;
                if (key == KEY_LEFT) c = c == 0 ? 2 : c - 1;
                if (key == KEY_RIGHT) c = c == 2 ? 0 : c + 1;
                if (!(c == 2 && r == 3)) break;
            }
            break;
        default:
            scrbeep();
            break;
        }
        lastrow = draw();
    }
}
