// Adding disks of the other kinds of image: an ImageDisk image catalogues
// as the raw image it was converted from, a sector it could not read asks
// the read-error question and leaves the catalogue as it was, and each
// partition of a hard-disk image catalogues as the drive its letter names.
#include "tests/disks/diskfixture.h"

#include "disks/disks.h"
#include "library/library.h"
#include "tests/host/test_fat_support.h"
#include "core/runstart.h"

namespace disktest {
namespace {

const fs::path FIXTURES = fs::path(DKM_FIXTURES);

class MoreDisks : public DiskTest {
protected:
    void SetUp() override {
        DiskTest::SetUp();
        started.year = 2024, started.month = 1, started.day = 2;
        cfg.libextract[libfind("ZIP")] = 1;
    }
    // Adds the labelled disk mapped to A, then ends the command.
    void add(const std::string& source) {
        mapdrive('A', source);
        testcon::keys({' ', 'q'});
        diskadd(AddMode::disks);
    }
};

TEST_F(MoreDisks, ImageDiskCataloguesAsItsRawImage) {
    add((FIXTURES / "imd" / "disk360.img").string());
    ASSERT_EQ(cat.nv, 1);
    std::vector<Entry> raw = entries();
    diskrec rawdisk = cat.disks[0];
    output();
    tables(3000, 600, 300);
    add((FIXTURES / "imd" / "disk360.imd").string());
    ASSERT_EQ(cat.nv, 1);
    EXPECT_EQ(entries(), raw);
    EXPECT_STREQ(cat.disks[0].name, rawdisk.name);
    EXPECT_EQ(cat.disks[0].free, rawdisk.free);
    EXPECT_EQ(cat.disks[0].total, rawdisk.total);
    EXPECT_EQ(cat.disks[0].files, rawdisk.files);
    // The ZIP's members are there, right behind it.
    auto zip = std::find_if(raw.begin(), raw.end(), [](const Entry& e) { return e.name == "TOOLS"; });
    ASSERT_NE(zip, raw.end());
    ASSERT_NE(zip + 1, raw.end());
    EXPECT_EQ((zip + 1)->name, "ONE");
    EXPECT_NE(output().find("Volume name: IMAGEDISK"), std::string::npos);
}

TEST_F(MoreDisks, AnUnreadableSectorAsksToRetryAndNLeavesTheCatalogue) {
    add((FIXTURES / "imd" / "disk360.img").string());
    ASSERT_EQ(cat.nv, 1);
    cat.files[1].comment = strsave("kept");
    std::vector<Entry> before = entries();
    cat.unsaved = false;
    output();

    // The same disk again, from the copy with a sector of TOOLS.ZIP
    // unreadable: replace it, retry once (the disk is read again from the
    // start, the replace question too), then cancel.
    mapdrive('A', (FIXTURES / "imd" / "disk360bad.imd").string());
    testcon::keys({' ', KEY_ENTER, 'Y', KEY_ENTER, 'N'});
    diskadd(AddMode::disks);
    std::string out = output();
    const std::string question = "Error reading drive A:, is disk properly inserted?";
    size_t first = out.find(question);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(question, first + 1), std::string::npos) << out;  // asked again after Y
    EXPECT_NE(out.find("Hit Y to retry, N to cancel operation: "), std::string::npos);
    EXPECT_EQ(out.find("replaced"), std::string::npos) << out;
    EXPECT_EQ(cat.nv, 1);
    EXPECT_EQ(entries(), before);
    EXPECT_STREQ(cat.files[1].comment, "kept");
    EXPECT_EQ(dirpaths(), (std::vector<std::string>{"Root", "\\DOCS"}));
    EXPECT_FALSE(cat.unsaved);
    EXPECT_EQ(testcon::pending(), 0u);

    // A new disk that cannot be read whole is not added at all.
    tables(3000, 600, 300);
    testcon::keys({' ', 'N'});
    diskadd(AddMode::disks);
    EXPECT_EQ(cat.nv, 0);
    EXPECT_EQ(cat.nf, 0);
    EXPECT_EQ(cat.ns, 1);  // the shared Root entry only
    output();
}

TEST_F(MoreDisks, EachPartitionCataloguesAsTheDriveItsLetterNames) {
    const std::string disk = (FIXTURES / "hdd" / "hd.img").string();
    for (std::string letter : {"C", "D", "E", "F"}) {
        SCOPED_TRACE(letter);
        tables(3000, 600, 300);
        add(disk + ":" + letter);
        ASSERT_EQ(cat.nv, 1);
        fatfix::Listing listing = fatfix::read_mdir("../hdd/hd." + letter);
        EXPECT_EQ(std::string(cat.disks[0].name), (listing.label + "           ").substr(0, 11));
        EXPECT_EQ(cat.disks[0].free, listing.bytes_free);
        EXPECT_EQ(catalogued_files(), fatfix::files_of(listing));
        output();
    }
    // The plain path is the first partition.
    tables(3000, 600, 300);
    add(disk);
    EXPECT_STREQ(cat.disks[0].name, "DRIVE C    ");
    output();
}

}  // namespace
}  // namespace disktest
