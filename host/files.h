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
// digits), which complete() flushes to disk and closes, and commit() then
// renames into place before it flushes the directory. Destroyed without
// commit(), the temporary file is removed and the target is untouched. A
// temporary file that a killed process left beside the target is removed
// when the next one is made.
class OutFile {
public:
    virtual ~OutFile() = default;
    // False on a write error (full disk, I/O error); the error sticks.
    virtual bool write(const void* data, size_t n) = 0;
    // A stdio stream over the same file, for text written piece by piece
    // (listings): its errors count as write errors. Use it or write(), not
    // both.
    virtual FILE* stream() = 0;
    // Every byte on disk under the temporary name; false when any write,
    // the flush or the close failed. Once is enough; commit() does it too.
    virtual bool complete() = 0;
    // complete(), then the file takes its name.
    virtual bool commit() = 0;
    // The rename alone, for a file already complete.
    virtual bool take_name() = 0;
};

// Opens `path` for output; null when it cannot be created there (no such
// directory, a FAT volume, no permission). When `path` is a symbolic link
// the file it leads to is written and the link stays; inside a drive only
// a link that stays inside the drive is followed.
std::unique_ptr<OutFile> open_out(const std::string& path);
// Puts two files in place together: both are completed first, then they
// take their names one right after the other, so that only the moment
// between two renames could part them. False when either failed; the first
// one keeps its name if only the second rename failed.
bool commit_together(OutFile& first, OutFile& second);

// The name a file is saved under: for a symbolic link (a chain of them)
// the file it leads to, else `path` itself. A link inside a drive that
// leads out of the drive stays as it is (open_out then refuses it).
std::string link_target(const std::string& path);

// What tells one version of a file from another: the file it is and when
// it was last written. Empty for a file that is not there, or that lies
// inside a volume.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
bool file_stamp(const std::string& path, FileStamp& out);

// How making a backup went.
enum class BackupResult { made, nocopy, noreplace };
// Makes `bak` hold the bytes of the file `path` without ever taking the
// name `path` away: a hard link of it (or, where the file system refuses
// links, a flushed copy) under a temporary name beside `bak`, renamed over
// `bak`. `nocopy`: neither could be made; `noreplace`: the rename over
// `bak` failed. In both cases `bak` is as it was.
BackupResult backup_file(const std::string& path, const std::string& bak);

// Whole-file operations on mapped paths.
bool file_exists(const std::string& path);
// True when the two names lead to one file: the same file where both exist
// (links and differently spelt paths included), else the same new name in
// the same directory.
bool same_file(const std::string& a, const std::string& b);
bool rename_file(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);

}  // namespace host
