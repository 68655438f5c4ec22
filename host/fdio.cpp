/*
 * Moves exact byte counts through pread, pwrite and write. The three functions differ in the call
 * they hand to whole, which repeats it until n bytes have moved.
 */
#include "host/fdio.h"

#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

template <typename Transfer>
bool whole(uint64_t offset, size_t n, Transfer transfer) {
    size_t done = 0;
    while (done < n) {
        // After 300 of 1000 bytes at offset 512, the next call asks for 700 at 812.
        ssize_t moved = transfer(done, offset + done, n - done);
        if (moved < 0 && errno == EINTR) continue;
        // Zero is a failure too: a read returns it at the end of the file, and repeating would
        // never finish.
        if (moved <= 0) return false;
        done += static_cast<size_t>(moved);
    }
    return true;
}

}  // namespace

bool read_at(int fd, uint64_t offset, void* buffer, size_t n) {
    auto* p = static_cast<char*>(buffer);
    return whole(offset, n, [&](size_t done, uint64_t at, size_t left) {
        return pread(fd, p + done, left, static_cast<off_t>(at));
    });
}

bool write_at(int fd, uint64_t offset, const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    return whole(offset, n, [&](size_t done, uint64_t at, size_t left) {
        return pwrite(fd, p + done, left, static_cast<off_t>(at));
    });
}

bool write_all(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    return whole(0, n, [&](size_t done, uint64_t, size_t left) { return write(fd, p + done, left); });
}

}  // namespace host
