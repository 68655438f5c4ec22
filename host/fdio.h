// Whole reads and writes of an open file, at a position or (write_all) at
// its own, so also to a pipe: short transfers and interrupted calls go on
// until every byte has moved.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// False on an error, or when the file ends before n bytes.
bool read_at(int fd, uint64_t offset, void* buffer, size_t n);
bool write_at(int fd, uint64_t offset, const void* data, size_t n);
bool write_all(int fd, const void* data, size_t n);

}  // namespace host
