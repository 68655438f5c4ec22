// The screen mode a run starts in, from the value of DKMDISP, which both
// programs honour the same way.
#include "console/console.h"

void setstartmode(const char* display) {
    char wanted = display != nullptr ? *display : '\0';
    if (wanted == 'c' || wanted == 'C') {
        con.startmode = ScreenMode::colour;
        con.startsegment = 0xB800;
    } else if (wanted == 'm' || wanted == 'M') {
        con.startmode = ScreenMode::mono;
        con.startsegment = 0xB000;
    } else {
        con.startmode = ScreenMode::dos;
        con.startsegment = 0;
    }
    con.mode = con.startmode;
    con.segment = con.startsegment;
}
