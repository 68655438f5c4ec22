// What is unpacked from an archive is kept in memory up to a point and past
// it in a file that has no name, and a file of a zipped tree is read by
// name through its drive, as the viewer reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/drives.h"
#include "host/files.h"
#include "host/spillstore.h"
#include "host/unpack.h"
#include "tests/host/test_fat_support.h"

namespace {

namespace fs = std::filesystem;

// Each byte depends on its offset in the whole stream, not on its place in the piece, so
// pattern(20, 8) is bytes 8 to 27 of pattern(45). The letters repeat every 23 bytes: offset 22 is
// w and 23 is a again. Data shifted by anything but a multiple of 23 therefore shows.
std::string pattern(size_t n, size_t from = 0) {
    std::string s;
    for (size_t i = from; i < from + n; ++i) s.push_back(static_cast<char>('a' + i % 23));
    return s;
}

TEST(SpillStore, KeepsEveryByteInMemoryAndPastItsShareInANamelessFile) {
    fatfix::TempDir tmp("dkmspill");
    setenv("TMPDIR", tmp.path().c_str(), 1);
    // With a share of 1 MiB the 45 bytes stay in memory; with 16 the second piece already takes
    // the store past its share.
    for (uint64_t in_memory : {uint64_t{1} << 20, uint64_t{16}}) {
        SCOPED_TRACE(in_memory);
        host::SpillStore store(in_memory);
        // The size before the append is the offset where the piece belongs, so the pieces start at
        // 0, 10 and 40 and join into one unbroken pattern.
        for (size_t piece : {10, 30, 5}) ASSERT_TRUE(store.append(pattern(piece, store.size()).data(), piece));
        // Checked while the store is still open and, in the second round, has spilled: its file
        // must not show up in the directory even then.
        EXPECT_TRUE(fs::is_empty(tmp.path()));
        ASSERT_EQ(store.size(), 45u);
        std::string back(45, '\0');
        ASSERT_TRUE(store.read(0, back.data(), back.size()));
        EXPECT_EQ(back, pattern(45));
        std::string span(20, '\0');
        // Bytes 8 to 27 lie on both sides of the 16-byte share and cross from the first piece into
        // the second.
        ASSERT_TRUE(store.read(8, span.data(), span.size()));
        EXPECT_EQ(span, pattern(20, 8));
        // Six bytes from 40 would end at 46, one past the end; the read fails as a whole and is
        // not shortened.
        EXPECT_FALSE(store.read(40, span.data(), 6));
        EXPECT_FALSE(store.writable());
    }
    unsetenv("TMPDIR");
}

TEST(UnpackLimit, TakesASizeWithItsUnitAndFallsBackOnAnythingElse) {
    // The limit that applies when the variable is no use: empty, negative, zero, with an unknown
    // unit, or too large. 99999999999G does not fit in 64 bits once multiplied out and must not
    // wrap round to some small limit.
    const uint64_t fallback = uint64_t{4} << 30;
    struct Case {
        const char* value;
        uint64_t bytes;
    } cases[] = {{"1440K", 1440u << 10}, {"700M", 700ull << 20}, {"2g", 2ull << 30}, {"123", 123},
                 {"", fallback},        {"-5", fallback},      {"5T", fallback},  {"0", fallback},
                 {"99999999999G", fallback}};
    for (const Case& c : cases) {
        // The value changes within one process, so unpack_limit() has to read the variable at each
        // call and not remember its first answer.
        setenv("DKMUNPACK_LIMIT", c.value, 1);
        EXPECT_EQ(host::unpack_limit(), c.bytes) << c.value;
    }
    unsetenv("DKMUNPACK_LIMIT");
}

TEST(PackedTree, AFileIsReadByItsDosNameThroughTheDrive) {
    ASSERT_TRUE(fatfix::have_tool("zip"));
    fatfix::TempDir dir("dkmtree");
    const std::string text = pattern(5000);
    fs::create_directories(fs::path(dir.path()) / "tree" / "Games");
    dir.put("tree/Games/read me first.txt", text);
    // zip runs inside the tree, so the paths in the archive begin with Games and not with tree.
    ASSERT_EQ(fatfix::run("cd '" + dir.path() + "/tree' && zip -qr ../tree.zip ."), 0);
    setenv("DKMDRIVE_A", dir.file("tree.zip").c_str(), 1);
    host::reset_drives();
    host::FreeSpace space;
    ASSERT_EQ(host::drive('A')->probe(space), host::DriveState::ready);
    // The long name has blanks and is too long for 8.3: they become underscores, the name is cut
    // to six characters, and ~1 is added, giving READ_M~1.TXT.
    std::unique_ptr<host::InFile> in = host::open_in("A:\\GAMES\\READ_M~1.TXT");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->size(), text.size());
    std::string back(text.size(), '\0');
    ASSERT_EQ(in->read(back.data(), back.size()), static_cast<long>(text.size()));
    EXPECT_EQ(back, text);
    EXPECT_EQ(host::open_in("A:\\GAMES\\NONE.TXT"), nullptr);
    unsetenv("DKMDRIVE_A");
    host::reset_drives();
}

TEST(PackedTree, ADiskResetUnpacksTheArchiveAgainOnlyWhenItsFileChanged) {
    ASSERT_TRUE(fatfix::have_tool("zip"));
    fatfix::TempDir dir("dkmreset");
    dir.put("one/FIRST.TXT", "1");
    dir.put("two/SECOND.TXT", "22");
    ASSERT_EQ(fatfix::run("cd '" + dir.path() + "/one' && zip -q ../disk.zip FIRST.TXT"), 0);
    setenv("DKMDRIVE_A", dir.file("disk.zip").c_str(), 1);
    host::reset_drives();
    host::Drive* a = host::drive('A');
    // Does what a disk reset and a listing do. The drive is fetched once and reset_drives() is not
    // called in between, so a changed archive has to be noticed by probe() itself.
    auto names = [&] {
        host::FreeSpace space;
        std::vector<host::DirEntry> entries;
        std::string out;
        if (a->probe(space) != host::DriveState::ready || !a->list("\\", entries)) return std::string("not ready");
        for (const host::DirEntry& e : entries) out += e.name + " ";
        return out;
    };
    EXPECT_EQ(names(), "FIRST.TXT ");
    EXPECT_EQ(names(), "FIRST.TXT ");
    // Another disk in the drive: the archive is replaced by another one.
    ASSERT_EQ(fatfix::run("cd '" + dir.path() + "/two' && zip -q ../new.zip SECOND.TXT && mv ../new.zip ../disk.zip"), 0);
    // The new archive was made under another name and moved over the old one. Zipping straight
    // onto disk.zip would have added to it, and FIRST.TXT would still be listed.
    EXPECT_EQ(names(), "SECOND.TXT ");
    fs::remove(dir.file("disk.zip"));
    // With its file gone the drive must not go on showing what it unpacked earlier.
    EXPECT_EQ(names(), "not ready");
    unsetenv("DKMDRIVE_A");
    host::reset_drives();
}

}  // namespace
