// CD-ROM images: the discs genisoimage made (tests/fixtures/cdrom) list as
// isoinfo lists them, the raw copies of them the same; and discs built here
// byte by byte carry the records genisoimage does not write and the damage
// an image can hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "host/drives.h"
#include "host/files.h"
#include "host/iso9660.h"
#include "host/rawcd.h"
#include "tests/host/test_fat_support.h"
#include "tests/host/test_iso_support.h"
#include "tests/support/isodisc.h"

namespace {

using isofix::cdrom;

// Packs a date the way a DOS directory entry holds it: years since 1980 from bit 9 up, the month
// in bits 5 to 8, the day in bits 0 to 4. 15 March 1995 gives 15 << 9 | 3 << 5 | 15 = 7791.
// Arguments are not checked, so a month or day out of range would spill into its neighbour.
uint16_t dos_date(int y, int m, int d) { return static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d); }
// Hours from bit 11, minutes from bit 5, and seconds halved into the low five bits, so an odd
// second is lost: 10:20:30 and 10:20:31 both give 10 << 11 | 20 << 5 | 15 = 21135.
uint16_t dos_time(int h, int m, int s) { return static_cast<uint16_t>(h << 11 | m << 5 | s / 2); }

// Drive mappings and the time zone are read from the environment, which the whole process shares.
// The fixture therefore starts from a known zone and undoes both afterwards, or one test's discs
// would turn up in the next.
class CdRom : public ::testing::Test {
protected:
    void SetUp() override { use_zone("UTC"); }
    void TearDown() override {
        // The variables go before reset_drives(), because the reset maps the drives from whatever
        // the environment holds at that moment.
        for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("DKMDRIVE_") + c).c_str());
        host::reset_drives();
        use_zone("UTC");
    }
    static void use_zone(const char* tz) {
        setenv("TZ", tz, 1);
        // The C library keeps the zone it last worked out; tzset() makes it read the changed TZ.
        tzset();
    }
    // Maps one drive and returns it. The reset applies to the other letters too, so a test that
    // needs two drives sets the other variable first and asks for that drive after this call.
    static host::Drive& map(char letter, const std::string& value) {
        setenv((std::string("DKMDRIVE_") + letter).c_str(), value.c_str(), 1);
        host::reset_drives();
        return *host::drive(letter);
    }
};

// Every directory of a drive by its path, in the order a scan meets them.
using Tree = std::map<std::string, std::vector<host::DirEntry>>;
// Lists a directory and then goes down into its subdirectories. It counts on list() leaving out
// "." and "..", which would send it round in circles. A failed assertion leaves just the current
// call, so callers still compare the size of the tree.
void walk(host::Drive& d, const std::string& dir, Tree& out) {
    // This reference stays in use while the recursion adds further directories to the map. A
    // std::map never moves its elements on insertion; a container that does would leave the loop
    // below reading freed memory.
    std::vector<host::DirEntry>& here = out[dir];
    ASSERT_TRUE(d.list(dir, here)) << dir;
    // The root's path already ends in a backslash, so a name is joined to it without another: "\"
    // and "DEEP" give "\DEEP", then "\DEEP" and "L2" give "\DEEP\L2".
    for (const host::DirEntry& e : here)
        if (e.attr & host::ATTR_DIRECTORY) walk(d, (dir == "\\" ? "\\" : dir + "\\") + e.name, out);
}

bool same(const host::DirEntry& a, const host::DirEntry& b) {
    return a.name == b.name && a.attr == b.attr && a.date == b.date && a.time == b.time && a.size == b.size;
}

