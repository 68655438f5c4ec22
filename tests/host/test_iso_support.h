// The CD-ROM fixtures (tests/fixtures/cdrom) and what the tools said of
// them: `isoinfo -l` (names as recorded, sizes, dates, flags) and the time
// stamps of the files the disc was made from.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace isofix {

inline std::string cdrom(const std::string& name) { return std::string(DKM_FIXTURES) + "/cdrom/" + name; }

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One line of `isoinfo -l`, "." and ".." left out.
struct IsoRow {
    std::string name;   // without the ";1" version: what DOS shows for these 8.3 names
    bool dir = false;
    bool hidden = false;
    uint32_t size = 0;
    int year = 0, month = 0, day = 0;
};

struct IsoListing {
    std::vector<std::string> dirs;                     // "\", "\DATA", ... in listing order
    std::map<std::string, std::vector<IsoRow>> rows;   // by directory, in record order
};

inline IsoListing read_isoinfo(const std::string& name) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    IsoListing l;
    std::istringstream in(read_text(cdrom(name + ".isoinfo.txt")));
    const std::regex entry(R"(^([d-])\S{9}\s+\d+\s+\d+\s+\d+\s+(\d+) (\w{3}) +(\d+) (\d{4}) \[\s*\d+ ([0-9a-f]{2})\]  (\S+) ?$)");
    std::string line, dir;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.rfind("Directory listing of ", 0) == 0) {
            dir = line.substr(21);
            if (dir.size() > 1) dir.pop_back();  // the trailing "/"
            for (char& c : dir)
                if (c == '/') c = '\\';
            l.dirs.push_back(dir);
        } else if (std::regex_match(line, m, entry)) {
            IsoRow r;
            r.name = m[7].str().substr(0, m[7].str().find(';'));
            if (r.name == "." || r.name == "..") continue;
            r.dir = m[1].str() == "d";
            r.hidden = std::stoi(m[6].str(), nullptr, 16) & 1;
            r.size = static_cast<uint32_t>(std::stoul(m[2].str()));
            for (int i = 0; i < 12; ++i)
                if (m[3].str() == months[i]) r.month = i + 1;
            r.day = std::stoi(m[4].str());
            r.year = std::stoi(m[5].str());
            l.rows[dir].push_back(r);
        }
    }
    return l;
}

// "DATA\SET0\FILE00.DAT" -> {hour, minute, second} from NAME.times.txt.
struct Clock {
    int hour, minute, second;
};
inline std::map<std::string, Clock> read_times(const std::string& name) {
    std::map<std::string, Clock> out;
    std::istringstream in(read_text(cdrom(name + ".times.txt")));
    std::string path, date, time;
    while (in >> path >> date >> time) {
        for (char& c : path)
            if (c == '/') c = '\\';
        out["\\" + path] = Clock{std::stoi(time.substr(0, 2)), std::stoi(time.substr(3, 2)), std::stoi(time.substr(6, 2))};
    }
    return out;
}

}  // namespace isofix
