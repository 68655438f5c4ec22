// Cataloguing three FAT images from an image changer in a real terminal,
// saving, and reading the file back in a fresh run. The saved file is checked
// by a reader of the file layout written here, against what mtools printed
// for the same images (the listings beside the fixtures).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"

namespace {

const std::string fatdir = std::string(DKM_FIXTURES) + "/fat/";

// ---- what mtools says ------------------------------------------------------

struct Listed {
    std::string name, ext;
    uint32_t size = 0;
    uint16_t date = 0;
    int hour = 0, minute = 0;   // mdir shows no seconds
};

struct ListedDir {
    std::string path;            // "" for the root, else "\GAMES\CHESS"
    std::vector<Listed> files;
    std::vector<std::string> subdirs;
};

struct ListedDisk {
    std::map<std::string, ListedDir> dirs;
    uint32_t free = 0, total = 0;
    bool boot = false;
};

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Hidden or system entries ("::/PATH") from the attribute listing.
std::vector<std::string> hidden_entries(const std::string& image) {
    std::vector<std::string> hidden;
    std::istringstream in(slurp(fatdir + image + ".attrib.txt"));
    for (std::string line; std::getline(in, line);) {
        size_t path = line.find("::/");
        if (path == std::string::npos) continue;
        std::string flags = line.substr(0, path);
        if (flags.find('H') != std::string::npos || flags.find('S') != std::string::npos)
            hidden.push_back(line.substr(path + 2));
    }
    return hidden;
}

uint32_t minfo_value(const std::string& text, const std::string& key) {
    size_t at = text.find(key);
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(text.substr(at + key.size())));
}

ListedDisk read_listing(const std::string& image) {
    ListedDisk disk;
    std::vector<std::string> hidden = hidden_entries(image);
    auto is_hidden = [&](const std::string& unixpath) {
        for (const std::string& h : hidden)
            if (h == unixpath) return true;
        return false;
    };
    std::istringstream in(slurp(fatdir + image + ".mdir.txt"));
    std::string current, unixdir;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Directory for ::", 0) == 0) {
            unixdir = line.substr(16);
            current = unixdir == "/" ? "" : unixdir;
            for (char& c : current)
                if (c == '/') c = '\\';
            disk.dirs[current].path = current;
            continue;
        }
        size_t freeat = line.find(" bytes free");
        if (freeat != std::string::npos) {
            std::string digits;
            for (char c : line.substr(0, freeat))
                if (c >= '0' && c <= '9') digits += c;
            disk.free = static_cast<uint32_t>(std::stoul(digits));
            continue;
        }
        if (line.size() < 40 || line[4 + 6] == '-' || line[0] == ' ') continue;
        std::string name = trim(line.substr(0, 8)), ext = trim(line.substr(9, 3));
        if (name == "." || name == "..") continue;
        std::string unixpath = (unixdir == "/" ? "/" : unixdir + "/") + name + (ext.empty() ? "" : "." + ext);
        if (is_hidden(unixpath)) continue;
        std::string rest = line.substr(13);
        if (rest.find("<DIR>") != std::string::npos) {
            disk.dirs[current].subdirs.push_back(current + "\\" + name);
            continue;
        }
        Listed f;
        f.name = name;
        f.ext = ext;
        std::istringstream fields(rest);
        std::string size, date, time;
        fields >> size >> date >> time;
        f.size = static_cast<uint32_t>(std::stoul(size));
        int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2)), d = std::stoi(date.substr(8, 2));
        f.date = static_cast<uint16_t>((y - 1980) * 512 + m * 32 + d);
        f.hour = std::stoi(time.substr(0, time.find(':')));
        f.minute = std::stoi(time.substr(time.find(':') + 1));
        if (name == "COMMAND" && ext == "COM") disk.boot = true;
        disk.dirs[current].files.push_back(f);
    }
    // Data clusters * cluster bytes, from the boot sector figures.
    std::string info = slurp(fatdir + image + ".minfo.txt");
    uint32_t sector = minfo_value(info, "sector size: "), cluster = minfo_value(info, "cluster size: ");
    uint32_t sectors = minfo_value(info, "small size: "), reserved = minfo_value(info, "reserved (boot) sectors: ");
    uint32_t fats = minfo_value(info, "fats: "), perfat = minfo_value(info, "sectors per fat: ");
    uint32_t rootslots = minfo_value(info, "max available root directory slots: ");
    uint32_t data = sectors - reserved - fats * perfat - rootslots * 32 / sector;
    disk.total = data / cluster * cluster * sector;
    return disk;
}

// ---- what the database file says ------------------------------------------

