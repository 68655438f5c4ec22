// What every reader shares: comment clean-up, the type table, opening the
// library by name, and members placed right behind their library when the
// directory scan hands libraries over.
#include "tests/library/libfixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "disks/disks.h"
#include "library/library.h"
#include "tests/support/drivemap.h"
#include "tests/support/scratch.h"
#include "tests/support/testconsole.h"

namespace libtest {
namespace {

namespace fs = std::filesystem;

// Blanks, control characters, 0x7F and bytes such as 0xE9 all count as blank. A run at the start
// vanishes, a single one inside becomes one blank, and two or more become two: "a      b" gives "a
// b". Blanks at the end follow the same rule and are not removed, so "end " stays as it is.
TEST(Squeeze, RunsOfBlanksAndControlsBecomeOneOrTwoBlanks) {
    // The literals are split after a hex escape because a following b would be read as one more
    // hex digit.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\t\tb  c", "a  b  c"},
        {"\r\nx", "x"},
        {"   leading", "leading"},
        {"a b", "a b"},
        {"a   b", "a  b"},
        {"a      b", "a  b"},
        {"a\x01" "b", "a b"},
        {"a\x7F\xE9" "b", "a  b"},
        {"end \t \t", "end  "},
        {"end ", "end "},
        {" \r\n\x01 ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // squeeze works in place and needs a writable copy. The string object keeps its old length
        // afterwards, so the result is compared as a C string up to its NUL.
        std::string text = c.in;
        squeeze(text.data());
        EXPECT_STREQ(text.c_str(), c.out) << '"' << c.in << '"';
    }
}

// Only the blank character is trimmed: "a\t " loses its last blank and keeps the tab.
TEST(Trimblanks, RemovesOnlyTrailingBlanks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"abc   ", "abc"}, {"   ", ""}, {"a\t ", "a\t"}, {" a b ", " a b"}, {"", ""}};
    for (const Case& c : cases) {
        std::string text = c.in;
        // The return value is the length after trimming, 0 for a text of blanks only.
        EXPECT_EQ(trimblanks(text.data()), static_cast<int>(std::strlen(c.out))) << c.in;
        EXPECT_STREQ(text.c_str(), c.out);
    }
}

TEST(LibraryTable, ExtensionsChooseTheirReaders) {
    struct Case {
        const char* ext;
        // The row is the index into libtypes, and the same number indexes cfg.libextract, so a
        // changed table order also changes which setting belongs to which type.
        int row;
        libreader reader;
    } cases[] = {
        {"ARC", 0, arcscan}, {"ARK", 1, arcscan}, {"PAK", 2, arcscan}, {"PKA", 3, arcscan}, {"LBR", 4, lbrscan},
        {"LZH", 5, lzhscan}, {"LZS", 6, lzhscan}, {"ZIP", 7, zipscan}, {"ZOO", 8, zooscan},
    };
    for (const Case& c : cases) {
        // A failed lookup gives -1, which must not get as far as indexing libtypes.
        ASSERT_EQ(libfind(c.ext), c.row) << c.ext;
        EXPECT_EQ(libtypes[c.row].reader, c.reader) << c.ext;
    }
    // The match is exact in case and length: neither "zip", the prefix "ZI" nor the longer "ZIPX"
    // finds the ZIP row.
    for (const char* other : {"TXT", "zip", "", "ZI", "ZIPX"}) EXPECT_EQ(libfind(other), -1) << other;
}

