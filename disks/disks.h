// Disks and volumes: adding disks, the directory scan, volume labels, the
// drive check and the indexing drives.
#pragma once

#include <cstdint>

// FILEDIRX modes (the attribute argument).
enum : int { FD_FILES = 0, FD_LABEL = 8, FD_SUBDIRS = 16 };

// diskadd modes.
enum : int { ADD_DISKS = 0, ADD_DUMMY = 1, ADD_LIST = 2 };

// Directory index that new file entries get while a disk is scanned: 0
// (Root) for a disk's root, then each subdirectory's index as the walk
// enters it.
extern uint16_t curdir;

// 0 when the drive of `path` answered; 1 when the user cancelled or the
// drive does not exist.
int chkdrive(const char* path);
// Asks for both indexing drives.
void getdrives();
// One directory search: records (show 0) or lists (show 1) files, collects
// subdirectory names, or looks up the label. The result is a heap block the
// caller frees with dkmfree. A directory that cannot be read is reported
// ("Unable to read directory ") by the search for its files, whose result
// then begins with 'U'.
char* FILEDIRX(const char* spec, int attribute, int show);
// Walks a whole tree from `path` (drive and trailing backslash).
void dkmifl(const char* path, int show);
// Splits a name or pattern into filerec name (9 bytes) and ext (4 bytes).
void splitname(const char* text, char* base, char* ext);
// Asks for a label and writes it on the disk in `drive`; heap 12-byte padded
// label as written, or null.
char* putlabel(const char* drive);
// The add-disks command in one of its three modes.
void diskadd(int mode);

// Main-menu commands of this subsystem.
void labelcmd();    // L: label the disk in the first indexing drive
void dircmd();      // ^D: list a directory or the whole disk
void drivescmd();   // I: choose the indexing drives, menu letters rewritten

// Shared inside the subsystem.
// The table limits in force: the configured limit, never beyond the table
// actually allocated.
uint16_t filelimit();
uint16_t subdirlimit();
uint16_t disklimit();
// Writes the directory marker of directory `dir` for the disk being added;
// false (after the limit message) when the file table is full.
bool putmarker(uint16_t dir);
// Formats "Reached limit of %d <what>" with `limit` and shows it as an error.
void limitmsg(uint16_t limit, const char* what);
// Shows "Almost out of memory, directory partially processed" as an error.
void lowmemmsg();
// Set by both messages: the scan running now did not record the whole disk.
extern bool scancut;
