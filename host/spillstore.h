// Bytes unpacked from an archive or a compressed file, kept while a disk
// is read from them: in memory while they are few (a floppy's worth), and
// past that in a temporary file under TMPDIR that has no name from the
// moment it is made, so that nothing is left behind however the program
// ends and nothing is ever written into the user's folders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/fat.h"

namespace host {

class SpillStore : public ByteSource {
public:
    // Up to `in_memory` bytes stay in memory.
    explicit SpillStore(uint64_t in_memory) : in_memory_(in_memory) {}
    ~SpillStore() override;
    SpillStore(const SpillStore&) = delete;
    SpillStore& operator=(const SpillStore&) = delete;

    // Adds bytes at the end; false when the temporary file could not be
    // made or written (a full TMPDIR).
    bool append(const void* data, size_t n);

    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* buffer, size_t n) override;
    // Read only: what was unpacked is a copy, and a label written on it
    // would be lost with it.
    bool write(uint64_t, const void*, size_t) override { return false; }
    bool writable() const override { return false; }
    bool sync() override { return true; }

private:
    bool spill();

    uint64_t in_memory_;
    uint64_t size_ = 0;
    std::string bytes_;   // while in memory
    int fd_ = -1;         // once spilled
};

}  // namespace host
