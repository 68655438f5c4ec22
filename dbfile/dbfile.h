// The database file: its layout, and the load (G) and save (W) commands.
// dbfile/ checks drives through disks/ and otherwise calls only the
// catalogue model, the console and the host.
#pragma once

#include <cstdint>
#include <functional>

#include "dbfile/layout.h"

// Loads a database file into the catalogue (asks for the name unless the
// command line named it).
void getdkm();
// Saves the catalogue.
void putdkm();

// The reading and writing under those commands, without any dialogue, so
// that the splitter, the fuzz target and the benchmarks use the same code.
enum class LoadStatus { ok, notdb, toolarge, readerror, nomemory };

// What a load found, for its messages.
struct LoadReport {
    uint16_t nv = 0, ns = 0, nf = 0;           // the counts the file states
    int lastdisk = -1;                         // last disk record begun
    int lastsub = -1;                          // last subdirectory stored
    int lastfile = -1;                         // last file record begun
    // Set on a read error when a file record was read whole before the
    // failing one: that record and the failing one as far as it was read,
    // each with its disk's name ("?" when the index names no disk).
    bool havegood = false;
    char goodname[9] = {}, goodext[4] = {}, gooddisk[12] = {};
    char badname[9] = {}, badext[4] = {}, baddisk[12] = {};
};

// Reads a whole database into the tables, which must be empty (after
// freeall). On success the counts cover exactly what was read; on any other
// status the tables are left as the empty database (Root only), or with no
// entry at all (ns 0) when even Root could not be allocated (nomemory).
LoadStatus dbread(dbf::DbIn& in, LoadReport& report);
// dbread's two steps, for a reader that sizes the tables from the counts
// (the splitter): dbhead reads the magic and version lines and the three
// counts into report; dbbody then reads the records into empty tables that
// can hold those counts (toolarge when they cannot). Neither empties the
// tables again on failure.
LoadStatus dbhead(dbf::DbIn& in, LoadReport& report, bool& release1);
LoadStatus dbbody(dbf::DbIn& in, LoadReport& report, bool release1);
// dbbody into tables at least as large as the counts dbhead read (not the
// configured limits): a catalogue read whole whatever its size. Tables
// that are large enough already are emptied and used again.
LoadStatus dbsizedbody(dbf::DbIn& in, LoadReport& report, bool release1);
// Empties the tables without any message and makes the Root entry again;
// false (and ns 0) when Root could not be allocated.
bool dbdiscard();
// Makes the name the user typed at G (null: none) the current database
// name, completed from the current one; false when memory ran out, and then
// the current name stays.
bool takedbname(const char* typed);
// The database files this run has loaded whole or saved: rememberdbfile
// notes the file under `name` as it is now; knowndbfile tells whether the
// file under `name` is one of them, unchanged since.
void rememberdbfile(const char* name);
bool knowndbfile(const char* name);
// Whether a save over `where` keeps the file there as the .BAK file: .BAK
// files are on and the file is one this run loaded or saved, unchanged
// since. Any other file must not push the last good backup out.
bool keepsbackup(const char* where);
// Writes the whole catalogue; false when a write failed.
bool dbwrite(dbf::DbOut& out);
// The save that a kill or a full disk never costs the old database: the
// catalogue written beside `where` and flushed, then `between` (told
// whether that went well: the backup is made there, the messages said),
// then the file takes the name. `stopped` when `between` said no; in every
// case but `ok` the file under the name is as it was.
enum class Saved { ok, cantopen, writeerror, stopped, closeerror };
Saved dbsave(const char* where, const std::function<bool(bool written)>& between);
// Writes the disks whose mark (one per disk, marks[disk]) is `which`, with
// their subdirectories and entries, renumbered into a database of their
// own; every mark when marks is null. False when a write failed.
bool dbwritedisks(dbf::DbOut& out, const uint16_t* marks, uint16_t which);
