// The volume listing: one line per disk with its free and total space,
// counts, date indexed and bootable flag, optionally with the comment and
// category of its root marker, sorted by name, free space or date indexed,
// to any report destination. The disk comparison is also the splitter's.
#pragma once

#include <cstdint>

// The order the disks are listed in.
enum class VolumeOrder : uint8_t { name, freespace, indexed, unsorted };

// Order of the disks (cat.disks) behind two 16-bit elements (bit 15, a
// page mark, is left out) `by`: names byte by byte; more free space first,
// or later date indexed first, with the names after equal ones.
int volcmp(VolumeOrder by, const uint16_t* a, const uint16_t* b);
// Sorts n such elements by it.
void sortvolumes(uint16_t* order, uint16_t n, VolumeOrder by);

// V (quick 0): asks for the order, the comments and the destination.
// ^V (quick 1): by name, no comments, on the screen.
void vollist(int quick);
