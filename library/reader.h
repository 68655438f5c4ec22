// Inside the library readers: what every reader shares. A reader's walk
// (xxxscan) works on an open file, so that tests and fuzz targets can hand
// it bytes from memory; xxxadd opens the library by name and calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "core/catalog.h"
#include "core/limits.h"
#include "host/ascii.h"
#include "host/bytes.h"
#include "host/files.h"

// One library being read: the open file and what the messages name.
struct libscan {
    host::InFile& file;
    const char* spec;      // search spec of the directory, ending in "*.*"
    const char* name;      // the library's file name as found
    uint16_t lib;          // index of the library's own entry
};

// Reads a library through a buffer: the walks make many small reads and
// short seeks, which would otherwise each be a call to the system.
class bufferedfile final : public host::InFile {
public:
    explicit bufferedfile(host::InFile& inner) : inner_(inner), pos_(inner.tell()) {}
    uint64_t size() const override { return inner_.size(); }
    long read(void* buffer, size_t n) override;
    bool seek(uint64_t position) override;
    uint64_t tell() const override { return pos_; }

private:
    host::InFile& inner_;
    uint8_t buf_[32768];
    uint64_t start_ = 0;     // file position of buf_[0]
    size_t have_ = 0;        // bytes held
    uint64_t pos_;
};

// How a comment read went.
enum class readresult { ok, corrupt, nomemory };

// The walks: each appends the members of the
// library whose own entry is the last one in the table; cut_short when the
// file limit or memory stopped them (a damaged library is reported and
// counts as complete: the disk's scan goes on).
ScanEnd arcscan(host::InFile& file, const char* spec, const char* name);
ScanEnd zipscan(host::InFile& file, const char* spec, const char* name);
ScanEnd lzhscan(host::InFile& file, const char* spec, const char* name);
ScanEnd zooscan(host::InFile& file, const char* spec, const char* name);
// `path` is what the messages of this reader name.
ScanEnd lbrscan(host::InFile& file, const char* path);

// The library's full path: the file name in place of the search spec's "*.*".
std::string libpath(const char* spec, const char* name);
// "Unable to open " and the path on a line.
void libnoopen(const std::string& path);
// Opens the library named by spec and name and runs `walk` over it through
// the read buffer; an unopenable library gets libnoopen.
ScanEnd libread(const char* spec, const char* name, ScanEnd (*walk)(host::InFile&, const char*, const char*));
// The directory part of the search spec, the file name and `message` on a line.
void libcorrupt(const libscan& scan, const char* message);

// Reads exactly n bytes; false on a short read or an error.
bool readall(host::InFile& file, void* buffer, size_t n);
// Reads up to n bytes; the count read (0 on an error).
size_t readsome(host::InFile& file, void* buffer, size_t n);
// Moves to an absolute position; false when it lies beyond the end.
bool seekto(host::InFile& file, uint64_t position);
// Moves forward by n bytes; false when that passes the end.
bool skipby(host::InFile& file, uint64_t n);

using host::get16;
using host::get32;
using host::get64;

// The part of a stored name after its last path separator (any of `seps`).
char* basename_of(char* stored, const char* seps);
using host::upcase;

// Fills the entry at nf for a member (name split with splitname, member
// mark, library index); the caller may attach a comment before memberdone.
// False when the table has no room for it (the limit message is shown).
bool newmember(const libscan& scan, const char* name, uint16_t date, uint16_t time, uint32_t size);
// Counts the entry written by newmember; false when the reader must stop:
// the file limit was reached (the member is dropped) or memory is low (it
// stays).
bool memberdone();

// A comment given by its length at the current position: at most 511 bytes
// read, cleaned, cut to 64 characters; *out gets the heap copy.
readresult readcomment(host::InFile& file, uint32_t length, char** out);
// Shows a reader's "Out of memory in ..." message.
void libnomemory(const char* reader);
