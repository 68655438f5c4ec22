// Catalogues from the shell. Each catalogue named is read whole into tables
// made to its own counts, then its entries or disks are written one a line:
// plain text, RFC 4180 records with a header row (--csv) or one JSON object
// a line (--json). Names, paths and comments are code page 437 and go out as
// UTF-8, so no byte of a disk reaches the terminal as a control character.
#include "program/shellopts.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "core/catalog.h"
#include "core/names.h"
#include "core/runstart.h"
#include "dbfile/dbfile.h"
#include "disks/disks.h"
#include "host/drives.h"
#include "host/terminal.h"
#include "host/ascii.h"
#include "host/cp437.h"
#include "host/files.h"
#include "reports/entries.h"
#include "reports/reports.h"

namespace {

enum class Want { none, find, text, volumes, entries, add };
enum class Form { text, csv, json };

struct Request {
    Want want = Want::none;
    Form form = Form::text;
    std::string pattern;                 // --find's or --text's
    std::vector<std::string> catalogues;
    std::vector<std::string> sources;    // --add's
    std::string to;                      // --add's catalogue
};

constexpr const char* USAGE_LINE =
    "Usage: diskomat --find PATTERN | --text WORD | --volumes | --export [--csv | --json] [CATALOGUE...]\n"
    "       diskomat --add SOURCE... --to CATALOGUE\n";

bool usage(const char* why, const char* what) {
    std::fprintf(stderr, "diskomat: %s%s\n%s", why, what, USAGE_LINE);
    return false;
}

// The options; false (after the message) on a usage error.
bool parse(int argc, char** argv, Request& r) {
    bool names = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (names || arg.empty() || arg[0] != '-' || arg == "-") {
            r.catalogues.push_back(arg);
        } else if (arg == "--") {
            names = true;
        } else if (arg == "--find" || arg == "-f" || arg == "--text") {
            if (i + 1 >= argc) return usage("a pattern must follow ", arg.c_str());
            r.want = arg == "--text" ? Want::text : Want::find;
            r.pattern = argv[++i];
        } else if (arg == "--add") {
            r.want = Want::add;
            while (i + 1 < argc && argv[i + 1][0] != '-') r.sources.push_back(argv[++i]);
            if (r.sources.empty()) return usage("a source must follow ", arg.c_str());
        } else if (arg == "--to") {
            if (i + 1 >= argc) return usage("a catalogue must follow ", arg.c_str());
            r.to = argv[++i];
        } else if (arg == "--volumes") {
            r.want = Want::volumes;
        } else if (arg == "--export") {
            r.want = Want::entries;
        } else if (arg == "--csv") {
            r.form = Form::csv;
        } else if (arg == "--json") {
            r.form = Form::json;
        } else {
            return usage("unknown option ", arg.c_str());
        }
    }
    return true;
}

bool asked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--find" || arg == "-f" || arg == "--text" || arg == "--volumes" || arg == "--export" ||
            arg == "--add")
            return true;
    }
    return false;
}

// A file spec as the selection's option 1 takes it, with a directory
// pattern before it when it has one ("\GAMES\*.EXE").
struct Spec {
    std::string dir;                 // empty: any directory
    char name[9] = {}, ext[4] = {};
    explicit Spec(const std::string& typed) {
        std::string spec = host::upper(typed);
        size_t cut = spec.find_last_of("\\/");
        if (cut != std::string::npos) {
            dir = spec.substr(0, cut);
            for (char& c : dir)
                if (c == '/') c = '\\';
            if (dir.empty()) dir = "ROOT";
            spec.erase(0, cut + 1);
        }
        splitname(spec.c_str(), name, ext);
    }
    bool matches(uint16_t index) const {
        const filerec& f = cat.files[index];
        if (!wildmatch(name, f.name) || !wildmatch(ext, f.ext)) return false;
        return dir.empty() || wildmatch(dir.c_str(), host::upper(dirpath(owndir(index))).c_str());
    }
};

// ---- writing ----------------------------------------------------------

