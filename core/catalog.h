// The in-memory catalogue: the file, subdirectory and disk tables, their
// counts and the two state flags. The database file is a direct image of
// these tables; their strings come from the heap of host/heap.h.
//
// core/ is the catalogue model: these tables, the settings (settings.h),
// names (names.h), the table limits (limits.h) and disk removal (maint.h).
// It may call the console and the host, nothing above them.
//
// Tables are allocated once for the configured limits (alloctabs) and
// addressed by 16-bit index. Entries are only ever appended at the count or
// removed with the later entries moved down, which keeps each disk's entries
// contiguous and every library member right behind its library file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/heap.h"

// One catalogued file, library member or directory marker.
struct filerec {
    uint8_t reserved;      // always 0, never saved
    char name[9];          // base name, up to 8 characters; empty for a directory marker
    char ext[4];           // extension without the dot; "ID" for a directory marker
    uint16_t date;         // DOS packed date
    uint16_t time;         // DOS packed time
    uint32_t size;         // bytes; uncompressed size for a library member
    uint16_t disk;         // bits 0-14 disk index, bit 15 set for a library member
    uint16_t dir;          // subdirectory index, or for a member the library file's entry
    char* comment;         // heap string or null
    char* category;        // heap string or null
};

// One disk (volume).
struct diskrec {
    char name[12];         // exactly 11 characters, blank padded, then NUL
    uint32_t total;        // total bytes
    uint32_t free;         // free bytes
    uint16_t files;        // files on the disk (members count, markers do not)
    uint16_t subdirs;      // subdirectories on the disk
    uint16_t indexed;      // DOS packed date the disk was added
    char boot;             // 'Y' COMMAND.COM found, 'N' not, '?' dummy entry
};

constexpr uint16_t MEMBER_BIT = 0x8000;   // bit 15 of filerec::disk
constexpr uint16_t DISK_MASK = 0x7FFF;
constexpr size_t DISKNAME_LEN = 11;

// The whole catalogue state. One instance, `cat`.
struct Catalog {
    filerec* files = nullptr;     // maxfiles entries
    uint16_t* sel = nullptr;      // index array: the selection list
    char** dirpath = nullptr;     // maxsubdirs path strings ("Root", "\GAMES\CHESS")
    uint16_t* dirdisk = nullptr;  // maxsubdirs disk indices
    diskrec* disks = nullptr;     // maxdisks entries

    uint16_t nf = 0;              // file entries of every kind
    uint16_t ns = 0;              // subdirectories, Root included
    uint16_t nv = 0;              // disks

    // Capacities of the tables now allocated (0 when there are none).
    uint16_t cap_files = 0;
    uint16_t cap_subdirs = 0;
    uint16_t cap_disks = 0;

    bool unsaved = false;         // differs from the last file loaded or saved
    bool dbnamed = false;         // loaded from or saved to a file at least once
    // The database file's full name: start-up sets it from the environment
    // or the command line, G and W replace it with what is typed.
    char* dbname = nullptr;
    bool namegiven = false;       // command line named the database: next load asks nothing
};
extern Catalog cat;

// Table lifetime.
bool alloctabs(uint16_t maxfiles, uint16_t maxsubdirs, uint16_t maxdisks);
void freetabs();
void freeall();
void initroot();
inline bool tables_exist() { return cat.files != nullptr; }

// Disk-name helpers: pad a typed name to 11 characters (blanks) into out[12].
void padname(const char* typed, char out[12]);
inline uint16_t diskof(const filerec& f) { return f.disk & DISK_MASK; }
inline bool ismember(const filerec& f) { return (f.disk & MEMBER_BIT) != 0; }
inline bool ismarker(const filerec& f) { return f.name[0] == '\0' && f.ext[0] == 'I' && f.ext[1] == 'D' && f.ext[2] == '\0'; }