struct Reader {
    std::string bytes;
    size_t at = 0;
    bool ok = true;
    uint32_t num(int width) {
        if (at + width > bytes.size()) return ok = false, 0;
        uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        at += width;
        return v;
    }
    std::string fixed(size_t n) {
        if (at + n > bytes.size()) return ok = false, "";
        std::string s = bytes.substr(at, n);
        at += n;
        return s;
    }
    std::string line() {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return ok = false, "";
        std::string s = bytes.substr(at, end - at);
        at = end + 1;
        return s;
    }
};

struct FileEntry {
    std::string name, ext;
    uint16_t date, time, disk, dir;
    uint32_t size;
};
struct DiskEntry {
    std::string name;
    uint32_t total, free;
    uint16_t files, subdirs;
    char boot;
};
struct Database {
    std::vector<DiskEntry> disks;
    std::vector<std::pair<uint16_t, std::string>> dirs;
    std::vector<FileEntry> files;
};

Database read_database(const std::string& path, bool& ok) {
    Reader r{slurp(path)};
    Database db;
    ok = r.line() == "DISKOMAT" && r.line() == "4.05";
    uint32_t nv = r.num(2), ns = r.num(2), nf = r.num(2);
    for (uint32_t i = 0; i < nv; ++i) {
        DiskEntry d;
        d.name = r.fixed(11);
        d.total = r.num(4);
        d.free = r.num(4);
        d.files = static_cast<uint16_t>(r.num(2));
        d.subdirs = static_cast<uint16_t>(r.num(2));
        r.num(2);
        d.boot = r.fixed(1)[0];
        db.disks.push_back(d);
    }
    for (uint32_t i = 0; i < ns; ++i) {
        auto disk = static_cast<uint16_t>(r.num(2));
        db.dirs.emplace_back(disk, r.line());
    }
    for (uint32_t i = 0; i < nf && r.ok; ++i) {
        FileEntry f;
        std::string name = r.fixed(9), ext = r.fixed(4);
        f.name = name.substr(0, name.find('\0'));
        f.ext = ext.substr(0, ext.find('\0'));
        f.date = static_cast<uint16_t>(r.num(2));
        f.time = static_cast<uint16_t>(r.num(2));
        f.size = r.num(4);
        f.disk = static_cast<uint16_t>(r.num(2));
        f.dir = static_cast<uint16_t>(r.num(2));
        for (int marker = 0; marker < 2; ++marker)
            if (r.fixed(1) != " ") r.line();
        db.files.push_back(f);
    }
    ok = ok && r.ok && r.at == r.bytes.size();
    return db;
}

// ---- the run ---------------------------------------------------------------

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        run_capture("mkdir -p '" + dir.path() + "/imgs'");
        const char* images[] = {"fat12", "unlabelled160", "nobpb360"};
        for (int i = 0; i < 3; ++i)
            run_capture("cp '" + fatdir + images[i] + ".img' '" + dir.path() + "/imgs/" + char('a' + i) + ".img'");
        write_default_config(dir.path());
    }

    std::unique_ptr<TmuxSession> start() {
        auto s = std::make_unique<TmuxSession>("DKMDRIVE_A='" + dir.path() + "/imgs/*.img' '" + diskomat_path() + "'",
                                               dir.path());
        EXPECT_TRUE(s->wait_for("Name of input file", 15)) << s->screen();
        s->send("Enter");
        return s;
    }

    static void expect_prompt(TmuxSession& s) {
        ASSERT_TRUE(s.wait_for("Enter option A,B,C,D,E,F,G,I,L,N,O,P,Q,R,S,U,V,W,X,Z:")) << s.screen();
    }

    std::string db() const { return dir.path() + "/DISKOMAT.DIR"; }
    TempDir dir;
};