// Code page 437 as UTF-8 onto `out`, trailing blanks of a DOS name dropped.
void addutf8(std::string& out, const char* text, bool trim = false) {
    if (text == nullptr) return;
    size_t n = std::strlen(text);
    if (trim)
        while (n > 0 && text[n - 1] == ' ') --n;
    // Plain ASCII, nearly all of a name, goes over a run at a time.
    for (size_t i = 0; i < n;) {
        size_t run = i + host::printable_run(text + i, n - i);
        out.append(text + i, run - i);
        if (run < n) host::append_glyph(out, static_cast<uint8_t>(text[run++]));
        i = run;
    }
}

std::string utf8(const char* text, bool trim = false) {
    std::string out;
    addutf8(out, text, trim);
    return out;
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

// Two digits of `v` at `p` (a DOS field never needs more).
void two(char* p, unsigned v) {
    p[0] = static_cast<char>('0' + v / 10 % 10);
    p[1] = static_cast<char>('0' + v % 10);
}

// A DOS date as YYYY-MM-DD and a DOS time as HH:MM:SS onto `out`.
void adddate(std::string& out, uint16_t date) {
    char text[10];
    unsigned year = 1980u + (date >> 9);
    two(text, year / 100);
    two(text + 2, year % 100);
    text[4] = text[7] = '-';
    two(text + 5, (date >> 5) & 15u);
    two(text + 8, date & 31u);
    out.append(text, sizeof text);
}

void addtime(std::string& out, uint16_t time) {
    char text[8];
    two(text, time >> 11);
    text[2] = text[5] = ':';
    two(text + 3, (time >> 5) & 63u);
    two(text + 6, (time & 31u) * 2);
    out.append(text, sizeof text);
}

std::string isodate(uint16_t date) {
    std::string text;
    adddate(text, date);
    return text;
}

std::string isotime(uint16_t time) {
    std::string text;
    addtime(text, time);
    return text;
}

// Standard output through one large buffer: a catalogue is thousands of
// lines.
class Stdout {
public:
    ~Stdout() { flush(); }
    // `text`, then `end`: a line, or the first piece of one.
    void write(const std::string& text, const char* end = "\n") {
        buffer_ += text;
        buffer_ += end;
        if (buffer_.size() >= (1u << 16)) flush();
    }
    // A line that `fill` appends straight to the buffer.
    template <typename Fill>
    void writeline(Fill fill) {
        fill(buffer_);
        buffer_ += '\n';
        if (buffer_.size() >= (1u << 16)) flush();
    }
    void flush() {
        if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        buffer_.clear();
    }

private:
    std::string buffer_;
};
Stdout standard_output;

// One record: its fields by name, in order.
using Record = std::vector<std::pair<const char*, std::string>>;

class Output {
public:
    Output(Form form, bool many) : form_(form), many_(many) {}
    // A record: `text` appends the plain line to a string; `fields` makes
    // its fields (only the forms that have them ask), `numbers` names those
    // that JSON gives as numbers.
    template <typename Text, typename Fields>
    void put(const std::string& catalogue, Text text, Fields fields, std::initializer_list<const char*> numbers) {
        if (form_ == Form::text) {
            standard_output.writeline([&](std::string& line) {
                if (many_) (line += catalogue) += ": ";
                text(line);
            });
            return;
        }
        const Record r = fields();
        if (form_ == Form::csv) {
            std::string line;
            if (!headed_) {
                for (size_t i = 0; i < r.size(); ++i) line += std::string(i ? "," : "") + r[i].first;
                standard_output.write(line, "\r\n");
                headed_ = true;
                line.clear();
            }
            for (size_t i = 0; i < r.size(); ++i) line += (i ? "," : "") + csvfield(r[i].second);
            standard_output.write(line, "\r\n");
            return;
        }
        std::string line = "{";
        for (size_t i = 0; i < r.size(); ++i) {
            bool number = false;
            for (const char* n : numbers) number = number || std::strcmp(n, r[i].first) == 0;
            line += std::string(i ? "," : "") + jsonstring(r[i].first) + ":" +
                    (number ? r[i].second : jsonstring(r[i].second));
        }
        standard_output.write(line + "}");
    }

private:
    Form form_;
    bool many_;
    bool headed_ = false;
};

// The texts that many entries share, made once for each catalogue read:
// every directory's path ("\" for the root, else the directory and "\")
// and every disk's name, as the lines show them.
class SharedTexts {
public:
    SharedTexts() {
        paths_.reserve(cat.ns);
        for (uint16_t d = 0; d < cat.ns; ++d) {
            const char* dir = dirpath(d);
            paths_.push_back(std::strcmp(dir, "Root") == 0 ? "\\" : utf8(dir) + "\\");
        }
        disks_.reserve(cat.nv);
        for (uint16_t v = 0; v < cat.nv; ++v) disks_.push_back(utf8(cat.disks[v].name, true));
    }
    // Where entry `index` stands.
    const std::string& path(uint16_t index) const {
        const uint16_t dir = owndir(index);
        return dir < paths_.size() ? paths_[dir] : root_;
    }
    const std::string& disk(uint16_t index) const {
        const uint16_t v = diskof(cat.files[index]);
        return v < disks_.size() ? disks_[v] : none_;
    }

private:
    std::vector<std::string> paths_, disks_;
    const std::string root_ = "\\", none_;
};

std::string archiveof(uint16_t index) {
    if (!ismember(cat.files[index])) return "";
    const filerec& lib = cat.files[libfile(index)];
    return utf8(lib.name) + "." + utf8(lib.ext);
}

void putentry(Output& out, const std::string& catalogue, const SharedTexts& shared, uint16_t index) {
    const filerec& f = cat.files[index];
    // The plain line, written in one piece into the output: a search may
    // write thousands.
    auto text = [&](std::string& line) {
        line += shared.disk(index);
        line += ':';
        line += shared.path(index);
        addutf8(line, f.name);
        if (f.ext[0] != '\0') {
            line += '.';
            addutf8(line, f.ext);
        }
        if (ismember(f)) (line += '[') += archiveof(index) + ']';
        char digits[12];
        line += ' ';
        line.append(digits, std::to_chars(digits, digits + sizeof digits, f.size).ptr);
        line += ' ';
        adddate(line, f.date);
        line += ' ';
        addtime(line, f.time);
    };
    out.put(catalogue, text,
            [&] {
                return Record{{"catalogue", catalogue},
                              {"disk", shared.disk(index)},
                              {"path", shared.path(index)},
                              {"name", utf8(f.name)},
                              {"extension", utf8(f.ext)},
                              {"archive", archiveof(index)},
                              {"size", std::to_string(f.size)},
                              {"date", isodate(f.date)},
                              {"time", isotime(f.time)},
                              {"comment", utf8(f.comment)},
                              {"category", utf8(f.category)}};
            },
            {"size"});
}

// Disk `d`, with the comment of entry `note` (-1 for none).
void putdisk(Output& out, const std::string& catalogue, uint16_t d, int32_t note) {
    const diskrec& disk = cat.disks[d];
    const char* comment = note < 0 ? nullptr : cat.files[note].comment;
    std::string name = utf8(disk.name, true);
    const std::string text = name + " " + std::to_string(disk.free) + " " + std::to_string(disk.total) + " " +
                             std::to_string(disk.files) + " " + std::to_string(disk.subdirs) + " " +
                             isodate(disk.indexed) + " " + std::string(1, disk.boot) + (comment ? " " + utf8(comment) : "");
    out.put(catalogue, [&text](std::string& line) { line += text; },
            [&] {
                return Record{{"catalogue", catalogue},
                              {"disk", name},
                              {"free", std::to_string(disk.free)},
                              {"total", std::to_string(disk.total)},
                              {"files", std::to_string(disk.files)},
                              {"subdirectories", std::to_string(disk.subdirs)},
                              {"indexed", isodate(disk.indexed)},
                              {"bootable", std::string(1, disk.boot)},
                              {"comment", utf8(comment)}};
            },
            {"free", "total", "files", "subdirectories"});
}

// Reads catalogue `name` whole into tables made to its counts; false, after
// the message, when it cannot be read.
bool readcatalogue(const std::string& name) {
    std::unique_ptr<host::InFile> file = host::open_in(name);
    if (!file) {
        std::fprintf(stderr, "diskomat: %s: cannot be opened\n", name.c_str());
        return false;
    }
    std::vector<uint8_t> buffer(dbf::READBUF_BYTES);
    dbf::DbIn in(*file, buffer.data(), buffer.size());
    LoadReport report;
    bool release1 = false;
    LoadStatus status = dbhead(in, report, release1);
    if (status == LoadStatus::ok) status = dbsizedbody(in, report, release1);
    if (status == LoadStatus::ok) return true;
    std::fprintf(stderr, "diskomat: %s: %s\n", name.c_str(),
                 status == LoadStatus::notdb       ? "not a DISKOMAT database"
                 : status == LoadStatus::nomemory ? "not enough memory to read it"
                                                  : "damaged, it cannot be read whole");
    return false;
}

// ---- adding disks ---------------------------------------------------------

// The drive the sources are read through, one after another.
constexpr char SOURCE_DRIVE = 'A';

// The name a disk without a label gets: its source's file or folder name
// without extension, upper case, cut to 11, as a user would type it at E.
std::string sourcename(std::string source) {
    while (source.size() > 1 && source.back() == '/') source.pop_back();
    std::string base = source.substr(source.find_last_of('/') + 1);
    // One image of an archive of several ("DISKS.ZIP:GAME2.IMG") is named
    // after the image.
    if (!host::file_exists(source) && base.find(':') != std::string::npos) base = base.substr(base.rfind(':') + 1);
    base = base.substr(0, base.rfind('.') == 0 ? std::string::npos : base.rfind('.'));
    return host::upper(base).substr(0, DISKNAME_LEN);
}

// The catalogue to add to, read as the configuration allows; false (after
// the message) when a file is there that cannot be read: it must not be
// overwritten.
bool loadtarget(const std::string& to) {
    if (!host::file_exists(to)) return true;
    std::unique_ptr<host::InFile> file = host::open_in(to);
    std::vector<uint8_t> buffer(dbf::READBUF_BYTES);
    if (file) {
        freeall();   // the loader reads into empty tables
        dbf::DbIn in(*file, buffer.data(), buffer.size());
        LoadReport report;
        if (dbread(in, report) == LoadStatus::ok) {
            rememberdbfile(to.c_str());
            return true;
        }
    }
    std::fprintf(stderr, "diskomat: %s: cannot be read, nothing added\n", to.c_str());
    return false;
}

// A file name found by a pattern as a terminal may show it: a control
// byte in it is a '?', never a command to the terminal.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

// The line on a terminal's standard error that shows the disk being read
// and its entries so far, drawn at most ten times a second and wiped
// before any message and at the end.
class ProgressLine {
public:
    ProgressLine() : shown_(host::errors_on_terminal()) {}
    ~ProgressLine() { wipe(); }
    // What drive A is reading now.
    AddProgress disk(const std::string& source) {
        if (!shown_) return {};
        return [this, shown = printable(source)](unsigned entries) {
            const auto now = std::chrono::steady_clock::now();
            if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
            last_ = now;
            drawn_ = true;
            std::fprintf(stderr, "\r\x1b[K%s: %u entries", shown.c_str(), entries);
            std::fflush(stderr);
        };
    }
    void wipe() {
        if (!drawn_) return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }

private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

int addsources(const Request& r) {
    host::quiet_console();
    startnow();   // the date the disks are indexed on
    HeapText dbname(startnames());
    confdefaults();
    getconf(cnfname);
    if (!alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks)) {
        std::fprintf(stderr, "diskomat: not enough memory for the catalogue\n");
        return 2;
    }
    initroot();
    if (!loadtarget(r.to)) return 2;
    int status = 0;
    bool added = false, stop = false;
    ProgressLine progress;
    for (const std::string& given : r.sources) {
        std::vector<std::string> sources{given};
        if (given.find_first_of("*?") != std::string::npos) sources = host::pattern_sources(given);
        for (size_t i = 0; i < sources.size(); ++i) {
            const std::string source = sources[i];   // a copy: the list may grow
            host::map_drive(SOURCE_DRIVE, source);
            host::Drive* drive = host::drive(SOURCE_DRIVE);
            // One image of an archive of several is named after the image.
            auto disk = [&] {
                std::string image = drive->disk_source();
                return image.empty() ? source : image;
            };
            std::string why;
            Added a = addunattended(SOURCE_DRIVE, [&] { return sourcename(disk()); }, why, progress.disk(source));
            progress.wipe();
            if (a == Added::added || a == Added::replaced) {
                added = true;
                // An archive of several images is one disk per image.
                std::string next = drive->next_in_source();
                if (!next.empty()) sources.insert(sources.begin() + static_cast<std::ptrdiff_t>(i) + 1, next);
                continue;
            }
            // A drive not ready says what its source is itself.
            if (a == Added::notready) std::fprintf(stderr, "diskomat: %s\n", printable(why).c_str());
            else std::fprintf(stderr, "diskomat: %s: %s\n", printable(disk()).c_str(), why.c_str());
            if (a == Added::full) {
                status = 1;
                stop = true;
                break;
            }
            status = 2;
        }
        if (stop) break;
    }
    if (added) {
        const bool rotate = cfg.makebak && knowndbfile(r.to.c_str());
        HeapText bak(mergespec(".BAK", r.to.c_str()));
        auto between = [&](bool written) {
            return !written || !rotate || (bak && host::backup_file(r.to, bak.get()) == host::BackupResult::made);
        };
        if (dbsave(r.to.c_str(), between) != Saved::ok) {
            std::fprintf(stderr, "diskomat: %s: could not be saved, it is as it was\n", r.to.c_str());
            status = 2;
        }
    }
    cat.nv = 0;   // gone without the screen's notice
    freetabs();
    return status;
}

}  // namespace