// Each reader lists a library into a plain list, with no catalogue tables
// at all; what it lists is what it enters behind a library in the
// catalogue.
TEST_F(LibTest, EachReaderListsALibraryWithoutACatalogue) {
    // The first entry describes the directory itself: blank name, index 0, one sector. The two
    // members follow it.
    const std::string lbr = lbrlibrary(lbrentry(0, std::string(11, ' '), 0, 1),
                                       {lbrentry(0, "FOO     COM", 1, 3, 4019, dostime(10, 20, 30), 100),
                                        lbrentry(0, "BAR     TXT", 4, 1)});
    struct Case {
        const char* what;
        libreader reader;
        std::string bytes;
        size_t members;
    } cases[] = {
        {"ARC", arcscan, real("arc/sea521.arc"), 3},
        {"ZIP", zipscan, real("zip/infozip_comments.zip"), 3},
        {"LZH", lzhscan, real("lzh/lha_unix114i_h2_subdir.lzh"), 3},
        {"ZOO", zooscan, real("zoo/comments.zoo"), 4},
        {"LBR", lbrscan, lbr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first pass enters the members into the catalogue; its result is held in a local and
        // compared once the tables are gone.
        Walked entered = walk(c.reader, c.bytes, 1);
        freetabs();
        // With the tables still in place, a reader that quietly used the catalogue would pass
        // unnoticed.
        ASSERT_FALSE(tables_exist());
        ListedMembers listed;
        auto file = host::memory_file(c.bytes);
        EXPECT_EQ(c.reader(*file, "A:\\ARCS\\TEST.LIB", listed), ScanEnd::complete);
        EXPECT_EQ(listed.members.size(), c.members);
        EXPECT_EQ(listed.members, entered.members);
        EXPECT_EQ(listed.comment, entered.comment);
        // The next round's walk needs a catalogue again, so the starting state is rebuilt: tables,
        // root directory, one volume, its ID entry at index 0 and the library behind it.
        ASSERT_TRUE(alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks));
        initroot();
        cat.nv = 1;
        cat.files[cat.nf++] = filerec{};
        std::strcpy(cat.files[0].ext, "ID");
        lib = addlib("TEST", "LIB");
    }
}

// Libraries as files on the host, read through their names.
class ByNameTest : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        folder = std::make_unique<scratch::Dir>("dkmlib");
        dir = folder->path();
        spec = (dir / "*.*").string();
    }
    // The order runs against SetUp: drive mappings that may point into the folder go first, then
    // the folder, and the base fixture last.
    void TearDown() override {
        testdrives::unmapall();
        folder.reset();
        LibTest::TearDown();
    }
    void put(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed before put returns and can
        // be opened by name at once. Binary mode keeps the archive bytes unchanged.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // Held by pointer so that SetUp can create it after the base fixture and TearDown can drop it
    // before that fixture goes.
    std::unique_ptr<scratch::Dir> folder;
    fs::path dir;   // folder's path
    std::string spec;
};

