// The table limits in force while entries are added, and the messages that
// stop an addition at them.
#pragma once

#include <cstdint>

// How a directory scan or a library reader ended: having entered all it
// found, or stopped by a table limit or low memory, so that the disk is
// not recorded whole.
enum class ScanEnd { complete, cut_short };

// The configured limit, never beyond the table actually allocated.
uint16_t filelimit();
uint16_t subdirlimit();
uint16_t disklimit();
// Formats "Reached limit of %d <what>" with `limit` and shows it as an error.
void limitmsg(uint16_t limit, const char* what);
// Shows "Almost out of memory, directory partially processed" as an error.
void lowmemmsg();
