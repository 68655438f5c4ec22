// The plain line of an entry is written straight into the output buffer:
// a search over a shelf of catalogues writes hundreds of thousands of them,
// and what a line begins with (catalogue, disk name, path) is made once
// for each directory of a catalogue.
#include "program/shelloutput.h"

#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/catalog.h"
#include "host/cp437.h"
#include "host/fdio.h"
#include "host/wordbytes.h"
#include "reports/entries.h"
#include "reports/reports.h"

namespace {

// What the buffer holds before it goes out.
constexpr size_t BUFFER_BYTES = 1u << 16;
// The most an entry's line holds besides its texts: separators, the
// size's ten digits, the date and the time.
constexpr size_t LINE_FIXED = 64;

// A name or extension field of N bytes (its text and a NUL) at `out`.
// The field is read as one word: where its text ends and whether all of
// it is printable ASCII, as nearly every name is, are told from the word
// at once, and such a text goes over as the whole field in one move (the
// room of a line has space for what lies past the text, which the next
// piece writes over).
template <size_t N>
char* putfield(char* out, const char (&field)[N]) {
    static_assert(N - 1 <= sizeof(uint64_t) && std::endian::native == std::endian::little);
    uint64_t w = 0;
    std::memcpy(&w, field, N - 1);
    // The lowest top bit of `zeros` is that of the first NUL (the borrows
    // that may mark bytes above it do not matter).
    const uint64_t zeros = host::below_tops(w, 1);
    const size_t n = zeros != 0 ? static_cast<size_t>(std::countr_zero(zeros)) / 8 : N - 1;
    const uint64_t text = n == sizeof w ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
    if ((host::nonprintable_tops(w) & text) != 0) return host::put_utf8(out, field, n);
    std::memcpy(out, field, N - 1);
    return out + n;
}

char* put(char* out, const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Code page 437 text as UTF-8 at the end of `out`; with `trim`, the
// trailing blanks of a DOS name dropped.
void append(std::string& out, const char* text, bool trim = false) {
    if (text == nullptr) return;
    size_t n = std::strlen(text);
    if (trim)
        while (n > 0 && text[n - 1] == ' ') --n;
    host::append_utf8(out, std::string_view(text, n));
}

std::string utf8(const char* text, bool trim = false) {
    std::string out;
    append(out, text, trim);
    return out;
}

// A directory's path as the lines show it: "\" for the root, else the
// directory and "\".
void append_path(std::string& out, uint16_t dir) {
    const char* path = dirpath(dir);
    if (std::strcmp(path, "Root") != 0) append(out, path);
    out += '\\';
}

// "00" to "99", for the fields of dates and times.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (unsigned v = 0; v < 100; ++v) {
        pairs[2 * v] = static_cast<char>('0' + v / 10);
        pairs[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
    return pairs;
}();

// The 128 years a DOS date can hold, 1980 to 2107, four digits each.
constexpr std::array<char, 4 * 128> YEARS = [] {
    std::array<char, 4 * 128> years{};
    for (unsigned y = 0; y < 128; ++y)
        for (unsigned v = 1980 + y, k = 4; k-- > 0; v /= 10) years[4 * y + k] = static_cast<char>('0' + v % 10);
    return years;
}();

// Two digits of `v`, below 100 as every field of a DOS date or time is by
// its bit width, at `p`.
void two(char* p, unsigned v) { std::memcpy(p, &DIGIT_PAIRS[2 * v], 2); }

// The decimal digits of `v` at `p`; the end. They are made right to left
// in a scratch and go over in one move of a fixed ten bytes, the most
// there can be (the room of a line has space for them all, and what goes
// past the digits is written over by the next piece).
char* putnumber(char* p, uint32_t v) {
    constexpr size_t MOST = 10;   // digits of 2^32 - 1
    char scratch[2 * MOST] = {};
    char* const end = scratch + MOST;
    char* q = end;
    for (; v >= 100; v /= 100) std::memcpy(q -= 2, &DIGIT_PAIRS[2 * (v % 100)], 2);
    if (v >= 10)
        std::memcpy(q -= 2, &DIGIT_PAIRS[2 * v], 2);
    else
        *--q = static_cast<char>('0' + v);
    std::memcpy(p, q, MOST);
    return p + (end - q);
}

// A DOS date as YYYY-MM-DD and a DOS time as HH:MM:SS.
constexpr size_t DATE_LEN = 10, TIME_LEN = 8;
char* putdate(char* p, uint16_t date) {
    std::memcpy(p, &YEARS[4 * (date >> 9)], 4);
    p[4] = p[7] = '-';
    two(p + 5, (date >> 5) & 15u);
    two(p + 8, date & 31u);
    return p + DATE_LEN;
}

char* puttime(char* p, uint16_t time) {
    two(p, time >> 11);
    p[2] = p[5] = ':';
    two(p + 3, (time >> 5) & 63u);
    two(p + 6, (time & 31u) * 2);
    return p + TIME_LEN;
}

std::string isodate(uint16_t date) {
    char text[DATE_LEN];
    return {text, putdate(text, date)};
}

std::string isotime(uint16_t time) {
    char text[TIME_LEN];
    return {text, puttime(text, time)};
}

std::string csvfield(const std::string& s) {
    return s.find_first_of(",\"\r\n") == std::string::npos ? s : inquotes(s);
}

std::string jsonstring(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", b);
            out += esc;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// The archive a member is in, as NAME.EXT; empty for any other entry.
std::string archiveof(uint16_t index) {
    if (!ismember(cat.files[index])) return {};
    const filerec& lib = cat.files[libfile(index)];
    return utf8(lib.name) + "." + utf8(lib.ext);
}

}  // namespace

ShellOutput::ShellOutput(Form form, bool many)
    : form_(form), many_(many), buffer_(std::make_unique_for_overwrite<char[]>(BUFFER_BYTES)), size_(BUFFER_BYTES) {}

ShellOutput::~ShellOutput() { flush(); }

void ShellOutput::catalogue(const std::string& shown) {
    shown_ = shown;
    // The strings are used again from one catalogue to the next.
    disks_.resize(cat.nv);
    for (uint16_t v = 0; v < cat.nv; ++v) append(disks_[v].erase(), cat.disks[v].name, true);
    if (form_ != Form::text) {
        paths_.resize(cat.ns);
        for (uint16_t d = 0; d < cat.ns; ++d) append_path(paths_[d].erase(), d);
        return;
    }
    // What a plain line begins with, one for each disk's root and one for
    // every other directory, which lies on a single disk, the one of each
    // entry in it (the load holds them to that). Root's own, with no disk
    // name, is for an entry whose disk is not in the tables.
    static const std::string nolabel;
    auto begin = [this](std::string& start, uint16_t disk) -> std::string& {
        start.clear();
        if (many_) (start += shown_) += ": ";
        return (start += disk < disks_.size() ? disks_[disk] : nolabel) += ':';
    };
    rootstarts_.resize(cat.nv);
    for (uint16_t v = 0; v < cat.nv; ++v) begin(rootstarts_[v], v) += '\\';
    dirstarts_.resize(cat.ns);
    for (uint16_t d = 0; d < cat.ns; ++d) append_path(begin(dirstarts_[d], d == 0 ? cat.nv : cat.dirdisk[d]), d);
}

void ShellOutput::entry(uint16_t index) {
    const filerec& f = cat.files[index];
    const uint16_t dir = owndir(index), v = diskof(f);
    if (form_ == Form::text) {
        const std::string& start = dir != 0 && dir < dirstarts_.size() ? dirstarts_[dir]
                                   : v < rootstarts_.size()             ? rootstarts_[v]
                                                                        : dirstarts_[0];
        const std::string archive = ismember(f) ? archiveof(index) : std::string();
        char* p = room(start.size() + archive.size() + host::UTF8_PER_BYTE * (sizeof f.name + sizeof f.ext) +
                       LINE_FIXED);
        p = putfield(put(p, start), f.name);
        if (f.ext[0] != '\0') {
            *p++ = '.';
            p = putfield(p, f.ext);
        }
        if (!archive.empty()) {
            *p++ = '[';
            p = put(p, archive);
            *p++ = ']';
        }
        *p++ = ' ';
        p = putnumber(p, f.size);
        *p++ = ' ';
        p = putdate(p, f.date);
        *p++ = ' ';
        p = puttime(p, f.time);
        *p++ = '\n';
        done(p);
        return;
    }
    static const std::string root = "\\", none;
    record({{"catalogue", shown_},
            {"disk", v < disks_.size() ? disks_[v] : none},
            {"path", dir < paths_.size() ? paths_[dir] : root},
            {"name", utf8(f.name)},
            {"extension", utf8(f.ext)},
            {"archive", archiveof(index)},
            {"size", std::to_string(f.size)},
            {"date", isodate(f.date)},
            {"time", isotime(f.time)},
            {"comment", utf8(f.comment)},
            {"category", utf8(f.category)}},
           {"size"});
}

void ShellOutput::disk(uint16_t d, int32_t note) {
    const diskrec& rec = cat.disks[d];
    const char* comment = note < 0 ? nullptr : cat.files[note].comment;
    const std::string& name = disks_[d];
    if (form_ == Form::text) {
        line((many_ ? shown_ + ": " : "") + name + " " + std::to_string(rec.free) + " " +
                 std::to_string(rec.total) + " " + std::to_string(rec.files) + " " +
                 std::to_string(rec.subdirs) + " " + isodate(rec.indexed) + " " + std::string(1, rec.boot) +
                 (comment ? " " + utf8(comment) : ""),
             "\n");
        return;
    }
    record({{"catalogue", shown_},
            {"disk", name},
            {"free", std::to_string(rec.free)},
            {"total", std::to_string(rec.total)},
            {"files", std::to_string(rec.files)},
            {"subdirectories", std::to_string(rec.subdirs)},
            {"indexed", isodate(rec.indexed)},
            {"bootable", std::string(1, rec.boot)},
            {"comment", utf8(comment)}},
           {"free", "total", "files", "subdirectories"});
}

// A record's fields by name, in order; `numbers` names those that JSON
// gives as numbers.
void ShellOutput::record(const Record& r, std::initializer_list<const char*> numbers) {
    std::string text;
    if (form_ == Form::csv) {
        if (!headed_) {
            for (size_t i = 0; i < r.size(); ++i) (text += i ? "," : "") += r[i].first;
            line(text, "\r\n");
            headed_ = true;
            text.clear();
        }
        for (size_t i = 0; i < r.size(); ++i) (text += i ? "," : "") += csvfield(r[i].second);
        line(text, "\r\n");
        return;
    }
    text = "{";
    for (size_t i = 0; i < r.size(); ++i) {
        bool number = false;
        for (const char* n : numbers) number = number || std::strcmp(n, r[i].first) == 0;
        ((text += i ? "," : "") += jsonstring(r[i].first) + ":") += number ? r[i].second : jsonstring(r[i].second);
    }
    line(text + "}", "\n");
}

void ShellOutput::line(const std::string& text, const char* end) {
    const size_t endlen = std::strlen(end);
    char* p = put(room(text.size() + endlen), text);
    std::memcpy(p, end, endlen);
    done(p + endlen);
}

char* ShellOutput::roomafterflush(size_t n) {
    flush();
    if (size_ < n) {
        buffer_ = std::make_unique_for_overwrite<char[]>(n);
        size_ = n;
    }
    return buffer_.get();
}

void ShellOutput::done(char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }

// The buffer goes out whole in one call, not through stdio's own buffer
// of a few kilobytes: nothing else writes to standard output meanwhile.
void ShellOutput::flush() {
    if (used_ != 0 && refused_ == 0 && !host::write_all(STDOUT_FILENO, buffer_.get(), used_)) refused_ = errno;
    used_ = 0;
}

bool ShellOutput::finish() {
    flush();
    if (refused_ != 0) std::fprintf(stderr, "diskomat: standard output: %s\n", std::strerror(refused_));
    return refused_ == 0;
}