TEST_F(CdRom, DiscListsAsIsoinfoListsIt) {
    host::Drive& a = map('A', cdrom("cd.iso"));
    host::FreeSpace s;
    ASSERT_EQ(a.probe(s), host::DriveState::ready);
    // 2048-byte sectors, nothing free, the volume's size in sectors.
    EXPECT_EQ(s.bytes_per_sector, 2048);
    EXPECT_EQ(s.sectors_per_cluster, 1);
    EXPECT_EQ(s.avail_clusters, 0);
    // Equality here also means the image file has no bytes beyond the volume size that the disc
    // states.
    EXPECT_EQ(uint64_t{s.total_clusters} * 2048, fatfix::slurp(cdrom("cd.iso")).size());
    std::string label;
    ASSERT_TRUE(a.label(label));
    EXPECT_EQ(label, "DISKOMAT CD");  // "DISKOMAT CD SAMPLE" cut to 11
    EXPECT_EQ(a.setlabel("NEW"), host::LabelResult::failed);

    Tree tree;
    walk(a, "\\", tree);
    isofix::IsoListing listing = isofix::read_isoinfo("cd");
    std::map<std::string, isofix::Clock> times = isofix::read_times("cd");
    // Checked before the comparison by directory, since tree[dir] below would quietly create an
    // empty entry for a directory the walk never reached.
    ASSERT_EQ(tree.size(), listing.dirs.size());
    size_t files = 0;
    for (const std::string& dir : listing.dirs) {
        SCOPED_TRACE(dir);
        const std::vector<isofix::IsoRow>& rows = listing.rows[dir];
        const std::vector<host::DirEntry>& got = tree[dir];
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(got.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const isofix::IsoRow& r = rows[i];
            std::string path = (dir == "\\" ? "\\" : dir + "\\") + r.name;
            // The time stamp file covers files alone, so directories are expected at 12:00:00. For
            // a file, at() throws if no stamp was recorded, which fails the test instead of
            // comparing with a made-up time.
            isofix::Clock c = r.dir ? isofix::Clock{12, 0, 0} : times.at(path);
            // The fields follow the order of DirEntry: name, attributes, date, time, size.
            // Everything on a CD is read only, and a directory shows size 0 although isoinfo gives
            // the length of its records.
            host::DirEntry want{r.name,
                                static_cast<uint8_t>(host::ATTR_READONLY | (r.dir ? host::ATTR_DIRECTORY : 0) |
                                                     (r.hidden ? host::ATTR_HIDDEN : 0)),
                                dos_date(r.year, r.month, r.day), dos_time(c.hour, c.minute, c.second),
                                r.dir ? 0 : r.size};
            EXPECT_TRUE(same(got[i], want)) << path << ": " << got[i].name << " " << int(got[i].attr) << " "
                                            << got[i].date << " " << got[i].time << " " << got[i].size;
            files += !r.dir;
        }
    }
    // Each file found above had a time stamp, so equal counts mean that no stamped file is missing
    // from the drive.
    EXPECT_EQ(files, times.size());
    EXPECT_TRUE(tree.count("\\DEEP\\L2\\L3\\L4\\L5\\L6\\L7\\L8"));

    // Files are read for the library readers and the viewer.
    auto readme = host::open_in("A:\\readme.txt");
    ASSERT_TRUE(readme);
    char text[64] = {};
    // The buffer is larger than the file, so the read comes back short with the 37 bytes there
    // are. The zeroed buffer supplies the terminator that the string comparison needs.
    ASSERT_EQ(readme->read(text, sizeof text), 37);
    EXPECT_STREQ(text, "A sample compact disc for diskomat.\r\n");
    auto zip = host::open_in("A:\\ARCHIVES\\TOOLS.ZIP");
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip->read(text, 2), 2);
    // Only two bytes were replaced; the rest of the buffer still holds the readme, hence the
    // explicit length.
    EXPECT_EQ(std::string(text, 2), "PK");
    EXPECT_FALSE(host::open_in("A:\\ARCHIVES"));  // a directory is no file
    EXPECT_FALSE(a.read_failed());
}

