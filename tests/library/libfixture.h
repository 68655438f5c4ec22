// What the library reader tests share: a catalogue with one disk and a
// library entry at the end of the table, the in-memory console, archives
// read from files or built in memory, one walk of a reader over an archive
// and what it appended, and the catalogue's rules for turning what a
// listing shows into the entry a reader must make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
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

// What one walk of a reader made.
struct Walked {
    std::vector<Member> members;           // behind the library, in order
    std::optional<std::string> comment;    // the library's own
    std::string output;                    // what the console showed
};

// The name fields of a member stored as `stored`: the part after the last
// '/' (listings print every path with '/'), upper-cased unless the format
// keeps the case, split into base and extension.
std::pair<std::string, std::string> catalogued_name(const std::string& stored, bool upper);
// A stored comment as the catalogue keeps it: cleaned up, cut to 64
// characters, trailing blanks dropped; no comment stays none.
std::optional<std::string> catalogued_comment(const std::optional<std::string>& text);

// The bytes of a file; the test fails when it cannot be read.
std::string readfile(const std::string& path);
std::string real(const std::string& relative);     // tests/fixtures/real/...
std::string ours(const std::string& relative);     // tests/fixtures/archives/...

// Little-endian pieces for archives built byte by byte.
std::string le16(uint32_t v);
std::string le32(uint32_t v);
std::string le64(uint64_t v);

// A sink that keeps what a reader gives in a plain list, with no catalogue
// behind it.
class ListedMembers final : public MemberSink {
public:
    bool member(const FoundEntry& m, char* comment) override;
    void librarycomment(char* text) override;
    bool membercomment(size_t n, char* text) override;
    std::vector<Member> members;
    std::optional<std::string> comment;   // the library's own
};

// LBR libraries built byte by byte. One 32-byte directory entry; `dates`
// fills offsets 16 to 31 when set.
std::string lbrentry(uint8_t status, const std::string& name11, uint16_t index, uint16_t length,
                     uint16_t day = 0, uint16_t time = 0, uint8_t pad = 0, const std::string& dates = "");
// A library: the directory (one sector, entries after the first as given,
// unused ones after them) and `sectors` data sectors.
std::string lbrlibrary(const std::string& first, const std::vector<std::string>& entries, size_t sectors = 8);

class LibTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Appends a plain file entry for a library and returns its index.
    uint16_t addlib(const char* name, const char* ext);
    // Drops everything behind the library entry and its comment, for the
    // next case of a table.
    void reset();
    // Drops what the walk before appended, then runs `reader` over `bytes`
    // as the library NAME.EXT in A:\ARCS, with library comments on or off.
    // Every entry it appended must be a member of the library.
    Walked walk(libreader reader, const std::string& bytes, uint16_t comments = 0, const char* name = "TEST.LIB");
    // Members appended behind library `lib`; each must carry the member
    // mark, the library's disk and the library's index.
    std::vector<Member> members(uint16_t lib);
    std::optional<std::string> comment(uint16_t index);
    std::string output();

    uint16_t lib = 0;   // the library entry SetUp made
};

}  // namespace libtest
