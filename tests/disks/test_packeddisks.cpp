// Disks kept in archives and compressed files, made here with the system's
// own tools (a RAR, which none of them writes, by a script of the
// fixtures): a changer over a folder of them catalogues each as the disk it
// holds (the same entries as the bare image, or as the folder of the tree),
// an archive of several images is one disk per image, and what cannot be
// unpacked (cut off, damaged, lying about its sizes, compressed over and
// over, a bomb past the limit) leaves the drive not ready with the reason,
// a label is never written into one, and no unpacked byte is left in
// TMPDIR.
#include "tests/disks/diskfixture.h"

#include <algorithm>

#include "disks/disks.h"
#include "library/library.h"
#include "tests/host/test_fat_support.h"
#include "core/runstart.h"

namespace disktest {
namespace {

const fs::path FIXTURES = fs::path(DKM_FIXTURES);

// Runs a shell command in `dir`; fails the test when it does not succeed.
void make(const fs::path& dir, const std::string& command) {
    ASSERT_EQ(fatfix::run("cd '" + dir.string() + "' && " + command), 0) << command;
}

class PackedDisks : public DiskTest {
protected:
    void SetUp() override {
        DiskTest::SetUp();
        for (const char* tool : {"zip", "gzip", "xz", "7z", "tar"})
            ASSERT_TRUE(fatfix::have_tool(tool)) << tool << " is missing: ./setup.sh --tests installs it";
        started.year = 2024, started.month = 1, started.day = 2;
        cfg.libextract[libfind("ZIP")] = 1;
        temp = std::make_unique<scratch::Dir>("dkmunpack");
        setenv("TMPDIR", temp->path().c_str(), 1);
        packed = root / "packed";
        fs::create_directories(packed);
    }
    void TearDown() override {
        // Whatever was unpacked went with its disk.
        EXPECT_TRUE(fs::is_empty(temp->path()));
        unsetenv("TMPDIR");
        unsetenv("DKMUNPACK_LIMIT");
        DiskTest::TearDown();
    }
    // A tree of files with DOS names and one long name, a ZIP among them,
    // in folder `name` beside the packed ones.
    fs::path tree(const std::string& name) {
        fs::path t = root / name;
        makefile(t / "README.TXT", 17, 1990, 1, 2, 3, 4, 6);
        makefile(t / "long file name.text", 40, 1995, 6, 7, 8, 9, 10);
        makefile(t / "GAMES" / "CHESS.EXE", 1000, 1991, 2, 3, 4, 5, 6);
        makefile(t / "GAMES" / "DEEP" / "NOTES.DOC", 5, 1992, 3, 4, 5, 6, 8);
        makefile(root / "ONE.TXT", 300, 1993, 4, 5, 6, 7, 8);
        // Stamped on an even second: a ZIP keeps a time to two seconds.
        make(root, "zip -qX '" + (t / "TOOLS.ZIP").string() + "' ONE.TXT && touch -d '1994-05-06 07:08:10' '" +
                       (t / "TOOLS.ZIP").string() + "'");
        return t;
    }
    // Adds the disk in drive A (labelled, or named `name` at E) to a fresh
    // catalogue and ends the command; the entries it got.
    std::vector<Entry> add(const char* name = nullptr) {
        tables(3000, 600, 300);
        if (name) {
            testcon::keys({' ', 'E'});
            testcon::type(name);
            testcon::keys({KEY_ENTER, 'q'});
        } else {
            testcon::keys({' ', 'q'});
        }
        diskadd(AddMode::disks);
        EXPECT_EQ(cat.nv, 1) << output();
        output();
        return entries();
    }
    std::unique_ptr<scratch::Dir> temp;   // TMPDIR
    fs::path packed;                      // the changer's folder
};

TEST_F(PackedDisks, AChangerCataloguesEachPackedKindAsTheDiskItHolds) {
    const fs::path image = FIXTURES / "imd" / "disk360.img";
    fs::copy_file(image, packed / "a-bare.img");
    fs::copy_file(image, root / "DISK.IMG");
    make(root, "zip -qX packed/b-zipped.zip DISK.IMG && zip -qX packed/c-winimage.imz DISK.IMG");
    make(root, "gzip -c DISK.IMG > packed/d-gzipped.img.gz && xz -c DISK.IMG > packed/e-xz.img.xz");
    make(root, "7z a -bd -bso0 packed/f-7z.7z DISK.IMG && compress -c DISK.IMG > packed/f2-compressed.img.Z");
    // No tool at hand writes RAR: a script of the fixtures stores it.
    const std::string rar = "python3 '" + (FIXTURES / "archives" / "make-rar.py").string() + "' ";
    make(root, rar + "packed/f3-rar.rar DISK.IMG && " + rar + "--rar5 packed/f4-rar5.rar DISK.IMG");
    fs::copy_file(FIXTURES / "imd" / "disk360.imd", root / "DISK.IMD");
    make(root, "zip -qX packed/g-imagedisk.zip DISK.IMD");
    const fs::path folder = tree("h-folder");
    make(folder, "zip -qrX ../packed/i-tree.zip . && tar cf ../packed/j-tree.tar . && tar czf ../packed/k-tree.tgz .");
    fs::rename(folder, packed / "h-folder");

    mapdrive('A', (packed / "*").string());
    const std::vector<Entry> bare = add();
    // The bare image is what mtools lists in it.
    EXPECT_EQ(catalogued_files(), fatfix::files_of(fatfix::read_mdir("../imd/disk360")));
    for (const char* kind :
         {"zipped", "WinImage", "gzipped", "xz", "7z", "compress", "RAR", "RAR 5", "ImageDisk in a ZIP"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(add(), bare);
        EXPECT_STREQ(cat.disks[0].name, "IMAGEDISK  ");
    }

    const std::vector<Entry> plain = add("TREE");
    // The folder is what find lists in it, the long name shortened as DOS
    // shortens it.
    std::vector<std::string> found;
    FILE* p = popen(("cd '" + (packed / "h-folder").string() + "' && find . -type f -printf '%h %f %s\\n'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    for (char line[512]; std::fgets(line, sizeof line, p);) {
        std::string l(line, std::strlen(line) - 1);
        l = l.substr(1);   // "." is the root
        if (l[0] == ' ') l = "\\" + l;
        std::replace(l.begin(), l.end(), '/', '\\');
        if (l.find("long file name.text") != std::string::npos) l.replace(l.find("long"), 19, "LONG_F~1.TEX");
        found.push_back(l);
    }
    pclose(p);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(catalogued_files(), found);
    // The ZIP in the tree is read for its members.
    auto zip = std::find_if(plain.begin(), plain.end(), [](const Entry& e) { return e.name == "TOOLS"; });
    ASSERT_NE(zip, plain.end());
    ASSERT_NE(zip + 1, plain.end());
    EXPECT_EQ((zip + 1)->name, "ONE");
    for (const char* kind : {"zipped tree", "tar", "gzipped tar"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(add("TREE"), plain);
    }
}

// A ZIP made on DOS stores its names in code page 437 and does not set the
// flag that says UTF-8; Info-ZIP on Linux stores UTF-8 without the flag;
// Python sets it. All three keep their accents.
TEST_F(PackedDisks, ZipNamesKeepTheirAccentsWhicheverCharsetTheyAreIn) {
    std::ofstream(root / "names.py") << R"(import zipfile
with zipfile.ZipFile("packed/names.zip", "w") as z:
    z.writestr("CAFX.TXT", "coffee")           # plain ASCII: no UTF-8 flag
    z.writestr("TEXX.TXT", "tea")
    z.writestr("ni\u00f1o.txt", "child")      # Python sets the flag for this one
data = open("packed/names.zip", "rb").read()
# As DOS made it, the X is code page 437's small e acute; as Info-ZIP made
# it, the XX are the UTF-8 of that letter.
data = data.replace(b"CAFX.TXT", b"CAF\x82.TXT").replace(b"TEXX.TXT", b"T\xc3\xa9X.TXT")
open("packed/names.zip", "wb").write(data)
)";
    make(root, "python3 names.py");
    mapdrive('A', (packed / "names.zip").string());
    std::vector<std::string> names;
    for (const Entry& e : add("NAMES"))
        if (!e.name.empty()) names.push_back(e.name + "." + e.ext);
    std::sort(names.begin(), names.end());
    // Upper-cased as DOS does it: \x82 (e acute) becomes \x90, \xA4 (n tilde)
    // becomes \xA5.
    EXPECT_EQ(names, (std::vector<std::string>{"CAF\x90.TXT", "NI\xA5O.TXT", "T\x90X.TXT"}));
}

TEST_F(PackedDisks, AnArchiveOfSeveralImagesIsOneDiskPerImage) {
    fs::copy_file(FIXTURES / "imd" / "disk360.img", root / "B.IMG");
    fs::copy_file(FIXTURES / "fat" / "fat12.img", root / "A.IMG");
    make(root, "zip -qX packed/set.zip B.IMG A.IMG");
    mapdrive('A', (packed / "*.zip").string());
    add();
    EXPECT_STREQ(cat.disks[0].name, "FAT12 DISK ");
    add();
    EXPECT_STREQ(cat.disks[0].name, "IMAGEDISK  ");
    // Then the changer is empty.
    tables(3000, 600, 300);
    testcon::keys({' ', 'N'});
    diskadd(AddMode::disks);
    EXPECT_EQ(cat.nv, 0);
    output();
    // As a drive of its own the archive is its first image, and a name
    // after it picks another.
    mapdrive('A', (packed / "set.zip").string());
    add();
    EXPECT_STREQ(cat.disks[0].name, "FAT12 DISK ");
    mapdrive('A', (packed / "set.zip:b.img").string());
    add();
    EXPECT_STREQ(cat.disks[0].name, "IMAGEDISK  ");
}

TEST_F(PackedDisks, WhatCannotBeUnpackedLeavesTheDriveNotReadyAndSaysWhy) {
    fs::copy_file(FIXTURES / "fat" / "fat12.img", root / "DISK.IMG");
    make(root, "zip -qX whole.zip DISK.IMG && xz -c DISK.IMG > whole.img.xz");
    make(root, "head -c $(($(stat -c %s whole.zip) / 2)) whole.zip > cut.zip");
    make(root, "head -c $(($(stat -c %s whole.img.xz) / 2)) whole.img.xz > cut.img.xz");
    // A ZIP whose member's bytes are spoiled after its header.
    std::string spoiled = scratch::slurp((root / "whole.zip").string());
    for (size_t i = 100; i < 300 && i < spoiled.size(); ++i) spoiled[i] = static_cast<char>(i);
    folder->put("spoiled.zip", spoiled);
    // Twenty megabytes of nothing in a few kilobytes, past a one-megabyte limit.
    make(root, "head -c 20000000 /dev/zero > zero.img && zip -qX bomb.zip zero.img && gzip -c zero.img > bomb.img.gz");
    make(root, "echo hello > hello.txt && gzip -c hello.txt > hello.txt.gz");
    // A stored ZIP whose headers say its image is a gigabyte.
    make(root, "zip -q0X stored.zip DISK.IMG");
    std::string lying = scratch::slurp((root / "stored.zip").string());
    auto claim = [&lying](size_t at) { lying.replace(at, 4, std::string("\x00\xca\x9a\x3b", 4)); };
    const size_t central = lying.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    for (size_t at : {size_t{18}, size_t{22}, central + 20, central + 24}) claim(at);
    folder->put("lying.zip", lying);
    // Gzipped thirty times over.
    make(root, "cp DISK.IMG deep.img && for i in $(seq 30); do gzip -c deep.img > next && mv next deep.img; done");
    setenv("DKMUNPACK_LIMIT", "1M", 1);
    struct Case {
        const char* file;
        const char* why;
    } cases[] = {
        {"cut.zip", "a damaged archive"},
        {"cut.img.xz", "a damaged"},
        {"spoiled.zip", "a damaged archive"},
        {"bomb.zip", "unpacks to more than 1 MiB (the limit DKMUNPACK_LIMIT sets)"},
        {"bomb.img.gz", "unpacks to more than 1 MiB (the limit DKMUNPACK_LIMIT sets)"},
        {"hello.txt.gz", "not a FAT, ISO 9660, ImageDisk or partitioned disk image"},
        {"lying.zip", "a damaged archive"},
        {"deep.img", "a damaged archive or compressed file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        mapdrive('A', (root / c.file).string());
        tables(3000, 600, 300);
        testcon::keys({' ', 'N'});
        diskadd(AddMode::disks);
        EXPECT_EQ(cat.nv, 0);
        std::string shown = output();
        EXPECT_NE(shown.find("A: is " + (root / c.file).string() + ": " + c.why), std::string::npos) << shown;
    }
}

TEST_F(PackedDisks, NoLabelIsWrittenIntoAnArchive) {
    fs::copy_file(FIXTURES / "fat" / "unlabelled160.img", root / "DISK.IMG");
    make(root, "zip -qX packed/disk.zip DISK.IMG");
    const std::string before = scratch::slurp((packed / "disk.zip").string());
    mapdrive('A', (packed / "disk.zip").string());
    testcon::keys({' ', 'L'});
    testcon::type("NEWNAME");
    testcon::keys({KEY_ENTER, KEY_ENTER, 'q'});
    diskadd(AddMode::disks);
    EXPECT_NE(output().find("Unable to write volume name"), std::string::npos);
    EXPECT_EQ(scratch::slurp((packed / "disk.zip").string()), before);
}

}  // namespace
}  // namespace disktest
