// Configuration: the program-wide settings and their defaults, the indexing
// drive slots, the date-field order, and the exception list. The file lives
// in conffile.cpp, the dialog in confmenu.cpp, the colour dialog in
// colors.cpp. Screen settings are kept in the console state (`con`).
#include "config/settings.h"

#include <cstring>

#include "config/config.h"
#include "console/console.h"
#include "core/catalog.h"
#include "reports/speclist.h"

Settings cfg;
IndexDrives idrive = {{"A:\\", "A:\\"}, {"A:\\*.*", "A:\\*.*"}};

int datemonth = 0, dateday = 0, dateyear = 0;
int* datefield[3] = {&datemonth, &dateday, &dateyear};

void setdrive(int slot, char letter) {
    if (slot < 0 || slot > 1) return;
    if (slot == 0) cfg.drive1 = letter; else cfg.drive2 = letter;
    idrive.root[slot][0] = letter;
    std::memcpy(idrive.root[slot] + 1, ":\\", 3);
    idrive.spec[slot][0] = letter;
    std::memcpy(idrive.spec[slot] + 1, ":\\*.*", 6);
}

void setdatestyle() {
    if (cfg.datestyle > 3) cfg.datestyle = 0;
    switch (cfg.datestyle) {
    case 0:
        datefield[0] = &datemonth, datefield[1] = &dateday, datefield[2] = &dateyear;
        break;
    case 2:
        datefield[0] = &dateyear, datefield[1] = &datemonth, datefield[2] = &dateday;
        break;
    default:   // 1, and 3 whose month the printing code writes as a name
        datefield[0] = &dateday, datefield[1] = &datemonth, datefield[2] = &dateyear;
        break;
    }
}

void confdefaults() {
    con.rawmode = 0;
    cfg.expert = 0;
    // The limits follow the memory there is when the defaults are set.
    if (memleft() > 119000) {
        cfg.maxfiles = 3000, cfg.maxdisks = 300, cfg.maxsubdirs = 600;
    } else {
        cfg.maxfiles = 1000, cfg.maxdisks = 100, cfg.maxsubdirs = 200;
    }
    con.pos = 0;
    cfg.prwidth = 80, cfg.pagelines = 60, cfg.lmargin = 0;
    cfg.libcomments = 0, con.snow = 0, con.colour = 0, cfg.dupflag = 0, cfg.truncate = 0, cfg.pagepause = 0;
    con.pfibm = 1, cfg.oneline = 1, cfg.makebak = 1;
    for (uint16_t& flag : cfg.libextract) flag = 0;
    cfg.prcategory = cfg.prcomment = cfg.prlibname = cfg.prvolume = cfg.prsubdir = 1;
    cfg.prsecs = cfg.prtime = cfg.prdate = cfg.prsize = 1;
    con.displayoff = 0x01;
    con.displayon = 0x2D;
    scrcolors(1);
    scrattr(0);
    cfg.datestyle = 0;
    setdatestyle();
    freespecs(&cfg.exceptions);
    cfg.exceptions = newspec("COMMAND", "COM");
    setdrive(0, 'A');
    setdrive(1, 'A');
    scrclear(1);
}
