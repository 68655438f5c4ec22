// The program-wide settings, the indexing drive slots and the date-field
// order: values every subsystem reads. The configuration subsystem sets
// them from its file and its dialog.
#include "core/settings.h"

#include <cstring>

const char* const libtypenames[NLIBTYPES] = {"ARC", "ARK", "PAK", "PKA", "LBR", "LZH", "LZS", "ZIP", "ZOO"};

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
