// The lines of a file listing: the page header, the title and column
// header, the entry and directory marker lines, where comments and
// categories go, and the export record.
#pragma once

#include <cstdint>
#include <string>

#include "reports/reports.h"

// The three date numbers (through the date style's field order) and the
// time of an entry.
struct Stamp {
    int hours, minutes, seconds;
};
Stamp splitdate(uint16_t index);
// The three date numbers of a DOS packed date, two-digit year.
void splitdosdate(uint16_t date);
// "January" .. "December"; "illegal month" for any other number.
const char* monthname(int month);
// The name page headers give the database: its file's name and extension,
// upper case, without drive and directory; "DISKOMAT" before it is named.
std::string dbtitle();

// The header line of page `page` (without its line end), whole.
std::string headerline(const Report& rep, uint16_t page);
// The title of the duplicate, unique and backup reports (that of disk
// `checkdisk`); empty otherwise.
std::string titleline(const Report& rep, ReportMode mode, uint16_t checkdisk);
// The column header, without the left margin.
std::string columnheader();

// The line of an entry or directory marker, cut at `room` characters.
// `prev` is the entry listed before it (-1 for none): the dup flag.
std::string entryline(uint16_t index, int32_t prev, size_t room);
// The export record up to its comment and category fields.
std::string exportrecord(const Report& rep, uint16_t index, int32_t prev);

// Where an entry's comment and category go.
struct Extras {
    const char* comment = nullptr;    // shown, else null
    const char* category = nullptr;
    bool commentline = false;         // on a line of its own
    bool categoryline = false;
    uint16_t ownlines() const { return static_cast<uint16_t>(commentline + categoryline); }
};
// `lastpiece`: length of the last piece of the entry line written.
Extras placeextras(uint16_t index, size_t lastpiece, uint16_t linewidth);
// The comment ("  text") and the category ("  (text)") as written from
// column `column`: cut so that the column does not pass `linewidth`.
std::string commentpiece(const char* comment, size_t column, uint16_t linewidth);
std::string categorypiece(const char* category, size_t column, uint16_t linewidth);
