// What the library reader tests share: a catalogue with one disk and a
// library entry at the end of the table, the in-memory console, archives
// read from files or built in memory, and the entries a reader appended.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "library/reader.h"

namespace libtest {

inline uint16_t dosdate(int y, int m, int d) { return static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d); }
inline uint16_t dostime(int h, int m, int s) { return static_cast<uint16_t>(h << 11 | m << 5 | s / 2); }

// One appended entry as the tests compare it.
struct Member {
    std::string name, ext;
    uint16_t date = 0, time = 0;
    uint32_t size = 0;
    std::optional<std::string> comment;
    bool operator==(const Member&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Member& m);

// The bytes of a file; the test fails when it cannot be read.
std::string readfile(const std::string& path);
std::string real(const std::string& relative);     // tests/fixtures/real/...
std::string ours(const std::string& relative);     // tests/fixtures/archives/...

// Little-endian pieces for archives built byte by byte.
std::string le16(uint32_t v);
std::string le32(uint32_t v);
std::string le64(uint64_t v);

class LibTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Appends a plain file entry for a library and returns its index.
    uint16_t addlib(const char* name, const char* ext);
    // Drops everything behind the library entry and its comment, for the
    // next case of a table.
    void reset();
    // Runs a walk over bytes as the library NAME.EXT in A:\ARCS.
    using scanner = void (*)(host::InFile&, const char*, const char*);
    void scan(scanner walk, const std::string& bytes, const char* name = "TEST.LIB");
    // Members appended behind library `lib`; each must carry the member
    // mark, the library's disk and the library's index.
    std::vector<Member> members(uint16_t lib);
    std::optional<std::string> comment(uint16_t index);
    std::string output();

    uint16_t lib = 0;   // the library entry SetUp made
};

}  // namespace libtest
