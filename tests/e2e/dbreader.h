// A reader and a writer of the database file layout written for the tests,
// apart from the program's own loader and saver, so that a saved file can be
// checked on its own and a test can hand the program a catalogue of its own.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct FileEntry {
    std::string name, ext;
    uint16_t date, time, disk, dir;
    uint32_t size;
    bool hascomment = false, hascategory = false;
    std::string comment, category;
    bool operator==(const FileEntry&) const = default;
};
struct DiskEntry {
    std::string name;
    uint32_t total, free;
    uint16_t files, subdirs, indexed;
    char boot;
    bool operator==(const DiskEntry&) const = default;
};
// Both as a failed comparison shows them.
std::ostream& operator<<(std::ostream& out, const FileEntry& f);
std::ostream& operator<<(std::ostream& out, const DiskEntry& d);
struct Database {
    std::vector<DiskEntry> disks;
    std::vector<std::pair<uint16_t, std::string>> dirs;   // disk, path
    std::vector<FileEntry> files;
};

// Reads the file at `path`; `ok` tells whether it was read whole and nothing
// followed.
Database read_database(const std::string& path, bool& ok);
// Writes `db` to `path` in the same layout.
void write_database(const std::string& path, const Database& db);
