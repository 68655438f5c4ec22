// The lines of a file listing, each built once from the configured fields.
// An entry line is built in a buffer the width allows for (a line and its
// one continuation): long names, paths and library names are cut there.
#include "reports/layout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/catalog.h"
#include "core/names.h"
#include "core/runstart.h"
#include "reports/entries.h"
#include "reports/text.h"

namespace {

constexpr const char* MONTHS[13] = {"illegal month", "January", "February", "March",     "April",
                                    "May",           "June",    "July",     "August",    "September",
                                    "October",       "November", "December"};

// Text that stops growing at its room.
class Line {
public:
    // Room for a printer's line from the start, so that building one does
    // not grow the text again and again (the room itself may be unbounded).
    explicit Line(size_t room) : room_(room) { text_.reserve(std::min<size_t>(room, 2 * 132)); }
    void add(const char* text, size_t n) {
        if (text_.size() < room_) text_.append(text, std::min(n, room_ - text_.size()));
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    void add(const std::string& text) { add(text.data(), text.size()); }
    void blanks(size_t n) { padding(n, ' '); }
    void padding(size_t n, char c) { text_.append(std::min(n, room_ - std::min(room_, text_.size())), c); }
    // Fields that are short by their format (numbers, fixed widths).
    [[gnu::format(printf, 2, 3)]] void addf(const char* format, ...) {
        char field[64];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(field, sizeof field, format, args);
        va_end(args);
        if (n > 0) add(field, std::min(static_cast<size_t>(n), sizeof field - 1));
    }
    // A number right-aligned in `width` columns (wider when it needs more),
    // filled with `pad`: what "%*u" and "%0*u" give, without printf's
    // parsing, which a listing of thousands of lines would pay for each.
    void right(unsigned long value, size_t width, char pad = ' ') {
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        size_t n = static_cast<size_t>(end - digits);
        if (n < width) padding(width - n, pad);
        add(digits, n);
    }
    // A text left-aligned in, and cut to, `width` columns.
    void column(const char* text, size_t width) {
        size_t n = std::min(std::strlen(text), width);
        add(text, n);
        blanks(width - n);
    }
    std::string take() { return std::move(text_); }

private:
    size_t room_;
    std::string text_;
};

bool samename(uint16_t index, int32_t prev) {
    if (prev < 0) return false;
    const filerec& a = cat.files[index];
    const filerec& b = cat.files[prev];
    return std::strcmp(a.name, b.name) == 0 && std::strcmp(a.ext, b.ext) == 0;
}

bool showtime() { return cfg.prdate && cfg.prtime; }
bool showsecs() { return showtime() && cfg.prsecs; }

// The columns of a directory marker's label and name: those of the name,
// size and date fields.
size_t markerwidth() {
    size_t w = 12;
    if (cfg.dupflag) w += 1;
    if (cfg.prsize) w += 8;
    if (cfg.prdate) w += cfg.datestyle == 3 ? 11 : 10;
    if (showtime()) w += 7;
    if (showsecs()) w += 3;
    return w;
}

void markerstart(Line& line, uint16_t index) {
    const filerec& f = cat.files[index];
    size_t w = markerwidth();
    bool root = f.dir == 0;
    const char* shown = root ? diskname(index) : dirpath(f.dir);
    bool ownfield = root ? cfg.prvolume : cfg.prsubdir;
    bool label = root ? (w > 23 || cfg.prvolume) : (std::strlen(shown) + 12 < w || cfg.prsubdir);
    if (label) line.add(root ? "Volume label" : "Subdirectory");
    size_t used = label ? 12 : 0;
    if (ownfield) {
        line.blanks(w - used);
        return;
    }
    if (label) line.add(" ");
    line.column(shown, w > used + (label ? 1 : 0) ? w - used - (label ? 1 : 0) : 0);
}

void entrystart(Line& line, uint16_t index, int32_t prev) {
    const filerec& f = cat.files[index];
    // The fields of "%-9s%-3s%8lu  %2u/%2u/%2u  %2u:%02u:%02u".
    line.column(f.name, 9);
    line.column(f.ext, 3);
    if (cfg.dupflag) line.add(samename(index, prev) ? "*" : " ");
    if (cfg.prsize) line.right(f.size, 8);
    if (!cfg.prdate) return;
    Stamp t = splitdate(index);
    line.add("  ");
    if (cfg.datestyle == 3) {
        line.right(static_cast<unsigned>(dateday), 2);
        line.add("-");
        line.add(monthname(datemonth), 3);
        line.add("-");
        line.right(static_cast<unsigned>(dateyear), 2);
    } else {
        for (int k = 0; k < 3; ++k) {
            if (k > 0) line.add("/");
            line.right(static_cast<unsigned>(*datefield[k]), 2);
        }
    }
    if (showtime()) {
        line.add("  ");
        line.right(static_cast<unsigned>(t.hours), 2);
        line.add(":");
        line.right(static_cast<unsigned>(t.minutes), 2, '0');
    }
    if (showsecs()) {
        line.add(":");
        line.right(static_cast<unsigned>(t.seconds), 2, '0');
    }
}

// A piece "  text" or "  (text)" from `column` on, cut at the width;
// nothing when none of the text fits.
std::string extrapiece(const char* before, const char* text, const char* after, size_t column,
                       uint16_t linewidth) {
    std::string piece = std::string(before) + text + after;
    size_t room = linewidth > column ? linewidth - column : 0;
    if (room <= std::strlen(before)) return "";
    return piece.substr(0, room);
}

}  // namespace

const char* monthname(int month) { return month >= 1 && month <= 12 ? MONTHS[month] : MONTHS[0]; }

void splitdosdate(uint16_t date) {
    dateday = date & 31;
    datemonth = (date >> 5) & 15;
    dateyear = ((date >> 9) + 80) % 100;
}

Stamp splitdate(uint16_t index) {
    const filerec& f = cat.files[index];
    splitdosdate(f.date);
    return Stamp{f.time >> 11, (f.time >> 5) & 63, 2 * (f.time & 31)};
}

std::string entryline(uint16_t index, int32_t prev, size_t room) {
    Line line(room);
    const filerec& f = cat.files[index];
    if (nameless(f)) markerstart(line, index);
    else entrystart(line, index, prev);
    if (cfg.prvolume) {
        line.add("  ");
        line.column(diskname(index), 11);
    }
    if (cfg.prsubdir) {
        line.add(" ");
        line.add(dirpath(owndir(index)));
    }
    if (cfg.prlibname && ismember(f)) {
        const filerec& lib = cat.files[libfile(index)];
        if (!cfg.prsubdir) line.add("  ");
        line.add("[");
        line.add(lib.name);
        line.add(".");
        line.add(lib.ext);
        line.add("]");
    }
    return line.take();
}

std::string exportrecord(const Report& rep, uint16_t index, int32_t prev) {
    const filerec& f = cat.files[index];
    const char sep = rep.separator;
    std::string r;
    r.reserve(160);   // a whole record, nearly always: it grows once
    addexptext(r, rep, f.name);
    r += sep;
    addexptext(r, rep, f.ext);
    if (cfg.dupflag) (r += sep) += samename(index, prev) ? '*' : ' ';
    // Numbers are most of a record: the size and up to six fields of the
    // date and time, written without printf's parsing, together.
    char numbers[7 * 24];
    char* end = numbers;
    auto num = [&](unsigned long v) {
        *end++ = sep;
        end = std::to_chars(end, numbers + sizeof numbers, v).ptr;
    };
    if (cfg.prsize) num(f.size);
    if (cfg.prdate) {
        Stamp t = splitdate(index);
        for (int* field : datefield) num(static_cast<unsigned long>(*field));
        if (showtime()) {
            num(static_cast<unsigned long>(t.hours));
            num(static_cast<unsigned long>(t.minutes));
        }
        if (showsecs()) num(static_cast<unsigned long>(t.seconds));
    }
    r.append(numbers, end);
    if (cfg.prvolume) addexptext(r += sep, rep, diskname(index), true);
    if (cfg.prsubdir) addexptext(r += sep, rep, dirpath(owndir(index)));
    if (cfg.prlibname) {
        r += sep;
        if (ismember(f)) {
            const filerec& lib = cat.files[libfile(index)];
            addexptext(r, rep, (std::string(lib.name) + "." + lib.ext).c_str());
        } else if (rep.quoteall) {
            r += "\"\"";
        }
    }
    return r;
}

Extras placeextras(uint16_t index, size_t lastpiece, uint16_t linewidth) {
    const filerec& f = cat.files[index];
    Extras e;
    if (cfg.prcomment && f.comment != nullptr) e.comment = f.comment;
    if (cfg.prcategory && f.category != nullptr) e.category = f.category;
    if (cfg.truncate) return e;
    size_t column = lastpiece;
    if (e.comment != nullptr) {
        size_t n = std::strlen(e.comment);
        e.commentline = !cfg.oneline || column + 2 + n > linewidth;
        column = e.commentline ? n + 5 : column + 2 + n;
    }
    if (e.category != nullptr) e.categoryline = !cfg.oneline || column + 4 + std::strlen(e.category) > linewidth;
    return e;
}

std::string commentpiece(const char* comment, size_t column, uint16_t linewidth) {
    return extrapiece("  ", comment, "", column, linewidth);
}

std::string categorypiece(const char* category, size_t column, uint16_t linewidth) {
    return extrapiece("  (", category, ")", column, linewidth);
}

std::string dbtitle() {
    // The database's name and extension alone, as the file is known.
    std::string name = "DISKOMAT";
    if (cat.dbnamed && cat.dbname != nullptr) {
        HeapText merged(mergespec(cat.dbname, "DISKOMAT.DIR"));
        if (merged) {
            std::string full = merged.get();
            size_t cut = full.find_last_of("\\/:");
            name = cut == std::string::npos ? full : full.substr(cut + 1);
            if (name.empty() || name[0] == '.') name = "DISKOMAT" + name;
            for (char& c : name) c = static_cast<char>(upper(static_cast<uint8_t>(c)));
        }
    }
    return name;
}

std::string headerline(const Report& rep, uint16_t page) {
    std::string name = dbtitle();
    bool wide = cfg.prwidth >= 80;
    int namewidth = rep.lmargin + (wide ? 8 : 2);
    int yearwidth = wide ? 18 : 10;
    const char* prefix = page > 1 && !cfg.pagepause && rep.to == To::report ? "\f " : " ";
    Line line(SIZE_MAX);
    line.add(prefix);
    line.add(name);
    if (static_cast<int>(name.size()) < namewidth) line.blanks(static_cast<size_t>(namewidth) - name.size());
    line.addf(" Listing %2d:%02d  %s %d, ", started.hour, started.minute, monthname(started.month),
              started.day);
    line.addf("%-*dpage %d", yearwidth, started.year, page);
    return line.take();
}

std::string titleline(const Report& rep, ReportMode mode, uint16_t checkdisk) {
    size_t namewidth = rep.lmargin + (cfg.prwidth >= 80 ? 8 : 2);
    std::string blanks(namewidth, ' ');
    switch (mode) {
        case ReportMode::backups: {
            return blanks + "Files on " + (checkdisk < cat.nv ? cat.disks[checkdisk].name : "") +
                   " without current backups";
        }
        case ReportMode::duplicates: return blanks + std::string(15, ' ') + "Duplicate files";
        case ReportMode::unique: return blanks + std::string(16, ' ') + "Unique files";
        default: return "";
    }
}

std::string columnheader() {
    std::string h = "  File name ";
    if (cfg.dupflag) h += " ";
    if (cfg.prsize) h += "    Size";
    if (cfg.prdate) {
        h += showsecs() ? "     Last updated   " : showtime() ? "    Last updated " : "   Updated";
        if (cfg.datestyle == 3) h += " ";
    }
    if (cfg.prvolume) h += "  Disk volume";
    if (cfg.prsubdir) h += " Subdirectory";
    return h;
}
