// Shows the code of every key read through the console, one per line, so a
// whole-program test can check what real terminal keys arrive as. Ends on
// the letter q.
#include <cstdio>

#include "console/console.h"

int main() {
    conopen();
    scrclear(To::screen);
    for (int n = 1;; ++n) {
        uint16_t key = getkey();
        if (key == 'q') break;
        std::snprintf(msgbuf, sizeof msgbuf, "key %d = %04X\n", n, key);
        scrputs(msgbuf, To::screen);
    }
    conrestore();
    return 0;
}
