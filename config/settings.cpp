// The program-wide settings and the indexing drive strings derived from them.
#include "config/settings.h"

Settings cfg;
IndexDrives idrive = {{"A:\\", "A:\\"}, {"A:\\*.*", "A:\\*.*"}};

void setdrive(int slot, char letter) {
    if (slot < 0 || slot > 1) return;
    if (slot == 0) cfg.drive1 = letter; else cfg.drive2 = letter;
    idrive.root[slot][0] = letter;
    idrive.root[slot][1] = ':';
    idrive.root[slot][2] = '\\';
    idrive.root[slot][3] = 0;
    idrive.spec[slot][0] = letter;
    idrive.spec[slot][1] = ':';
    idrive.spec[slot][2] = '\\';
    idrive.spec[slot][3] = '*';
    idrive.spec[slot][4] = '.';
    idrive.spec[slot][5] = '*';
    idrive.spec[slot][6] = 0;
}
