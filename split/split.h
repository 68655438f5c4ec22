// dkmsplit: divides one catalogue database into two by disks marked on a
// screen. The disks left unmarked go to the first output, the marked ones to
// the second; each output is a database of its own that diskomat loads.
//
// The input is read whole into the catalogue tables by the database
// loader, sized to the counts the file states, so every check the
// cataloguer's load makes applies here too; each output is written by the
// database writer over its disks, through a temporary file that takes the
// output's name only once it is complete on disk.
#pragma once

#include <cstdint>

#include "dbfile/dbfile.h"

// ---- names ----------------------------------------------------------------

// The input and the two outputs (heap strings); the configuration file's
// name is config's cnfname.
struct SplitNames {
    char* input = nullptr;
    char* output[2] = {};
};
// The defaults: configuration and input from DKMICNF and DKMIDIR over the
// working directory, the outputs 1ST_HALF and 2ND_HALF beside the input.
void splitdefaults(SplitNames& names);
// Up to four parameters: configuration, input, first and second output.
// `*` keeps a default, `=` as the input names it after the configuration.
void splitargs(int argc, char** argv, SplitNames& names);

// ---- reading --------------------------------------------------------------

enum class SplitRead { ok, notdb, release1, readerror, nomemory };
// The magic and version lines and the three counts (into report). A
// release 1 file is refused: its records lack the category fields.
SplitRead splithead(dbf::DbIn& in, LoadReport& report);
// Tables made for the counts of report, and every record read into them.
SplitRead splitbody(dbf::DbIn& in, LoadReport& report);

// ---- the marking screen ---------------------------------------------------

enum class MarkEnd { write, abort };
// Shows the disks of the catalogue as a grid and lets the user mark them:
// marks[disk] 1 sends a disk to the second output, 0 to the first.
// sortidx and marks hold one element per disk.
MarkEnd markdisks(uint16_t* sortidx, uint16_t* marks);

// ---- the program ----------------------------------------------------------

// The whole run, from the banner to "** Done **"; ends the program.
[[noreturn]] void dkmsplit(int argc, char** argv);