bool shelloptions(int argc, char** argv, int& status) {
    if (!asked(argc, argv)) return false;
    Request r;
    if (!parse(argc, argv, r)) {
        status = 2;
        return true;
    }
    if (r.want == Want::add) {
        if (r.to.empty()) {
            usage("--add needs ", "--to CATALOGUE");
            status = 2;
        } else {
            status = addsources(r);
        }
        return true;
    }
    if (r.catalogues.empty()) {
        HeapText name(startnames());
        r.catalogues.push_back(name ? name.get() : "DISKOMAT.DIR");
    }
    Output out(r.form, r.catalogues.size() > 1);
    const Spec spec(r.pattern);
    // "*WORD": the word anywhere in the text, as Z's search strings go.
    const std::string word = "*" + host::upper(r.pattern);
    bool found = false, failed = false;
    for (const std::string& name : r.catalogues) {
        if (!readcatalogue(name)) {
            failed = true;
            continue;
        }
        const std::string shown = name.substr(name.find_last_of('/') + 1);
        if (r.want == Want::volumes) {
            const std::vector<int32_t> notes = disknotes();
            for (uint16_t d = 0; d < cat.nv; ++d, found = true) putdisk(out, shown, d, notes[d]);
            continue;
        }
        const SharedTexts shared;
        for (uint16_t i = 0; i < cat.nf; ++i) {
            const filerec& f = cat.files[i];
            if (nameless(f)) continue;
            bool take = r.want == Want::entries ||
                        (r.want == Want::find && spec.matches(i)) ||
                        (r.want == Want::text && textmatches(word.c_str(), f));
            if (!take) continue;
            putentry(out, shown, shared, i);
            found = true;
        }
    }
    cat.nv = 0;   // gone without the screen's notice
    freetabs();
    status = failed ? 2 : found ? 0 : 1;
    standard_output.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = 2;
    return true;
}
