// Helpers for the drive tests: the committed FAT images (expanding the
// sparse ones), a scratch directory, and the listings mtools made of each
// image, read back as the expected answer.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace fatfix {

inline std::string fixture_dir() { return std::string(DKM_FIXTURES) + "/fat/"; }

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes of fixture image NAME (NAME.img, or NAME.img.sparse expanded).
inline std::string image_bytes(const std::string& name) {
    std::string raw = slurp(fixture_dir() + name + ".img");
    if (!raw.empty()) return raw;
    std::string sp = slurp(fixture_dir() + name + ".img.sparse");
    size_t nl = sp.find('\n');
    EXPECT_NE(nl, std::string::npos) << name;
    if (nl == std::string::npos) return {};
    unsigned long long size = 0;
    unsigned sector = 0;
    EXPECT_EQ(std::sscanf(sp.c_str(), "dkm-sparse %llu %u", &size, &sector), 2);
    std::string out(size, '\0');
    for (size_t at = nl + 1; at + 8 + sector <= sp.size(); at += 8 + sector) {
        uint64_t index = 0;
        for (int k = 7; k >= 0; --k) index = index << 8 | static_cast<unsigned char>(sp[at + k]);
        out.replace(index * sector, sector, sp, at + 8, sector);
    }
    return out;
}

// The text the fixture script wrote into BIG files: the same formula.
inline std::string big_text(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + (i * 7 + i / 26) % 26));
    return s;
}

using TempDir = scratch::Dir;

// One line of `mdir -/ -a`.
struct Row {
    std::string name;  // NAME.EXT as DOS shows it
    bool dir = false;
    uint32_t size = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::string long_name;
};

struct Listing {
    std::string label;  // empty when the volume has none
    bool labelled = false;
    std::vector<std::string> dirs;                  // "\" , "\GAMES", in listing order
    std::map<std::string, std::vector<Row>> rows;   // by directory
    uint64_t bytes_free = 0;
};

inline std::string dos_dir(const std::string& mtools_dir) {
    std::string d = mtools_dir.substr(2);  // after "::"
    for (char& c : d)
        if (c == '/') c = '\\';
    return d;
}

inline Listing read_mdir(const std::string& name) {
    Listing l;
    std::istringstream in(slurp(fixture_dir() + name + ".mdir.txt"));
    std::string line, dir;
    const std::regex entry(R"(^(\S.{7}) (.{3}) +(<DIR>|\d+) +(\d{4})-(\d\d)-(\d\d) +(\d+):(\d\d) ?(?: (.*))?$)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.rfind(" Volume in drive : is ", 0) == 0) {
            l.labelled = true;
            l.label = line.substr(22);
            while (!l.label.empty() && l.label.back() == ' ') l.label.pop_back();
        } else if (line.rfind("Directory for ", 0) == 0) {
            dir = dos_dir(line.substr(14));
            l.dirs.push_back(dir);
        } else if (std::regex_match(line, m, entry)) {
            Row r;
            std::string base = m[1].str(), ext = m[2].str();
            while (!base.empty() && base.back() == ' ') base.pop_back();
            while (!ext.empty() && ext.back() == ' ') ext.pop_back();
            r.name = ext.empty() ? base : base + "." + ext;
            r.dir = m[3].str() == "<DIR>";
            r.size = r.dir ? 0 : static_cast<uint32_t>(std::stoul(m[3].str()));
            r.year = std::stoi(m[4].str());
            r.month = std::stoi(m[5].str());
            r.day = std::stoi(m[6].str());
            r.hour = std::stoi(m[7].str());
            r.minute = std::stoi(m[8].str());
            r.long_name = m[9].str();
            l.rows[dir].push_back(r);
        } else if (line.find("bytes free") != std::string::npos) {
            std::string digits;
            for (char c : line)
                if (c >= '0' && c <= '9') digits.push_back(c);
            l.bytes_free = std::stoull(digits);
        }
    }
    return l;
}

// Each file the listing holds as "\DIR NAME.EXT SIZE", in name order.
inline std::vector<std::string> files_of(const Listing& l) {
    std::vector<std::string> out;
    for (const auto& [dir, rows] : l.rows)
        for (const Row& r : rows)
            if (!r.dir) out.push_back(dir + " " + r.name + " " + std::to_string(r.size));
    std::sort(out.begin(), out.end());
    return out;
}

// `mattrib -/`: the attribute letters by path as mtools shows it
// ("::/GAMES/README.1ST", long names where there are).
inline std::map<std::string, std::string> read_attrib(const std::string& name) {
    std::map<std::string, std::string> out;
    std::istringstream in(slurp(fixture_dir() + name + ".attrib.txt"));
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find("::");
        if (at == std::string::npos) continue;
        std::string flags;
        for (size_t i = 0; i < at; ++i)
            if (line[i] != ' ') flags.push_back(line[i]);
        out[line.substr(at)] = flags;
    }
    return out;
}

// Runs a shell command (its output goes nowhere unless it says where); its
// exit status, or -1 when it could not run.
inline int run(const std::string& command) {
    int rc = std::system(("{ " + command + "; } >/dev/null 2>&1").c_str());
    return rc < 0 ? -1 : WEXITSTATUS(rc);
}
inline bool have_tool(const std::string& tool) { return run("command -v " + tool) == 0; }

}  // namespace fatfix
