// Duplicates and exports in the largest catalogue the limits allow (16,379
// entries on 300 disks, most file names on two disks or more): U with
// matching dates and times, and P of every entry, each to an export file,
// as a user runs them (the whole program fed its keys on standard input:
// start, load, the command, quit), next to `sort | uniq -d` over a text dump
// of the same files and a plain write of as many lines, whole process
// against whole process, alternating.
#include <cstdio>
#include <string>

#include "bench/shelf.h"

namespace {

using shelf::write;
const char* const EXTS[] = {"C", "H", "TXT", "EXE", "DOC", "BAK", "OBJ"};

// 12,000 names spread over the disks: a file's date, time and size go with
// its name, so copies of a name are duplicates with matching dates too.
shelf::File file(uint16_t d, int i) {
    int k = static_cast<int>((d * 7919u + static_cast<unsigned>(i) * 104729u) % 12000u);
    char name[16];
    std::snprintf(name, sizeof name, "F%05d", k);
    return {name, EXTS[k % 7], static_cast<uint32_t>(100 + k * 37),
            static_cast<uint16_t>((10 + k % 20) << 9 | (1 + k % 12) << 5 | (1 + k % 28)),
            static_cast<uint16_t>(k % 24 << 11 | k % 60 << 5)};
}

long lines(const shelf::fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    long n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
}

}  // namespace

int main() {
    std::string dump = shelf::build(file);
    shelf::fs::path dir = shelf::folder("dkm_bench_reports", dump);
    const std::string d = "'" + dir.string() + "/";
    // The answers: all files; (U) matching dates and times; export with a
    // comma, no quotes, to a file that exists, overwritten.
    auto session = [&](const char* name, const std::string& command) { write(dir / name, command + "\x11"); };
    write(dir / "U.CSV", "");
    write(dir / "P.CSV", "");
    session("u.keys", "U\r\rE,nU.CSV\ry");
    session("p.keys", "P\r\rE,nP.CSV\ry");

    const std::string program = shelf::program(dir);
    shelf::Compared u = shelf::compare(program + "u.keys",
                                       "cut -d'|' -f1,2,6,7 " + d + "dump.txt' | sort | uniq -d > " + d + "uniq.txt'");
    shelf::Compared p = shelf::compare(program + "p.keys", "cat " + d + "dump.txt' > " + d + "plain.txt'");
    std::system(("cut -d'|' -f1,2,6,7 " + d + "dump.txt' | sort | uniq -D > " + d + "uniqD.txt'").c_str());

    std::printf("catalogue: %u entries on %u disks, %ld files in the dump\n", cat.nf, cat.nv, lines(dir / "dump.txt"));
    std::printf("U listed %ld duplicates (uniq -D finds %ld, in %ld groups)\n", lines(dir / "U.CSV"),
                lines(dir / "uniqD.txt"), lines(dir / "uniq.txt"));
    std::printf("P exported %ld records\n", lines(dir / "P.CSV"));
    std::printf("%-48s %11s %11s  %-22s %7s\n", "work (median of alternating runs)", "diskomat", "reference", "", "ratio");
    shelf::row("U, matching dates, to an export file", u, "cut|sort|uniq -d");
    shelf::row("P of every entry to an export file", p, "cat of the dump");
    if (std::getenv("DKM_BENCH_KEEP") == nullptr) shelf::fs::remove_all(dir);
    return 0;
}
