// Small catalogues for tests, built the way adding disks
// builds them, and the bytes a load reads.
#pragma once

#include <cstdint>
#include <string>

#include "core/catalog.h"
#include "dbfile/dbfile.h"

namespace sample {

// Fresh tables of the given capacity (and the same configured limits),
// Root only.
void tables(uint16_t maxfiles = 100, uint16_t maxsubdirs = 20, uint16_t maxdisks = 10);
uint16_t disk(const char* name, uint32_t total, uint32_t free, uint16_t files, uint16_t subdirs, uint16_t indexed,
              char boot);
uint16_t subdir(uint16_t disk, const char* path);
uint16_t file(const char* name, const char* ext, uint16_t disk, uint16_t dir, uint32_t size = 0, uint16_t date = 0,
              uint16_t time = 0, const char* comment = nullptr, const char* category = nullptr);

// Two disks, a subdirectory, a ZIP with members, comments and categories
// (one of the longest length a line may hold).
void mixed();

// Three disks GAMES, TOOLS and WORK, each with subdirectories, a library
// file with members, and comments and categories on entries, directory
// markers and the disk's root marker, in tables of 1,000 files.
void shelves();

// The catalogue as written by the save command.
std::string image();
// Empties the tables (Root gone too) and reads `bytes` into them.
LoadStatus load(const std::string& bytes, LoadReport& report);

// Everything a record holds, for comparing whole catalogues.
std::string dump();

}  // namespace sample