TEST_F(ByNameTest, EachReaderOpensItsLibraryByName) {
    struct Case {
        const char* name;
        const char* fixture;
        size_t members;
    } cases[] = {
        {"S.ARC", "arc/sea521.arc", 3},          {"S.PAK", "arc/sea521st.arc", 2},
        {"Z.ZIP", "zip/infozip_comments.zip", 3}, {"L.LZH", "lzh/lha_unix114i_h2_subdir.lzh", 3},
        {"L.LZS", "lzh/lharc113_lh0.lzh", 1},     {"C.ZOO", "zoo/deleted.zoo", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh catalogue; otherwise the count of entries below would
        // include members of the case before.
        reset();
        put(c.name, real(c.fixture));
        // Room for eight and three characters, each with its closing NUL.
        char base[9], ext[4];
        splitname(c.name, base, ext);
        DiskBuilder disk;
        CatalogueMembers sink(disk, lib);
        libadd(libfind(ext), (dir / c.name).string(), sink);
        EXPECT_EQ(members(lib).size(), c.members);
        // The members stand directly behind the library and nothing else was added: with lib at 1
        // and three members, nf is 5.
        EXPECT_EQ(cat.nf, lib + 1 + c.members);
        EXPECT_EQ(output(), "");
    }
}

// The reader is picked by the row passed in, so one missing file name serves all four. LBR is not
// in the list because its reader waits for a key after this error; LbrTest covers it.
TEST_F(ByNameTest, UnopenableLibraryStaysAPlainEntry) {
    for (const char* ext : {"ARC", "ZIP", "LZH", "ZOO"}) {
        reset();
        DiskBuilder disk;
        CatalogueMembers sink(disk, lib);
        libadd(libfind(ext), (dir / "MISSING.ARC").string(), sink);
        EXPECT_EQ(cat.nf, lib + 1);
        EXPECT_EQ(output(), "Unable to open " + (dir / "MISSING.ARC").string() + "\r\n");
    }
}

TEST_F(ByNameTest, TwoLibrariesInOneDirectoryEachKeepTheirMembers) {
    put("ONE.ZIP", real("zip/zip.zip"));
    put("TWO.ZOO", real("zoo/comments.zoo"));
    put("THREE.ARC", real("arc/sea521st.arc"));
    testdrives::mapdrive('A', dir.string());
    // What SetUp entered is dropped, so that the indexes expected below count from the ID entry at
    // 0.
    freeall();
    initroot();
    cfg.libextract[libfind("ZIP")] = 1;
    cfg.libextract[libfind("ZOO")] = 1;   // ARC stays off: a plain file
    cat.files[0] = filerec{0, "", "ID", 0, 0, 0, 0, 0, nullptr, nullptr};
    cat.nf = 1;
    DiskBuilder disk;
    CatalogueEntries entries(disk);
    dkmifl("A:\\", entries);
    std::vector<std::pair<std::string, std::string>> names;
    std::vector<uint16_t> dirs;
    for (uint16_t i = 1; i < cat.nf; ++i) {
        names.emplace_back(cat.files[i].name, cat.files[i].ext);
        // A member's dir holds the catalogue index of its library; 0xFFFF stands for entries that
        // are not members.
        dirs.push_back(ismember(cat.files[i]) ? cat.files[i].dir : 0xFFFF);
    }
    // Host directories list in name order: ONE.ZIP, THREE.ARC, TWO.ZOO.
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"ONE", "ZIP"}, {"", ""}, {"FILE1", ""}, {"FILE2", ""}, {"THREE", "ARC"},
                         {"TWO", "ZOO"}, {"NUMBERS", "DAT"}, {"README", "TXT"}, {"MAIN", "C"}, {"TINY", "BIN"}}));
    // ONE.ZIP is entry 1 with members at 2 to 4, THREE.ARC is 5 and TWO.ZOO is 6 with members at 7
    // to 10. The second library's index thus already counts the members placed behind the first.
    EXPECT_EQ(dirs, (std::vector<uint16_t>{0xFFFF, 1, 1, 1, 0xFFFF, 0xFFFF, 6, 6, 6, 6}));
}

}  // namespace
}  // namespace libtest

namespace libtest {
namespace {

TEST(BufferedFile, ReadsWhatTheFileHoldsWhereverItSeeks) {
    std::string bytes;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(random());
    auto plain = host::memory_file(bytes);
    // Two separate files over the same bytes, because each keeps its own position. The plain one
    // serves as the reference for the buffered one.
    auto inner = host::memory_file(bytes);
    bufferedfile buffered(*inner);
    struct Step {
        uint64_t seek;
        // Some reads ask for more than is left: 20 bytes at 99990 give 10, 5 at 100000 give none,
        // and 200000 from the start give 100000. Others step back or cross multiples of 32768,
        // such as 12 bytes at 65530.
        size_t read;
    } steps[] = {
        {0, 10},          {10, 32768},   {5, 40000},       {32760, 20}, {99990, 20},
        {100000, 5},      {65530, 12},   {1, 99999},       {70000, 1},  {69999, 3},
        {0, 200000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seek);
        ASSERT_TRUE(plain->seek(s.seek));
        ASSERT_TRUE(buffered.seek(s.seek));
        // Both buffers start out as NULs, so they can be compared whole even after a short read.
        std::string a(s.read, '\0'), b(s.read, '\0');
        size_t got = readsome(*plain, a.data(), s.read);
        EXPECT_EQ(readsome(buffered, b.data(), s.read), got);
        EXPECT_EQ(a, b);
        EXPECT_EQ(buffered.tell(), plain->tell());
    }
    // Seeking to the end, 100000, is allowed in the steps above; one byte further is refused.
    EXPECT_FALSE(buffered.seek(100001));
    EXPECT_EQ(buffered.size(), bytes.size());
}

}  // namespace
}  // namespace libtest
