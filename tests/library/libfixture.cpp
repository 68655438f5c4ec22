/*
 * Sets up a small catalogue for each test, runs a library reader over bytes held in memory and
 * collects what the reader appended. SetUp makes the library the last entry of the global table,
 * so entries past `lib` come from the walk. walk() clears that tail with reset(), hands the reader
 * a CatalogueMembers sink and reads the tail back through members(). ListedMembers takes the same
 * sink calls without a catalogue. The free functions prepare expected names and comments and put
 * archive bytes together by hand.
 */
#include "tests/library/libfixture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "disks/disks.h"
#include "host/memory.h"
#include "library/library.h"
#include "tests/support/testconsole.h"

namespace libtest {

std::ostream& operator<<(std::ostream& out, const Member& m) {
    out << '{' << m.name << '.' << m.ext << " date " << m.date << " time " << m.time << " size " << m.size;
    if (m.comment) out << " comment \"" << *m.comment << '"';
    return out << '}';
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string real(const std::string& relative) { return readfile(std::string(DKM_FIXTURES) + "/real/" + relative); }
std::string ours(const std::string& relative) { return readfile(std::string(DKM_FIXTURES) + "/archives/" + relative); }

std::pair<std::string, std::string> catalogued_name(const std::string& stored, bool upper) {
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string name = stored.substr(stored.rfind('/') + 1);
    if (upper)
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    char base[9], ext[4];
    splitname(name.c_str(), base, ext);
    return {base, ext};
}

std::optional<std::string> catalogued_comment(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // Cut before the clean-up, so text past 511 characters cannot move up into the kept part even
    // if squeeze shortens what precedes it.
    std::string kept = text->substr(0, 511);
    squeeze(kept.data());
    // squeeze changes the buffer in place while the string keeps its old size, so strlen finds the
    // new end. Cutting to 64 before trimming also drops blanks left last by the cut.
    kept.resize(std::min<size_t>(std::strlen(kept.c_str()), 64));
    kept.resize(static_cast<size_t>(trimblanks(kept.data())));
    return kept;
}

std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string le64(uint64_t v) { return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32)); }

std::string lbrentry(uint8_t status, const std::string& name11, uint16_t index, uint16_t length, uint16_t day,
                     uint16_t time, uint8_t pad, const std::string& dates) {
    std::string e = static_cast<char>(status) + name11 + le16(index) + le16(length);
    if (!dates.empty()) {
        std::string text = dates;
        text.resize(16, ' ');
        return e + text;
    }
    // The entry is 32 bytes: 1 + 11 + 2 + 2 before this point and 2 + 2 + 2 + 2 + 2 + 1 + 5 here,
    // so name11 must be exactly 11 characters.
    return e + le16(0) + le16(day) + le16(0) + le16(time) + le16(0) + static_cast<char>(pad) + std::string(5, '\0');
}

std::string lbrlibrary(const std::string& first, const std::vector<std::string>& entries, size_t sectors) {
    // Four entries of 32 bytes fill the sector, so `entries` may hold up to three; with one given,
    // two 0xFF entries are added.
    std::string dir = first;
    for (const std::string& e : entries) dir += e;
    while (dir.size() < 128) dir += lbrentry(0xFF, std::string(11, ' '), 0, 0);
    return dir + std::string(128 * sectors, '\x1A');
}
void LibTest::SetUp() {
    testcon::start(0);
    // Keeps local time conversions the same on every machine; tzset makes the C library read the
    // new value.
    setenv("TZ", "UTC", 1);
    tzset();
    host::set_memory_budget(-1);
    cfg = Settings{};
    cfg.maxfiles = 200;
    ASSERT_TRUE(alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks));
    initroot();
    padname("FLOPPY", cat.disks[0].name);
    cat.nv = 1;
    // The disk's root marker, then the library itself.
    filerec& marker = cat.files[cat.nf++];
    marker = filerec{};
    std::strcpy(marker.ext, "ID");
    lib = addlib("TEST", "LIB");
}

void LibTest::TearDown() {
    freetabs();
    host::set_memory_budget(-1);
}

uint16_t LibTest::addlib(const char* name, const char* ext) {
    filerec& f = cat.files[cat.nf];
    f = filerec{};
    std::strcpy(f.name, name);
    std::strcpy(f.ext, ext);
    f.disk = 0;
    f.dir = 0;
    return cat.nf++;
}

void LibTest::reset() {
    // Starts at the library itself so that its own comment goes too, and runs before cat.nf is
    // lowered, while the old entries are still counted.
    for (uint16_t i = lib; i < cat.nf; ++i) freestr(&cat.files[i].comment);
    cat.nf = static_cast<uint16_t>(lib + 1);
    testcon::take_stream();
}

namespace {

// Takes over a heap comment as the tests compare it.
std::optional<std::string> taken(char* text) {
    HeapText kept(text);
    return kept ? std::optional<std::string>(kept.get()) : std::nullopt;
}

}  // namespace

bool ListedMembers::member(const FoundEntry& m, char* comment) {
    members.push_back({m.name, m.ext, m.date, m.time, m.size, taken(comment)});
    return true;
}

void ListedMembers::librarycomment(char* text) { comment = taken(text); }

bool ListedMembers::membercomment(size_t n, char* text) {
    // Taken over before the range check, so the text is released even when n names no member.
    std::optional<std::string> kept = taken(text);
    if (n >= members.size()) return false;
    members[n].comment = kept;
    return true;
}

Walked LibTest::walk(libreader reader, const std::string& bytes, uint16_t comments, const char* name) {
    reset();
    cfg.libcomments = comments;
    auto file = host::memory_file(bytes);
    DiskBuilder disk;
    CatalogueMembers sink(disk, lib);
    reader(*file, (std::string("A:\\ARCS\\") + name).c_str(), sink);
    Walked w{members(lib), comment(lib), output()};
    // members() stops at the first entry that is not a member of this library, so a stray one
    // shows as a higher count: with lib at 1 and three members, cat.nf must be 5.
    EXPECT_EQ(cat.nf, lib + 1 + w.members.size()) << "entries behind the library that are not its members";
    return w;
}

std::vector<Member> LibTest::members(uint16_t library) {
    std::vector<Member> out;
    for (uint16_t i = library + 1; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        if (!ismember(f) || f.dir != library) break;
        EXPECT_EQ(diskof(f), diskof(cat.files[library]));
        EXPECT_EQ(f.category, nullptr);
        out.push_back({f.name, f.ext, f.date, f.time, f.size, comment(i)});
    }
    return out;
}

std::optional<std::string> LibTest::comment(uint16_t index) {
    const char* c = cat.files[index].comment;
    return c ? std::optional<std::string>(c) : std::nullopt;
}

std::string LibTest::output() { return testcon::stream(); }

}  // namespace libtest
