// The console device's raw/cooked mode and the console restore. A terminal
// is always read raw (the keys must arrive one by one, Ctrl-C as a key), so
// the device word here is the bookkeeping the program keeps: the value found
// before the first change, and the raw bit as last set. conrestore hands
// the real terminal back as it was found.
#include "console/console.h"
#include "host/terminal.h"

namespace {

// Device information of standard output as the console device reports it:
// a character device (80h) that is the console's input and output (01h,
// 02h), with the special-device and not-at-end bits (10h, 40h).
uint16_t console_device = 0x80D3;

}  // namespace

void conraw(RawMode how) {
    if (how == RawMode::restore ? !con.devicesaved : !con.rawmode) return;
    uint16_t info = console_device;
    if (!con.devicesaved) {
        con.saveddevice = static_cast<uint8_t>(info & 0xFF);
        con.devicesaved = 1;
    }
    uint16_t changed = info & 0x00DF;
    if (how == RawMode::raw) changed |= 0x20;
    if (how == RawMode::restore) changed = con.saveddevice;
    console_device = static_cast<uint16_t>(0x8000 | changed);
    scrcursor(To::screen);
}

void conrestore() {
    conraw(RawMode::restore);
    ScreenMode mode = con.mode;
    uint16_t segment = con.segment;
    con.mode = con.startmode;
    con.segment = con.startsegment;
    scrcolors(1);
    con.mode = mode;
    con.segment = segment;
    scrclear(To::screen);
    host::console().release();
}
