// What real listing programs printed for the real archives in
// tests/fixtures/real, read back: one small parser per listing format. Each
// gives the members in the listing's order as the listing shows them (names
// with their paths and case, the fields it prints); the tests turn them into
// catalogue entries by the catalogue's rules. A parser fails the test when a
// line it expects does not read, or when it found another number of members
// than the listing's own total says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace listing {

// A date and time to the precision the listing prints.
struct Stamp {
    int year = 0, month = 0, day = 0;
    std::optional<int> hour, minute, second;
};

struct Entry {
    std::string name;      // as printed
    uint32_t size = 0;     // uncompressed
    Stamp stamp;
    std::optional<std::string> comment;
};

struct Archive {
    std::vector<Entry> members;
    std::optional<std::string> comment;   // the archive's own
};

// NAME.zipinfo.txt: zipinfo -T -l, the archive comment as unzip -z prints
// it, then (when there are any) the comment blocks of zipinfo -v. The
// stamps are what -T prints, from the extra field's time where there is one.
Archive zipinfo(const std::string& text);
// NAME.dostimes.txt (list-dos-times.sh): each member's stored name and the
// DOS date and time fields of its central header.
std::vector<Entry> dostimes(const std::string& text);
// NAME.lha-v.txt: lhasa's verbose list. Its stamps carry a date only (the
// list shows the year instead of the time for older members).
std::vector<Entry> lha_verbose(const std::string& text);

// NAME.headers.txt: lhasa's dump of each LZH header.
struct Header {
    std::string path, filename;
    uint32_t length = 0;      // uncompressed
    int64_t timestamp = 0;    // Unix time, as lhasa makes it of the header
    int level = 0;
    char os = 0;              // the maker's system: 'M' MS-DOS, 'U' Unix, 0 none
};
std::vector<Header> lhasa_headers(const std::string& text);

// NAME.listing.txt of a ZOO archive, its first part (zoo vc): the members
// not deleted, each with its comment, and the archive comment.
Archive zoo(const std::string& text);
// NAME.listing.txt of an ARC archive, its first part (arc v): names as
// stored, times to the minute.
std::vector<Entry> arc(const std::string& text);

}  // namespace listing
