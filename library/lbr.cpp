// LBR, the CP/M library: a directory of 32-byte entries at the start of
// the file whose first entry describes the directory itself. Dates are CP/M
// day numbers (cpmdate), or text in libraries whose first entry is named
// "********DIR".
#include <cstdio>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "library/library.h"
#include "library/reader.h"

namespace {

constexpr size_t ENTRY = 32;
constexpr uint32_t SECTOR = 128;

// Errors of this reader: the text as a notice, then the path as the error.
void lbrerror(const char* text, const char* path) {
    putmsg(text, MSG_QUIET | MSG_NOWAIT);
    putmsg(path, MSG_NOLF | MSG_NAME);
}

// A blank-padded field without its trailing blanks.
void field(const uint8_t* p, size_t n, char* out) {
    std::memcpy(out, p, n);
    out[n] = '\0';
    trimblanks(out);
}

// Date and time written as text from offset 16 on.
void textdate(const uint8_t* e, uint16_t& date, uint16_t& time) {
    char text[ENTRY - 16 + 1];
    std::memcpy(text, e + 16, ENTRY - 16);
    text[ENTRY - 16] = '\0';
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(text, "%d/%d/%2d%d:%d:%2d", &month, &day, &year, &hour, &minute, &second);
    // Two-digit years are read the way the program shows DOS years: 80 is
    // 1980, 79 is 2079. Each value keeps to its own bit field.
    int yearfield = ((year % 100) + 120) % 100;
    date = static_cast<uint16_t>(yearfield * 512 + (month & 15) * 32 + (day & 31));
    time = static_cast<uint16_t>((hour & 31) * 2048 + (minute & 63) * 32 + ((second / 2) & 31));
}

}  // namespace

uint16_t cpmdate(uint16_t day) {
    constexpr uint16_t JAN1_1980 = 731;
    if (day < JAN1_1980) return 1 << 5 | 1;
    uint32_t left = day - JAN1_1980;   // days after 1 January 1980
    int year = 1980;
    for (;;) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        uint32_t days = leap ? 366 : 365;
        if (left < days) break;
        left -= days;
        if (++year > 2107) return static_cast<uint16_t>(127 << 9 | 12 << 5 | 31);   // the last DOS date
    }
    static constexpr uint8_t monthdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int month = 0;
    for (; month < 11; ++month) {
        uint32_t days = monthdays[month] + (month == 1 && leap ? 1 : 0);
        if (left < days) break;
        left -= days;
    }
    return static_cast<uint16_t>((year - 1980) << 9 | (month + 1) << 5 | (left + 1));
}

ScanEnd lbrscan(host::InFile& f, const char* path, MemberSink& sink) {
    uint8_t e[ENTRY];
    bool textdates = false;
    bool valid = readall(f, e, ENTRY) && e[0] == 0 && get16(e + 12) == 0 && get16(e + 14) != 0;
    if (valid) {
        textdates = std::memcmp(e + 1, "********DIR", 11) == 0;
        valid = textdates || std::memcmp(e + 1, "           ", 11) == 0;
    }
    if (!valid) {
        scrname(path, To::screen);
        scrline(" is not a valid Novosielski .LBR file", To::screen);
        return ScanEnd::complete;
    }
    uint32_t entries = get16(e + 14) * 4u;
    for (uint32_t i = 1; i < entries; ++i) {
        if (!readall(f, e, ENTRY)) {
            lbrerror("Error reading ", path);
            return ScanEnd::complete;
        }
        if (e[0] == 0xFF) return ScanEnd::complete;
        if (e[0] != 0) continue;
        uint32_t length = get16(e + 14) * SECTOR;
        uint32_t size = length > e[26] ? length - e[26] : 0;
        // A member that would lie past the end of the file is damage.
        if (static_cast<uint64_t>(get16(e + 12)) * SECTOR + size > f.size()) {
            lbrerror("Error reading ", path);
            return ScanEnd::complete;
        }
        FoundEntry m;
        field(e + 1, 8, m.name);
        field(e + 9, 3, m.ext);
        if (textdates) {
            textdate(e, m.date, m.time);
        } else {
            m.date = cpmdate(get16(e + 18));
            m.time = get16(e + 22);
        }
        m.size = size;
        if (!sink.member(m, nullptr)) return ScanEnd::cut_short;
    }
    return ScanEnd::complete;
}

void lbrnoopen(const char* path) { lbrerror("Unable to open ", path); }
