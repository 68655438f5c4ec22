// The pager of plain screen listings and the standard waits: ready the
// printer, --More--, back to the main menu, and "What?".
#include "console/console.h"
#include "host/terminal.h"

void readyprinter() {
    putmsg("Ready printer", MSG_BOTTOM | MSG_QUIET);
    scrcr();
    screol(To::screen);
}

void morepause() {
    putmsg("--More--", MSG_BOTTOM | MSG_QUIET);
    scrclear(To::screen);
}

void anykeymenu() {
    scrputs("Hit any key for main menu...", To::screen);
    scrcursor(To::screen);
    getkey();
}

void what(int options) {
    // A burst of wrong keys gets one complaint; keys from a script are
    // each meant, and none is thrown away.
    if (host::console().interactive())
        while (keywaiting()) getkey();
    putmsg("What?", options);
}

void pagerline() {
    ++screenlines;
    if (screenlines >= con.rows) {
        morepause();
        screenlines = 1;
    }
}
