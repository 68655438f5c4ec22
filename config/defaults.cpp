// Configuration: the defaults of every setting (the values themselves live
// in core/settings.h). The file lives in conffile.cpp, the dialog in
// confmenu.cpp, the colour dialog in colors.cpp. Screen settings are kept in
// the console state (`con`).
#include "config/config.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/settings.h"
#include "core/speclist.h"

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
    scrattr(Attr::normal);
    cfg.datestyle = 0;
    setdatestyle();
    freespecs(&cfg.exceptions);
    cfg.exceptions = newspec("COMMAND", "COM");
    setdrive(0, 'A');
    setdrive(1, 'A');
    scrclear(To::screen);
}
