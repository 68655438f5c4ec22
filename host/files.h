// Files by name: every file the programs open (configuration, database,
// reports, viewed files, library files) is named by a DOS-style path and goes
// through the DOS-to-host mapping here. "X:..." resolves on drive X (a host
// directory, or a file inside a FAT volume); a path without a drive letter is
// a host path. `\` and `/` both separate; names are matched without regard
// to case when no exact match exists; `..` never climbs above a drive's root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace host {

// A file open for reading: sequential reads plus seek. Every byte read from
// it is outside data.
class InFile {
public:
    virtual ~InFile() = default;
    virtual uint64_t size() const = 0;
    // Reads up to n bytes at the current position; returns the count read
    // (0 at end of file), or -1 on an I/O error.
    virtual long read(void* buffer, size_t n) = 0;
    // Moves to an absolute position; false when it lies beyond the end.
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t tell() const = 0;
};

// Opens a file for reading; null when it cannot be opened.
std::unique_ptr<InFile> open_in(const std::string& path);
// A file over bytes in memory (tests, fuzz targets).
std::unique_ptr<InFile> memory_file(std::string bytes);

// A file being written. Nothing replaces the target until commit() succeeds:
// the bytes go to a temporary file beside it (".NAME." and six letters or
// digits), which commit() flushes to disk and renames into place, and then
// the directory is flushed. Destroyed without commit(), the temporary file
// is removed and the target is untouched. A temporary file that a killed
// process left beside the target is removed when the next one is made.
class OutFile {
public:
    virtual ~OutFile() = default;
    // False on a write error (full disk, I/O error); the error sticks.
    virtual bool write(const void* data, size_t n) = 0;
    virtual bool commit() = 0;
};

// Opens `path` for output; null when it cannot be created there (no such
// directory, a FAT volume, no permission).
std::unique_ptr<OutFile> open_out(const std::string& path);

// How making a backup went.
enum class BackupResult { made, nocopy, noreplace };
// Makes `bak` hold the bytes of the file `path` without ever taking the
// name `path` away: a hard link of it (or, where the file system refuses
// links, a flushed copy) under a temporary name beside `bak`, renamed over
// `bak`. `nocopy`: neither could be made; `noreplace`: the rename over
// `bak` failed. In both cases `bak` is as it was.
BackupResult backup_file(const std::string& path, const std::string& bak);
// Opens `path` as a text stream for a listing, written in place (what was
// written stays when the disk fills up); an existing regular file is
// replaced. Null when it cannot be created there (no such directory, a FAT
// volume, a directory or device of that name, no permission).
FILE* open_text_out(const std::string& path);

// Whole-file operations on mapped paths.
bool file_exists(const std::string& path);
// True when the two names lead to one file: the same file where both exist
// (links and differently spelt paths included), else the same new name in
// the same directory.
bool same_file(const std::string& a, const std::string& b);
bool rename_file(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);

}  // namespace host
