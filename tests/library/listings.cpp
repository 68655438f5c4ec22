/*
 * Turns the printed listings of archive tools into lists of members with their names, sizes,
 * stamps and comments. Each parser goes through the lines once and uses a state, a flag or a count
 * of dashed rules to tell the member table from headings and totals. A line of the table that does
 * not fit its pattern is reported as a test failure, not silently skipped. Where the listing
 * declares how many members it has, the number read is checked against it, so a format change
 * cannot quietly shorten the result.
 */
#include "tests/library/listings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>

namespace listing {

namespace {

// A newline at the end of the text adds no empty line, but empty lines inside it are kept: arc()
// stops at one, and comments may contain them.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool starts(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

int month_of(const std::string& name) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto m = std::find(std::begin(months), std::end(months), name);
    // The check does not stop the test: an unknown name is reported and comes back as 13.
    EXPECT_NE(m, std::end(months)) << "no month " << name;
    return static_cast<int>(m - std::begin(months)) + 1;
}

// Two-digit years of DOS dates: 80 to 99 are 1980 to 1999, the rest 20xx.
int year_of(const std::string& yy) {
    int y = std::stoi(yy);
    return y < 80 ? 2000 + y : 1900 + y;
}

// The group must have matched digits, since stoi throws on an empty string. Leading zeros do no
// harm: "08" is 8.
int num(const std::ssub_match& m) { return std::stoi(m.str()); }
uint32_t size_of(const std::ssub_match& m) { return static_cast<uint32_t>(std::stoul(m.str())); }

void append_line(std::optional<std::string>& text, const std::string& line) {
    // An empty first line still makes a comment, an empty one, which differs from none.
    text = text ? *text + "\n" + line : line;
}

}  // namespace

// Moves through head, members, archive comment and member comments, and never goes back. The
// archive comment runs until the "--- member comments" line, so its lines are taken as they are,
// even if they look like entries.
Archive zipinfo(const std::string& text) {
    static const std::regex count(R"(^Zip file size: \d+ bytes, number of entries: (\d+)$)");
    // permissions, version, system, size, type, packed, method, yyyymmdd.hhmmss, name
    static const std::regex member(
        R"(^\S+\s+\d+\.\d+\s+\S+\s+(\d+)\s+\S+\s+\d+\s+\S+\s+(\d{4})(\d\d)(\d\d)\.(\d\d)(\d\d)(\d\d) (.*)$)");
    static const std::regex summary(R"(^\d+ files?, \d+ bytes uncompressed)");
    static const std::regex comment_edge(R"(^-+ file comment (begins|ends) -+$)");
    enum class Part { head, members, archive_comment, member_comments } part = Part::head;
    Archive a;
    size_t declared = 0;
    // Goes up by one at each "length of file comment:" line, so starting at -1 makes the first
    // such line mean member 0. Comment blocks are matched to members by this position alone, not
    // by name.
    int commented = -1;   // member whose comment block is being read
    std::optional<std::string> block;
    bool inblock = false;
    for (const std::string& line : lines_of(text)) {
        std::smatch m;
        if (part == Part::head || part == Part::members) {
            if (std::regex_match(line, m, count)) {
                declared = std::stoul(m[1].str());
                part = Part::members;
            } else if (starts(line, "--- comments (unzip -z):")) {
                part = Part::archive_comment;
            } else if (std::regex_match(line, m, member)) {
                // A line ending in "20240131.235958 a b.txt" gives 2024, 1, 31, 23, 59, 58 and the
                // name "a b.txt". The pattern takes one blank before the name, so any further ones
                // belong to it.
                Stamp stamp{num(m[2]), num(m[3]), num(m[4]), num(m[5]), num(m[6]), num(m[7])};
                a.members.push_back({m[8].str(), size_of(m[1]), stamp, {}});
            } else if (part == Part::members && !std::regex_search(line, summary) && !starts(line, "warning [") &&
                       !starts(line, "  (attempting") && line != "Empty zipfile.") {
                // Unknown lines before the entry count are passed over; after it they are
                // failures.
                ADD_FAILURE() << "zipinfo line not read: " << line;
            }
        } else if (part == Part::archive_comment) {
            if (starts(line, "--- member comments"))
                part = Part::member_comments;
            else
                append_line(a.comment, line);
        } else if (line.find("length of file comment:") != std::string::npos) {
            ++commented;
        } else if (std::regex_match(line, m, comment_edge)) {
            inblock = m[1] == "begins";
            if (inblock) {
                // Cleared so that a block without lines leaves no comment instead of repeating the
                // one before it.
                block.reset();
            } else if (commented >= 0 && static_cast<size_t>(commented) < a.members.size()) {
                a.members[static_cast<size_t>(commented)].comment = block;
            } else {
                ADD_FAILURE() << "a member comment of no member";
            }
        } else if (inblock) {
            append_line(block, line);
        }
    }
    EXPECT_EQ(a.members.size(), declared) << "members read from the zipinfo listing";
    return a;
}

