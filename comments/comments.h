// Comments and viewing: the C command's form (addcom), which walks a
// selected and sorted set of catalogued files and attaches a comment and a
// category to each, and the viewer of a file's text that the form offers.
//
// It uses the selection and sorting of reports/, the drive check and the
// label lookup of disks/, the catalogue and the settings, the console and
// its macros, and host/ for reading the viewed file through the drive map.
// The catalogue changes only through its heap strings and the unsaved flag.
#pragma once

#include <cstdint>
#include <string>

#include "reports/reports.h"

// The C command over the selection and sort keys kept in `choices`. The
// caller checks that there are files and clears the selection's marker
// exclusion.
void addcom(ReportChoices& choices);
// Shows the text of the file at table index `index` from the disk in the
// first indexing drive, in the form's help area.
void viewfile(uint16_t index);
// The path under which the viewer opens entry `index` ("A:\GAMES\X.TXT");
// false when a name in the catalogue would make it lead anywhere else than
// to that file on the drive.
bool viewpath(uint16_t index, std::string& path);
