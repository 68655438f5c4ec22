// A stretch of another source as a source of its own: a partition of a
// hard disk, one file of an unpacked archive. Reads and writes outside it
// fail; inside, they go to the source below, at the stretch's offset.
#pragma once

#include <cstdint>
#include <memory>

#include "host/fat.h"

namespace host {

// The bytes [offset, offset + size) of `inner`.
std::shared_ptr<ByteSource> window_source(std::shared_ptr<ByteSource> inner, uint64_t offset, uint64_t size);

}  // namespace host
