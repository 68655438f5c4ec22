/*
 * Turns a database file into a Database and back, with one field order spelled out twice: header,
 * three counts, disks, directories, files. Reading loads the whole file into a Reader, whose
 * cursor moves through the bytes as each field is taken. Nothing in the layout labels a field, so
 * a change to order or width on one side must be matched on the other.
 */
#include "tests/e2e/dbreader.h"

#include <fstream>

#include "tests/e2e/programs.h"

namespace {

// A read that would run past the end clears ok and leaves the cursor where it was. Nothing sets ok
// again, so callers can read on and test it once at the end.
struct Reader {
    std::string bytes;
    size_t at = 0;
    bool ok = true;
    uint32_t num(int width) {
        if (at + width > bytes.size()) return ok = false, 0;
        uint32_t v = 0;
        // The low byte comes first in the file, so the loop starts at the last one: bytes 34 12
        // (hex) give 0x1234.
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

}  // namespace

Database read_database(const std::string& path, bool& ok) {
    Reader r{slurp(path)};
    Database db;
    // A wrong header doesn't stop the parse; the result is still filled in, but ok stays false.
    ok = r.line() == "DISKOMAT" && r.line() == "4.05";
    uint32_t nv = r.num(2), ns = r.num(2), nf = r.num(2);
    for (uint32_t i = 0; i < nv; ++i) {
        DiskEntry d;
        d.name = r.fixed(11);
        d.total = r.num(4);
        d.free = r.num(4);
        d.files = static_cast<uint16_t>(r.num(2));
        d.subdirs = static_cast<uint16_t>(r.num(2));
        d.indexed = static_cast<uint16_t>(r.num(2));
        // After a failed read this indexes an empty string, which yields a NUL character.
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
        // Without a NUL, find gives npos and all nine characters are kept.
        f.name = name.substr(0, name.find('\0'));
        f.ext = ext.substr(0, ext.find('\0'));
        f.date = static_cast<uint16_t>(r.num(2));
        f.time = static_cast<uint16_t>(r.num(2));
        f.size = r.num(4);
        f.disk = static_cast<uint16_t>(r.num(2));
        f.dir = static_cast<uint16_t>(r.num(2));
        // One byte tells whether text follows: a space means none, anything else means a line up
        // to the newline.
        if ((f.hascomment = r.fixed(1) != " ")) f.comment = r.line();
        if ((f.hascategory = r.fixed(1) != " ")) f.category = r.line();
        db.files.push_back(f);
    }
    // Comparing the cursor with the size also rejects bytes left over after the last record.
    ok = ok && r.ok && r.at == r.bytes.size();
    return db;
}

void write_database(const std::string& path, const Database& db) {
    std::string out = "DISKOMAT\n4.05\n";
    auto num = [&out](uint32_t v, int width) {
        for (int i = 0; i < width; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    auto text = [&out](bool present, const std::string& t) {
        out += present ? "C" + t + "\n" : " ";
    };
    // Only the low 16 bits of a count are stored, so each list must stay within 65535 entries.
    num(static_cast<uint32_t>(db.disks.size()), 2);
    num(static_cast<uint32_t>(db.dirs.size()), 2);
    num(static_cast<uint32_t>(db.files.size()), 2);
    for (const DiskEntry& d : db.disks) {
        // Padding is spaces here and read_database keeps it, so a shorter name comes back 11
        // characters long.
        out += (d.name + std::string(11, ' ')).substr(0, 11);
        num(d.total, 4);
        num(d.free, 4);
        num(d.files, 2);
        num(d.subdirs, 2);
        num(d.indexed, 2);
        out += d.boot;
    }
    for (const auto& [disk, dirpath] : db.dirs) {
        num(disk, 2);
        out += dirpath + "\n";
    }
    for (const FileEntry& f : db.files) {
        out += (f.name + std::string(9, '\0')).substr(0, 9);
        out += (f.ext + std::string(4, '\0')).substr(0, 4);
        num(f.date, 2);
        num(f.time, 2);
        num(f.size, 4);
        num(f.disk, 2);
        num(f.dir, 2);
        text(f.hascomment, f.comment);
        text(f.hascategory, f.category);
    }
    std::ofstream(path, std::ios::binary) << out;
}

std::ostream& operator<<(std::ostream& out, const FileEntry& f) {
    out << '{' << f.name << '.' << f.ext << " date " << f.date << " time " << f.time << " size " << f.size << " disk "
        << f.disk << " dir " << f.dir;
    if (f.hascomment) out << " comment \"" << f.comment << '"';
    if (f.hascategory) out << " category \"" << f.category << '"';
    return out << '}';
}

std::ostream& operator<<(std::ostream& out, const DiskEntry& d) {
    return out << '{' << d.name << " total " << d.total << " free " << d.free << " files " << d.files << " subdirs "
               << d.subdirs << " indexed " << d.indexed << " boot " << d.boot << '}';
}