TEST_F(CdRom, RawSectorCopiesListAsTheDiscDoes) {
    for (const char* name : {"cd", "tz"}) {
        SCOPED_TRACE(name);
        Tree iso, raw;
        // Set ahead of map(), whose reset then picks up both variables.
        setenv("DKMDRIVE_B", cdrom(std::string(name) + ".bin").c_str(), 1);
        host::Drive& a = map('A', cdrom(std::string(name) + ".iso"));  // maps both afresh
        host::Drive& b = *host::drive('B');
        host::FreeSpace sa, sb;
        ASSERT_EQ(a.probe(sa), host::DriveState::ready);
        ASSERT_EQ(b.probe(sb), host::DriveState::ready);
        EXPECT_EQ(sa.total_clusters, sb.total_clusters);
        walk(a, "\\", iso);
        walk(b, "\\", raw);
        ASSERT_EQ(iso.size(), raw.size());
        for (const auto& [dir, entries] : iso) {
            ASSERT_EQ(raw[dir].size(), entries.size()) << dir;
            for (size_t i = 0; i < entries.size(); ++i) EXPECT_TRUE(same(raw[dir][i], entries[i])) << dir << i;
        }
        std::string la, lb;
        EXPECT_TRUE(a.label(la) && b.label(lb) && la == lb);
    }
    // Drive B still holds tz.bin from the last round of the loop, so "tz" has to stay the last
    // name in the list.
    auto noon = host::open_in("B:\\NOON.TXT");  // mode 2 form 1: data after the subheader
    ASSERT_TRUE(noon);
    char text[32] = {};
    EXPECT_EQ(noon->read(text, sizeof text), 18);
    EXPECT_STREQ(text, "stamped in India\r\n");
}

TEST_F(CdRom, RecordingTimesAreTakenToLocalTimeThroughTheirOffset) {
    // tz.iso was made at UTC+05:30: 17:30 there was noon in Greenwich.
    EXPECT_NE(isofix::read_text(cdrom("tz.isoinfo.txt")).find("NOON.TXT"), std::string::npos);
    struct Zone {
        const char* tz;
        int hour, minute;
    } zones[] = {{"UTC", 12, 0}, {"America/New_York", 8, 0}, {"Asia/Tokyo", 21, 0}, {"Asia/Kathmandu", 17, 45}};
    // The disc is mapped again after every change of zone, so the listing is made under the new
    // one. Noon in Greenwich on 4 July is 8:00 in New York (summer time, UTC-4), 21:00 in Tokyo
    // and 17:45 in Kathmandu, so the date stays the same throughout.
    for (const Zone& z : zones) {
        use_zone(z.tz);
        host::Drive& a = map('A', cdrom("tz.iso"));
        std::vector<host::DirEntry> root;
        ASSERT_TRUE(a.list("\\", root));
        ASSERT_EQ(root.size(), 1u);
        EXPECT_EQ(root[0].date, dos_date(2001, 7, 4)) << z.tz;
        EXPECT_EQ(root[0].time, dos_time(z.hour, z.minute, 0)) << z.tz;
    }
}

// ---- discs built here ------------------------------------------------------

using isodisc::Disc;
using isodisc::kSector;
using isodisc::Rec;
using isodisc::put32both;
using isodisc::record;

// Returns the names in record order. The marker tells a directory that cannot be listed from one
// that is merely empty.
std::vector<std::string> names(const host::Volume& v, const std::string& dir) {
    std::vector<host::DirEntry> e;
    std::vector<std::string> out;
    if (!v.list(dir, e)) out.push_back("(not there)");
    for (const host::DirEntry& x : e) out.push_back(x.name);
    return out;
}

