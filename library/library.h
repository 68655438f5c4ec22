// Library files (archives): the type table that picks a reader by extension,
// the five readers that enter the members of a library right behind its own
// entry, and the helpers they share. library/ calls only the catalogue
// model, the console and the host.
#pragma once

#include "core/limits.h"
#include "core/settings.h"

// A reader gets the search spec of the directory being scanned (ending in
// "*.*") and the library's file name as found; it opens the library, appends
// one entry per member and closes it. cut_short: the file limit or memory
// stopped it.
using libreader = ScanEnd (*)(const char* spec, const char* name);

// The reader of each library type, in the order of libtypenames.
extern const libreader libreaders[NLIBTYPES];

// Row of the type table for an extension, or -1.
int libfind(const char* ext);

ScanEnd arcadd(const char* spec, const char* name);
ScanEnd zipadd(const char* spec, const char* name);
ScanEnd lzhadd(const char* spec, const char* name);
ScanEnd zooadd(const char* spec, const char* name);
ScanEnd lbradd(const char* spec, const char* name);

// Removes trailing blanks; returns the remaining length.
int trimblanks(char* text);
// Cleans comment text in place.
void squeeze(char* text);

// DOS packed date of a CP/M day number (day 1 is 1 January 1978); days
// before 1 January 1980 give 1 January 1980.
uint16_t cpmdate(uint16_t day);
