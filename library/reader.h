// Inside the library readers: what every reader shares. A reader walks an
// open file, so that tests and fuzz targets can hand it bytes from memory,
// and gives what it finds to a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "core/diskbuild.h"
#include "core/limits.h"
#include "host/ascii.h"
#include "host/bytes.h"
#include "host/files.h"
#include "library/library.h"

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

// The library's path and `message` on a line.
void libcorrupt(const char* path, const char* message);
// What is said of a library that cannot be opened: "Unable to open " and
// the path on a line; the LBR reader says it as a message.
void libnoopen(const char* path);
void lbrnoopen(const char* path);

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

// A member found under `name` (split with splitname).
FoundEntry memberentry(const char* name, uint16_t date, uint16_t time, uint32_t size);

// A comment given by its length at the current position: at most 511 bytes
// read, cleaned, cut to 64 characters; *out gets the heap copy.
readresult readcomment(host::InFile& file, uint32_t length, char** out);
// Shows a reader's "Out of memory in ..." message.
void libnomemory(const char* reader);