TEST(CdRomRecords, NamesAsDosShowedThem) {
    Disc d;
    d.dir(20, 20, {Rec{"LONGNAME.TEXT;1", 30, 1}, Rec{"FILE.;1", 30, 1}, Rec{"lower.txt;1", 30, 1},
                   Rec{"A.B.C;1", 30, 1}, Rec{"NOVERSION", 30, 1}, Rec{"VERYLONGDIRNAME", 21, kSector, 2},
                   Rec{"A/B*?.T:T;1", 30, 1}});
    d.dir(21, 20, {});
    auto v = d.open();
    ASSERT_TRUE(v);
    EXPECT_EQ(names(*v, "\\"), (std::vector<std::string>{"LONGNAME.TEX", "FILE", "LOWER.TXT", "A.B", "NOVERSIO",
                                                          "VERYLONG", "A_B__.T_T"}));
    // The directory is found by its cut name in either case. An empty list, not the marker, shows
    // that it was opened.
    EXPECT_EQ(names(*v, "\\verylong"), std::vector<std::string>{});
    std::string label;
    ASSERT_TRUE(v->label(label));
    EXPECT_EQ(label, "BUILT HERE");
    EXPECT_FALSE(Disc(64, "").open()->label(label));  // all blanks: no label
}

TEST(CdRomRecords, ExtentsFlagsAndDates) {
    // This test does not use the fixture, so it sets the zone that the expected times below depend
    // on.
    setenv("TZ", "UTC", 1);
    tzset();
    Disc d;
    // The two extents leave sector 31 between them, so a reader that simply ran on from sector 30
    // would not find the 'b' bytes.
    d.fill(30, 'a', kSector);
    d.fill(32, 'b', 100);
    // Flag 0x80 says that another extent of the same file follows; the record without it closes
    // the file. The date strings are given their length because they contain zero bytes, where a
    // plain C string would end.
    d.dir(20, 20, {Rec{"SPLIT.DAT;1", 30, kSector, 0x80}, Rec{"SPLIT.DAT;1", 32, 100, 0},
                   Rec{"SPLIT.DAT;1", 33, 50, 0x04},           // associated: not a file of its own
                   Rec{"HIDDEN.TXT;1", 32, 10, 0x01},
                   Rec{"NODATE.TXT;1", 32, 10, 0, std::string(7, '\0')},
                   Rec{"BADDATE.TXT;1", 32, 10, 0, std::string("\x5F\x0D\x20\x19\x3C\x3C\x00", 7)},
                   Rec{"EAST.TXT;1", 32, 10, 0, std::string("\x5F\x03\x0F\x0A\x14\x1E\x08", 7)}});  // UTC+2
    auto v = d.open();
    ASSERT_TRUE(v);
    std::vector<host::DirEntry> e;
    ASSERT_TRUE(v->list("\\", e));
    // Seven records make five entries: the two extents of SPLIT.DAT are joined and the associated
    // record is dropped.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].name, "SPLIT.DAT");
    EXPECT_EQ(e[0].size, kSector + 100);  // both extents, one file
    EXPECT_EQ(e[0].attr, host::ATTR_READONLY);
    EXPECT_EQ(e[0].date, dos_date(1995, 3, 15));
    EXPECT_EQ(e[0].time, dos_time(10, 20, 30));
    EXPECT_EQ(e[1].name, "HIDDEN.TXT");
    EXPECT_EQ(e[1].attr, host::ATTR_READONLY | host::ATTR_HIDDEN);
    for (int i : {2, 3}) {  // no date, or one that is none: the earliest DOS date
        EXPECT_EQ(e[i].date, dos_date(1980, 1, 1)) << e[i].name;
        EXPECT_EQ(e[i].time, 0) << e[i].name;
    }
    // Recorded as 10:20:30 with an offset byte of 8. The offset counts quarter hours, so that is
    // two hours east, and UTC shows 8:20:30.
    EXPECT_EQ(e[4].time, dos_time(8, 20, 30));
    auto f = v->open_file("\\SPLIT.DAT");
    ASSERT_TRUE(f);
    std::string got(kSector + 200, '\0');
    // Asks for 100 bytes more than the file has; the read stops at the end of the second extent.
    ASSERT_EQ(f->read(got.data(), got.size()), static_cast<long>(kSector + 100));
    EXPECT_EQ(got.substr(0, kSector + 100), std::string(kSector, 'a') + std::string(100, 'b'));
    // Starts on the last byte of the first extent, so a two-byte read has to cross into the
    // second.
    ASSERT_TRUE(f->seek(kSector - 1));
    ASSERT_EQ(f->read(got.data(), 2), 2);
    EXPECT_EQ(got.substr(0, 2), "ab");
}

