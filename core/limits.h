// The table limits in force while entries are added, and the messages that
// stop an addition at them.
#pragma once

#include <cstdint>

// How a directory scan or a library reader ended: having entered all it
// found; cut short by low memory or a directory it could not read, after
// which the walk goes on elsewhere; or stopped at a table limit, after which
// nothing more fits. Anything but complete: the disk is not recorded whole.
enum class ScanEnd { complete, cut_short, table_full };

// The configured limit, never beyond the table actually allocated.
uint16_t filelimit();
uint16_t subdirlimit();
uint16_t disklimit();
// Formats "Reached limit of %d <what>" with `limit` and shows it as an
// error; the text shown, good until the next message.
const char* limitmsg(uint16_t limit, const char* what);
// Shows "Almost out of memory, directory partially processed" as an error.
void lowmemmsg();