std::vector<Entry> dostimes(const std::string& text) {
    // The name is everything before the tab in front of the stamp, so it may hold blanks and tabs
    // itself.
    static const std::regex line_form(R"(^(.*)\t(\d{4}) (\w{3}) (\d{1,2}) (\d\d):(\d\d):(\d\d)$)");
    std::vector<Entry> entries;
    for (const std::string& line : lines_of(text)) {
        std::smatch m;
        if (!std::regex_match(line, m, line_form)) {
            ADD_FAILURE() << "DOS time listing line not read: " << line;
            continue;
        }
        Stamp stamp{num(m[2]), month_of(m[3].str()), num(m[4]), num(m[5]), num(m[6]), num(m[7])};
        entries.push_back({m[1].str(), 0, stamp, {}});
    }
    return entries;
}

std::vector<Entry> lha_verbose(const std::string& text) {
    // [system], packed, size, ratio, method, CRC, stamp (month, day, year or time), name
    static const std::regex member(
        R"(^\[[^\]]*\]\s+\d+\s+(\d+)\s+\S+\s+-\w{3}-\s+[0-9a-f]{4}\s+(\w{3}) (\d\d) +(\d{4}|\d\d:\d\d) ?(.*)$)");
    static const std::regex total(R"(^ Total\s+(\d+) files?\s)");
    std::vector<Entry> entries;
    int rules = 0;   // the dashed lines above and below the members
    size_t declared = 0;
    for (const std::string& line : lines_of(text)) {
        std::smatch m;
        if (starts(line, "----------")) {
            ++rules;
        } else if (rules == 1) {
            if (!std::regex_match(line, m, member)) {
                ADD_FAILURE() << "lha listing line not read: " << line;
                continue;
            }
            Stamp stamp{0, month_of(m[2].str()), num(m[3]), {}, {}, {}};
            // This column holds a year or a time. "1993" is stored as the year; with "12:34" the
            // year stays 0 and the time is not used, leaving only month and day.
            if (m[4].str().find(':') == std::string::npos) stamp.year = num(m[4]);
            entries.push_back({m[5].str(), size_of(m[1]), stamp, {}});
        } else if (std::regex_search(line, m, total)) {
            declared = std::stoul(m[1].str());
        }
    }
    EXPECT_EQ(entries.size(), declared) << "members read from the lha listing";
    return entries;
}

std::vector<Header> lhasa_headers(const std::string& text) {
    std::vector<Header> headers;
    Header h;
    for (const std::string& line : lines_of(text)) {
        if (line == "--") {
            headers.push_back(h);
            // Starting afresh keeps a key that the next block lacks at its default instead of the
            // value from this block.
            h = Header{};
            continue;
        }
        // The first ": " splits the line, so a value may contain another one: "path: a: b" gives
        // "a: b".
        size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            ADD_FAILURE() << "header dump line not read: " << line;
            continue;
        }
        std::string key = line.substr(0, colon), value = line.substr(colon + 2);
        if (key == "path") h.path = value;
        if (key == "filename") h.filename = value;
        if (key == "length") h.length = static_cast<uint32_t>(std::stoul(value));
        if (key == "timestamp") h.timestamp = std::stoll(value);
        if (key == "header_level") h.level = std::stoi(value);
        // The dump gives the character's code as a decimal number: 77 becomes 'M'.
        if (key == "os_type") h.os = static_cast<char>(std::stoi(value));
    }
    // Only "--" adds a header to the list, so a block still open at the end would otherwise be
    // lost without notice.
    EXPECT_EQ(h.path + h.filename, "") << "a header dump block without its closing --";
    return headers;
}

