// ImageDisk floppy images (.IMD): a text header ended by 1Ah, then one
// record per track: mode, cylinder, head (with flags for the optional
// cylinder and head maps), sector count, sector size code, the sector
// numbering map, the optional maps, and one data record per sector
// (unavailable; normal; compressed to one fill byte; each of the last two
// also with a deleted-data mark, a data error, or both).
//
// The sectors are laid out in cylinder, head, sector order, as the disk's
// logical sectors; a sector the image has no data for (marked unavailable,
// or on a track that is not there) cannot be read: reading it fails, as
// reading a bad sector of the disk did. A track record that is damaged or
// cut short ends the image there: the tracks before it are kept.
#pragma once

#include <memory>

#include "host/fat.h"

namespace host {

// True when `file` starts as an ImageDisk file does ("IMD ").
bool is_imd(ByteSource& file);

// The disk's sectors as one read-only source; null when `file` holds no
// track we can use.
std::shared_ptr<ByteSource> imd_source(ByteSource& file);

}  // namespace host
