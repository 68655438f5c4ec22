// Keys: getkey with the function-key renumbering, the one-key and yes/no
// answers, and the keyboard-status peek.
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "host/ascii.h"
#include "host/terminal.h"

namespace {

// PF numbers of the physical keys F2 to F9 on the IBM PC layout, where the
// function keys count down two columns.
constexpr uint16_t pfrenumber[8] = {0x4000, 0x3C00, 0x4100, 0x3D00, 0x4200, 0x3E00, 0x4300, 0x3F00};

}  // namespace

void sizewarning() {
    static bool said = false;
    if (said) return;
    int rows = 0, columns = 0;
    if (!host::console().size(rows, columns)) return;
    int wanted_columns = con.columns < 80 ? 80 : con.columns;
    if (rows >= con.rows && columns >= wanted_columns) return;
    std::snprintf(msgbuf, sizeof msgbuf, "Terminal is %dx%d, needs %dx%d",
                  columns, rows, wanted_columns, con.rows);
    said = true;
    putmsg(msgbuf, MSG_QUIET);
    // Read and gone: the first screen starts on a clean one.
    scrclear(To::screen);
}

namespace {

// The terminal no longer shows what mode 0 wrote: the menu is drawn whole
// the next time, and the wait's owner puts its screen back, or else the
// next prompt or message goes on a fresh line at the bottom.
void screenlost() {
    con.menuonscreen = 0;
    if (con.redraw) {
        con.redraw();
        return;
    }
    int rows = 0, columns = 0;
    int bottom = con.rows;
    if (host::console().size(rows, columns) && rows < bottom) bottom = rows;
    scrgoto(0, bottom - 1, To::screen);
    scrnewline(To::screen);
}

}  // namespace

uint16_t getkey() {
    int key;
    while ((key = host::console().readkey()) == host::SCREEN_LOST) screenlost();
    if (key < 0) conexit(ExitReason::input_ended);
    uint16_t code = static_cast<uint16_t>(key);
    if (con.pfibm && (code & 0xFF) == 0 && code > KEY_PF1 && code < KEY_PF10) code = pfrenumber[(code >> 8) - 0x3C];
    return code;
}

uint8_t askkey(uint8_t dflt) {
    if (dflt != 0xFF) {
        scrputc(dflt, To::screen);
        scrspaces(-1, To::screen);
    }
    scrcursor(To::screen);
    uint8_t k = host::upper(static_cast<uint8_t>(getkey() & 0xFF));
    if (k == KEY_ENTER) {
        if (dflt != 0xFF) k = dflt;
    } else if (k >= 0x20) {
        scrputc(k, To::screen);
    } else {
        scrputc('^', To::screen);
        scrputc(static_cast<uint8_t>(k + 0x40), To::screen);
    }
    scrnewline(To::screen);
    return k;
}

bool yesno(Offer dflt) {
    uint8_t shown = dflt == Offer::yes ? 'Y' : dflt == Offer::no ? 'N' : ' ';
    for (;;) {
        uint8_t c = askkey(shown);
        if (c == 'Y') return true;
        if (c == 'N') return false;
        scrputs("\nY or N answer required: ", To::screen);
    }
}

bool keywaiting() {
    for (;;) {
        int key = host::console().peekkey();
        if (key < 0) return false;
        if (key != ctrlkey('C')) return true;
        host::console().readkey();
        brkflag = 1;
    }
}