TEST_F(Catalogue, ThreeImagesFromAChangerAreSavedAsMtoolsSeesThem) {
    auto s = start();
    ASSERT_TRUE(s->wait_for("not found - hit any key")) << s->screen();
    s->send("Enter");
    expect_prompt(*s);
    s->type("A");
    ASSERT_TRUE(s->wait_for("Hit SPACE bar to read next disk from drive A")) << s->screen();
    s->send("Space");
    ASSERT_TRUE(s->wait_for("Volume name: FAT12 DISK")) << s->screen();
    int unlabelled = 0;
    for (const char* name : {"spare", "oldie"}) {
        ++unlabelled;
        s->send("Space");
        ASSERT_TRUE(s->wait_for_count("Enter option L,E,D,ENTER:", unlabelled)) << s->screen();
        s->type("E");
        ASSERT_TRUE(s->wait_for_count("Enter name for this disk:", unlabelled)) << s->screen();
        s->type(name);
        s->send("Enter");
        ASSERT_TRUE(s->wait_for_count("Name used but not written to disk", unlabelled)) << s->screen();
    }
    s->send("Space");
    ASSERT_TRUE(s->wait_for("Error reading drive A:, is disk properly inserted?")) << s->screen();
    s->type("N");
    s->type("D");
    ASSERT_TRUE(s->wait_for("3  disks")) << s->screen();
    s->type("W");
    ASSERT_TRUE(s->wait_for("Name of output file")) << s->screen();
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Ready")) << s->screen();
    s->type("Q");
    ASSERT_TRUE(s->wait_for("Return to DOS")) << s->screen();
    s->type("Y");
    ASSERT_TRUE(s->wait_exit()) << s->screen();

    bool ok = false;
    Database saved = read_database(db(), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(saved.disks.size(), 3u);
    const char* images[] = {"fat12", "unlabelled160", "nobpb360"};
    const char* names[] = {"FAT12 DISK ", "SPARE      ", "OLDIE      "};
    ASSERT_EQ(saved.dirs.at(0), (std::pair<uint16_t, std::string>{0, "Root"}));

    size_t entry = 0, subdir = 1;
    for (uint16_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(images[d]);
        ListedDisk listed = read_listing(images[d]);
        const DiskEntry& disk = saved.disks[d];
        EXPECT_EQ(disk.name, names[d]);
        EXPECT_EQ(disk.free, listed.free);
        EXPECT_EQ(disk.total, listed.total);
        EXPECT_EQ(disk.boot, listed.boot ? 'Y' : 'N');
        size_t files = 0, dirs = 0;
        // Depth first, each directory's files before its subdirectories.
        std::vector<std::string> pending{""};
        while (!pending.empty()) {
            std::string path = pending.back();
            pending.pop_back();
            const ListedDir& ld = listed.dirs.at(path);
            uint16_t dirindex = 0;
            if (!path.empty()) {
                ASSERT_LT(subdir, saved.dirs.size());
                EXPECT_EQ(saved.dirs[subdir].first, d);
                EXPECT_EQ(saved.dirs[subdir].second, path);
                dirindex = static_cast<uint16_t>(subdir++);
                ++dirs;
            }
            ASSERT_LT(entry, saved.files.size());
            const FileEntry& marker = saved.files[entry++];
            EXPECT_EQ(marker.name + "." + marker.ext, ".ID") << path;
            EXPECT_EQ(marker.dir, dirindex);
            EXPECT_EQ(marker.disk, d);
            for (const Listed& f : ld.files) {
                ASSERT_LT(entry, saved.files.size());
                const FileEntry& got = saved.files[entry++];
                EXPECT_EQ(got.name, f.name);
                EXPECT_EQ(got.ext, f.ext);
                EXPECT_EQ(got.size, f.size) << f.name;
                EXPECT_EQ(got.date, f.date) << f.name;
                EXPECT_EQ(got.time >> 11, f.hour) << f.name;
                EXPECT_EQ((got.time >> 5) & 63, f.minute) << f.name;
                EXPECT_EQ(got.disk, d);
                EXPECT_EQ(got.dir, dirindex);
                ++files;
            }
            for (auto it = ld.subdirs.rbegin(); it != ld.subdirs.rend(); ++it) pending.push_back(*it);
        }
        EXPECT_EQ(disk.files, files);
        EXPECT_EQ(disk.subdirs, dirs);
    }
    EXPECT_EQ(entry, saved.files.size());
    EXPECT_EQ(subdir, saved.dirs.size());

    // A fresh run loads the file at start, shows the same counts, and saves
    // the very same bytes again.
    std::string first = slurp(db());
    auto again = start();
    expect_prompt(*again);
    again->type("D");
    ASSERT_TRUE(again->wait_for("bytes of (contiguous) memory remaining.")) << again->screen();
    std::string stats = again->screen();
    EXPECT_NE(stats.find(std::to_string(saved.files.size()) + "  files"), std::string::npos) << stats;
    EXPECT_NE(stats.find(std::to_string(saved.dirs.size()) + "  subdirectories"), std::string::npos) << stats;
    EXPECT_NE(stats.find("3  disks"), std::string::npos) << stats;
    again->type("W");
    ASSERT_TRUE(again->wait_for("Name of output file")) << again->screen();
    again->send("Enter");
    ASSERT_TRUE(again->wait_for("Ready")) << again->screen();
    EXPECT_EQ(slurp(db()), first);
}

}  // namespace
