// Catalogues from the shell: the options are read, then each catalogue
// named is read whole into tables made to its own counts and the entries
// or disks asked for are written out (program/shelloutput), or the sources
// are added to one (program/shelladd).
#include "program/shellopts.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "core/catalog.h"
#include "core/names.h"
#include "dbfile/dbfile.h"
#include "host/ascii.h"
#include "host/files.h"
#include "program/shelladd.h"
#include "program/shelloutput.h"
#include "reports/entries.h"
#include "reports/reports.h"

namespace {

enum class Want { none, find, text, volumes, entries, add };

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

// One part of a file spec (the name or the extension) as it is matched
// against every entry of a shelf of catalogues: "*" takes any text, and a
// part without "*" or "?" is the text itself without regard to case, which
// is what the pattern matcher makes of it; only the others go through it.
class SpecPart {
public:
    void set(const char* pattern) {
        pattern_ = pattern;
        kind_ = std::strcmp(pattern, "*") == 0      ? Kind::any
                : std::strpbrk(pattern, "*?") == nullptr ? Kind::plain
                                                         : Kind::pattern;
    }
    bool takes(const char* text) const {
        if (kind_ == Kind::any) return true;
        if (kind_ == Kind::pattern) return wildmatch(pattern_, text) != 0;
        for (const char* p = pattern_;; ++p, ++text) {
            if (host::upper(*text) != *p) return false;
            if (*p == '\0') return true;
        }
    }

private:
    enum class Kind { any, plain, pattern };
    const char* pattern_ = "";
    Kind kind_ = Kind::any;
};

// A file spec as the selection's option 1 takes it, with a directory
// pattern before it when it has one ("\GAMES\*.EXE").
class Spec {
public:
    explicit Spec(const std::string& typed) {
        std::string spec = host::upper(typed);
        size_t cut = spec.find_last_of("\\/");
        if (cut != std::string::npos) {
            dir_ = spec.substr(0, cut);
            for (char& c : dir_)
                if (c == '/') c = '\\';
            if (dir_.empty()) dir_ = "ROOT";
            spec.erase(0, cut + 1);
        }
        splitname(spec.c_str(), name_, ext_);
        name_part_.set(name_);
        ext_part_.set(ext_);
    }
    Spec(const Spec&) = delete;   // the parts point into it
    Spec& operator=(const Spec&) = delete;
    // The directories of the catalogue now read that the directory pattern
    // takes, told once for all their entries.
    void catalogue() {
        dirs_.assign(cat.ns, 1);
        if (dir_.empty()) return;
        for (uint16_t d = 0; d < cat.ns; ++d) dirs_[d] = wildmatch(dir_.c_str(), host::upper(dirpath(d)).c_str());
    }
    bool matches(uint16_t index) const {
        const filerec& f = cat.files[index];
        if (!name_part_.takes(f.name) || !ext_part_.takes(f.ext)) return false;
        const uint16_t d = owndir(index);
        return d < dirs_.size() ? dirs_[d] != 0 : dir_.empty() || wildmatch(dir_.c_str(), "");
    }

private:
    std::string dir_;   // empty: any directory
    char name_[9] = {}, ext_[4] = {};
    SpecPart name_part_, ext_part_;
    std::vector<char> dirs_;
};

// Reads catalogue `name` whole into tables made to its counts, through
// `buffer` (one for every catalogue of a search); false, after the message,
// when it cannot be read.
bool readcatalogue(const std::string& name, std::vector<uint8_t>& buffer) {
    std::unique_ptr<host::InFile> file = host::open_in(name);
    if (!file) {
        std::fprintf(stderr, "diskomat: %s: cannot be opened\n", name.c_str());
        return false;
    }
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
            status = addsources(r.sources, r.to);
        }
        return true;
    }
    if (r.catalogues.empty()) {
        HeapText name(startnames());
        r.catalogues.push_back(name ? name.get() : "DISKOMAT.DIR");
    }
    ShellOutput out(r.form, r.catalogues.size() > 1);
    Spec spec(r.pattern);
    // "*WORD": the word anywhere in the text, as Z's search strings go.
    const std::string word = "*" + host::upper(r.pattern);
    bool found = false, failed = false;
    std::vector<uint8_t> buffer(dbf::READBUF_BYTES);
    for (const std::string& name : r.catalogues) {
        if (!readcatalogue(name, buffer)) {
            failed = true;
            continue;
        }
        out.catalogue(name.substr(name.find_last_of('/') + 1));
        if (r.want == Want::volumes) {
            const std::vector<int32_t> notes = disknotes();
            for (uint16_t d = 0; d < cat.nv; ++d, found = true) out.disk(d, notes[d]);
            continue;
        }
        if (r.want == Want::find) spec.catalogue();
        for (uint16_t i = 0; i < cat.nf; ++i) {
            const filerec& f = cat.files[i];
            if (nameless(f)) continue;
            bool take = r.want == Want::entries ||
                        (r.want == Want::find && spec.matches(i)) ||
                        (r.want == Want::text && textmatches(word.c_str(), f));
            if (!take) continue;
            out.entry(i);
            found = true;
        }
    }
    cat.nv = 0;   // gone without the screen's notice
    freetabs();
    status = failed ? 2 : found ? 0 : 1;
    if (!out.finish()) status = 2;
    return true;
}
