// Raw CD images: every sector as the disc holds it, 2352 bytes (sync
// pattern, header, user data, error correction), as CD copying programs
// write .bin files. Data sectors of mode 1 carry their 2048 bytes after the
// 16-byte header, those of mode 2 form 1 after the header and an 8-byte
// subheader. The mode is told from the sector that holds the first volume
// descriptor.
#pragma once

#include <memory>

#include "host/fat.h"

namespace host {

// The 2048-byte user data of the sectors of `image`, one after another; null
// when `image` is not a raw image of mode 1 or mode 2 form 1 sectors.
std::shared_ptr<ByteSource> raw_cd_source(std::shared_ptr<ByteSource> image);

}  // namespace host