TEST(CdRomRecords, BrokenRecordsEndTheirSectorOnly) {
    Disc d;
    d.dir(20, 20, {Rec{"FIRST.TXT;1", 30, 1}}, 3);
    // Sector 20: after FIRST.TXT a zero length, then bytes that look like a
    // record; sector 21: a record longer than what is left of the sector,
    // then one whose name runs past its own length; sector 22: a good one.
    size_t at = 20 * kSector + 34 + 34 + 44;
    // The skipped bytes are the "." and ".." records, 34 each, and FIRST.TXT, 33 plus 11 for its
    // name. Ten zero bytes stay in front of the ghost, so the zero length is met first. The
    // replaced count equals the record's own length, which keeps every later sector in place.
    d.img.replace(at + 10, 44, record(Rec{"GHOST.TXT;1", 30, 1}));
    std::string longrec = record(Rec{"LATE.TXT;1", 30, 1});
    longrec[0] = static_cast<char>(200);
    d.img.replace(21 * kSector + kSector - 100, longrec.size(), longrec);
    std::string badname = record(Rec{"NAME.TXT;1", 30, 1});
    // Byte 32 of a record is the length of its name; 100 cannot fit in a record this short.
    badname[32] = 100;
    d.img.replace(21 * kSector, badname.size(), badname);
    d.img.replace(22 * kSector, 44, record(Rec{"LAST.TXT;1", 30, 1}));
    auto v = d.open();
    ASSERT_TRUE(v);
    // LAST.TXT shows that the scan goes on with the next sector after a broken one, while
    // GHOST.TXT stays unseen.
    EXPECT_EQ(names(*v, "\\"), (std::vector<std::string>{"FIRST.TXT", "LAST.TXT"}));
}

TEST(CdRomRecords, LoopsAndExtentsPastTheEnd) {
    Disc d(40);
    // SELF points back at the root's own sector, and the chain A, B, BACK returns to sector 21.
    // FAR.DAT and GONE start far beyond the 40 sectors of this disc.
    d.dir(20, 20, {Rec{"SELF", 20, kSector, 2}, Rec{"A", 21, kSector, 2}, Rec{"FAR.DAT;1", 100000, 5000},
                   Rec{"HUGE", 22, 0xFFFFFFFF, 2}, Rec{"GONE", 900000, kSector, 2}});
    d.dir(21, 20, {Rec{"B", 23, kSector, 2}});
    d.dir(23, 21, {Rec{"BACK", 21, kSector, 2}});
    d.dir(22, 20, {Rec{"X.TXT;1", 30, 1}});
    auto v = d.open();
    ASSERT_TRUE(v);
    EXPECT_EQ(names(*v, "\\SELF"), std::vector<std::string>{"(not there)"});  // the root itself
    EXPECT_EQ(names(*v, "\\A\\B"), std::vector<std::string>{"BACK"});
    // BACK is listed as an entry of B, but it leads to the sector of A, which is already on the
    // path, so it cannot be entered.
    EXPECT_EQ(names(*v, "\\A\\B\\BACK"), std::vector<std::string>{"(not there)"});
    EXPECT_EQ(names(*v, "\\GONE"), std::vector<std::string>{"(not there)"});
    // A directory that claims 4 GB is read up to the end of the disc, with
    // whatever records the sectors after it hold.
    EXPECT_EQ(names(*v, "\\HUGE"), (std::vector<std::string>{"X.TXT", "BACK"}));
    auto far = v->open_file("\\FAR.DAT");
    ASSERT_TRUE(far);
    EXPECT_EQ(far->size(), 5000u);
    char b[16];
    // Opening takes the size from the record alone; the missing sectors show up at the read, as an
    // error and not as a short count.
    EXPECT_EQ(far->read(b, sizeof b), -1);
}