Archive zoo(const std::string& text) {
    // size, ratio, packed, day, month, year, time, then flags and the name
    static const std::regex member(
        R"(^\s*(\d+)\s+\d+%\s+\d+\s+(\d{1,2}) (\w{3}) (\d\d) (\d\d):(\d\d):(\d\d)\s+(?:\S\s+)*(\S+)$)");
    static const std::regex total(R"(^\s*\d+\s+\d+%\s+\d+\s+(\d+) files?$)");
    Archive a;
    int rules = 0;   // the dashed lines above and below the members
    size_t declared = 0;
    for (const std::string& line : lines_of(text)) {
        if (starts(line, "zoo ld")) break;   // the second listing, deleted members too
        std::smatch m;
        if (starts(line, ">> ")) {
            append_line(a.comment, line.substr(3));
        } else if (starts(line, "--------  ---")) {
            ++rules;
        } else if (rules == 1 && starts(line, " |") && !a.members.empty()) {
            // Comment lines belong to the member last read. They are tested before the member
            // pattern, which they would fail, and lose the two characters " |".
            append_line(a.members.back().comment, line.substr(2));
        } else if (rules == 1) {
            if (!std::regex_match(line, m, member)) {
                ADD_FAILURE() << "zoo listing line not read: " << line;
                continue;
            }
            // The listing puts the day first and shortens the year: "14 Mar 91" becomes 1991, 3,
            // 14.
            Stamp stamp{year_of(m[4].str()), month_of(m[3].str()), num(m[2]), num(m[5]), num(m[6]), num(m[7])};
            a.members.push_back({m[8].str(), size_of(m[1]), stamp, {}});
        } else if (std::regex_match(line, m, total)) {
            declared = std::stoul(m[1].str());
        }
    }
    EXPECT_EQ(a.members.size(), declared) << "members read from the zoo listing";
    return a;
}

std::vector<Entry> arc(const std::string& text) {
    // name, size, stowage, ratio, packed, day, month, year, h:mm with a or p, CRC
    static const std::regex member(
        R"(^(\S+)\s+(\d+)\s+\S+\s+\d+%\s+\d+\s+(\d{1,2}) (\w{3}) (\d\d)\s+(\d{1,2}):(\d\d)([ap])\s+[0-9a-f]{4}$)");
    static const std::regex total(R"(^Total\s+(\d+)\s)");
    std::vector<Entry> entries;
    bool inside = false;
    size_t declared = 0;
    for (const std::string& line : lines_of(text)) {
        std::smatch m;
        if (line.empty()) break;   // the end of arc's listing; another program's follows
        if (starts(line, "============")) {
            inside = true;
        } else if (starts(line, "        ====")) {
            inside = false;
        } else if (inside) {
            if (!std::regex_match(line, m, member)) {
                ADD_FAILURE() << "arc listing line not read: " << line;
                continue;
            }
            // The remainder turns 12 into 0 before the afternoon's 12 is added: 12:05a gives hour
            // 0, 12:05p gives 12 and 3:07p gives 15.
            int hour = num(m[6]) % 12 + (m[8] == "p" ? 12 : 0);
            Stamp stamp{year_of(m[5].str()), month_of(m[4].str()), num(m[3]), hour, num(m[7]), {}};
            entries.push_back({m[1].str(), size_of(m[2]), stamp, {}});
        } else if (std::regex_search(line, m, total)) {
            declared = std::stoul(m[1].str());
        }
    }
    // `declared` stays 0 when no total line was read, so a listing that breaks off after some
    // members fails here.
    EXPECT_EQ(entries.size(), declared) << "members read from the arc listing";
    return entries;
}

}  // namespace listing
