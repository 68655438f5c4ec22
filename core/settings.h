// The program-wide settings, one instance `cfg`, set by the configuration
// subsystem and read everywhere. Flags are 16-bit 0/1 values; words are
// unsigned 16-bit. The screen mode, video segment, rows, columns, snow, raw
// mode, colour flag and colour table live in the console state (`con`), since
// the console uses them on every call; the configuration file carries them.
#pragma once

#include <cstdint>

constexpr int NLIBTYPES = 9;
// The extensions of the library files the configuration may open, in the
// order of cfg.libextract (and of the readers' table).
extern const char* const libtypenames[NLIBTYPES];

// One entry of a file-specification list (the exception list and the lists
// the selection reads): name and extension as split for matching.
struct speclist {
    char name[9];
    char ext[4];
    speclist* next;
};

struct Settings {
    char drive1 = 'A', drive2 = 'A';
    uint16_t expert = 0;
    uint16_t makebak = 1;
    uint16_t libcomments = 0;
    uint16_t truncate = 0;
    uint16_t oneline = 1;
    uint16_t pagepause = 0;
    uint16_t dupflag = 0;
    uint16_t prsize = 1, prdate = 1, prtime = 1, prsecs = 1;
    uint16_t prvolume = 1, prsubdir = 1, prlibname = 1, prcomment = 1, prcategory = 1;
    uint16_t libextract[NLIBTYPES] = {};
    uint16_t maxfiles = 3000, maxsubdirs = 600, maxdisks = 300;
    uint16_t prwidth = 80, pagelines = 60, lmargin = 0;
    uint16_t datestyle = 0;
    speclist* exceptions = nullptr;
};
extern Settings cfg;

// Indexing drives: root strings ("A:\") and search specs ("A:\*.*") of the
// first and second slot, kept in step with cfg.drive1/drive2.
struct IndexDrives {
    char root[2][4];
    char spec[2][7];
};
extern IndexDrives idrive;
// Sets slot 0 or 1 to a drive letter (root and spec together).
void setdrive(int slot, char letter);

// Date fields in the order the date style prints them: pointers to the
// month, day and year values the printing code fills in; setdatestyle
// orders them for cfg.datestyle (a style above 3 becomes 0).
extern int* datefield[3];
extern int datemonth, dateday, dateyear;
void setdatestyle();