TEST(CdRomRecords, DiscsThatAreNoneAreRefused) {
    // Each change spoils one thing in the descriptor at sector 16 or in the image's length. Within
    // the descriptor, byte 0 is the type, 80 the volume size, 128 the block size and 156 the
    // root's record, whose flags are at its byte 25. The block size is stored low byte first: B8
    // 0B is 0x0BB8, or 3000.
    std::vector<std::pair<std::string, std::function<void(std::string&)>>> cases = {
        {"no descriptor", [](std::string& i) { i[16 * kSector + 1] = 'X'; }},
        {"terminator first", [](std::string& i) { i[16 * kSector] = static_cast<char>(255); }},
        {"block size 3000", [](std::string& i) { i[16 * kSector + 128] = static_cast<char>(0xB8), i[16 * kSector + 129] = 0x0B; }},
        {"no volume size", [](std::string& i) { put32both(i, 16 * kSector + 80, 0); }},
        {"root not a directory", [](std::string& i) { i[16 * kSector + 156 + 25] = 0; }},
        {"root past the end", [](std::string& i) { put32both(i, 16 * kSector + 156 + 2, 5000); }},
        {"cut before the root", [](std::string& i) { i.resize(20 * kSector); }},
        {"cut inside the descriptors", [](std::string& i) { i.resize(16 * kSector + 100); }},
    };
    // The unspoiled disc has to open, or the refusals below would prove nothing.
    ASSERT_TRUE(Disc().open());
    for (auto& [what, spoil] : cases) {
        Disc d;
        spoil(d.img);
        EXPECT_FALSE(d.open()) << what;
    }
    // A set with no terminator within reach: supplementary descriptors
    // (type 2) all the way.
    Disc many(200);
    // Fills sectors 16 to 99, overwriting the descriptors that Disc wrote there, so neither a
    // primary one nor a terminator is left among them.
    for (int s = 16; s < 100; ++s) {
        many.img[s * kSector] = 2;
        many.img.replace(s * kSector + 1, 5, "CD001");
    }
    EXPECT_FALSE(many.open());
    EXPECT_FALSE(host::raw_cd_source(host::memory_source(Disc().img, false)));  // not raw
}

TEST_F(CdRom, ReadsPastTheDiscAreTheDrivesReadErrors) {
    Disc d(40);
    d.dir(20, 20, {Rec{"FAR.DAT;1", 100000, 5000}, Rec{"NEAR.DAT;1", 30, 10}});
    fatfix::TempDir t;
    // The image goes through a real file here, as a mapped drive names one; the temporary
    // directory has to outlive the reads.
    host::Drive& a = map('A', t.put("built.iso", d.img));
    host::FreeSpace s;
    ASSERT_EQ(a.probe(s), host::DriveState::ready);
    auto near = host::open_in("A:\\NEAR.DAT");
    char b[16];
    ASSERT_TRUE(near);
    EXPECT_EQ(near->read(b, sizeof b), 10);
    EXPECT_FALSE(a.read_failed());
    auto far = host::open_in("A:\\FAR.DAT");
    ASSERT_TRUE(far);
    // The failed read is reported twice: to the caller as -1, and on the drive, where the flag
    // stays up until the next probe().
    EXPECT_EQ(far->read(b, sizeof b), -1);
    EXPECT_TRUE(a.read_failed());
    ASSERT_EQ(a.probe(s), host::DriveState::ready);  // the next disk reset starts afresh
    EXPECT_FALSE(a.read_failed());
}

}  // namespace
