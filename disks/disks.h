// Disks and volumes: adding disks, the directory scan and volume labels. The scan hands library files to
// library/; disks/ may call it, the catalogue model, the console
// and the host.
#pragma once

#include <cstdint>

#include "console/drivecheck.h"
#include "core/limits.h"

// What a FILEDIRX search looks for; the value is the DOS attribute it
// searches with.
enum class FindMode : uint8_t { files = 0, label = 8, subdirs = 16 };

// diskadd modes: add disks (A), dummy entries without files (^A), or list a
// whole disk (^D).
enum class AddMode { disks, dummy, list };

// Directory index that new file entries get while a disk is scanned: 0
// (Root) for a disk's root, then each subdirectory's index as the walk
// enters it.
extern uint16_t curdir;

// One directory search: records (show 0) or lists (show 1) files, collects
// subdirectory names, or looks up the label. The result is a heap block the
// caller frees with dkmfree. A directory that cannot be read is reported
// ("Unable to read directory ") by the search for its files, whose result
// then begins with 'U'. Recording files, *end (when given) tells whether a
// limit or low memory ended the search.
char* FILEDIRX(const char* spec, FindMode mode, int show, ScanEnd* end = nullptr);
// Walks a whole tree from `path` (drive and trailing backslash); cut_short
// when a limit or low memory stopped it before the whole tree was recorded.
ScanEnd dkmifl(const char* path, int show);
// Asks for a label and writes it on the disk in `drive`; heap 12-byte padded
// label as written, or null.
char* putlabel(const char* drive);
// The add-disks command in one of its three modes.
void diskadd(AddMode mode);

// Main-menu commands of this subsystem.
void labelcmd();    // L: label the disk in the first indexing drive
void dircmd();      // ^D: list a directory or the whole disk

// Inside the subsystem: writes the directory marker of directory `dir` for
// the disk being added; false (after the limit message) when the file table
// is full.
bool putmarker(uint16_t dir);
