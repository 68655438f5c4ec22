// The configuration file: a magic line, the two indexing drives, the macro
// texts, Y/N flags, 16-bit little-endian words, the colour table and the
// exception list. Every byte read is outside data: values that would break
// the program later (screen geometry, colour indices, zero-sized tables) are
// kept within what the program can use.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "console/drivecheck.h"
#include "host/ascii.h"
#include "host/files.h"
#include "core/speclist.h"

char* cnfname = nullptr;

namespace {

constexpr char MAGIC[] = "DKMconfig";
constexpr int MACROSIZE = 23;   // 22 characters and the terminator

// The flags in file order.
uint16_t* const fileflags[20] = {
    &con.snow,       &con.rawmode,    &cfg.expert,    &cfg.makebak,  &cfg.libcomments,
    &con.pfibm,      &con.colour,     &cfg.truncate,  &cfg.oneline,  &cfg.pagepause,
    &cfg.dupflag,    &cfg.prsize,     &cfg.prdate,    &cfg.prtime,   &cfg.prsecs,
    &cfg.prvolume,   &cfg.prsubdir,   &cfg.prlibname, &cfg.prcomment, &cfg.prcategory,
};

class Reader {
public:
    explicit Reader(host::InFile& in) : in_(in) {}
    // One byte; false at the end of the file (or a read error).
    bool byte(uint8_t& b) {
        if (pos_ == len_) {
            long n = in_.read(buf_, sizeof buf_);
            if (n <= 0) return false;
            pos_ = 0;
            len_ = static_cast<size_t>(n);
        }
        b = buf_[pos_++];
        return true;
    }
    // A line the way the line reader of text files takes it: bit 7 cleared,
    // at most size - 1 characters (the character after them is dropped and
    // the next line starts behind it); false when the file ends before the
    // line feed.
    bool line(char* out, int size) {
        for (int i = 0; i < size; ++i) {
            uint8_t b;
            if (!byte(b)) {
                out[i] = '\0';
                return false;
            }
            b &= 0x7F;
            out[i] = static_cast<char>(b);
            if (b == '\n') {
                out[i] = '\0';
                return true;
            }
        }
        out[size - 1] = '\0';
        return true;
    }
    // A flag byte; FFh counts as the end of the file.
    bool flag(uint16_t& value) {
        uint8_t b;
        if (!byte(b) || b == 0xFF) return false;
        value = b == 'Y' ? 1 : 0;
        return true;
    }
    bool rawword(uint16_t& value) {
        uint8_t lo, hi;
        if (!byte(lo) || !byte(hi)) return false;
        value = static_cast<uint16_t>(lo | hi << 8);
        return true;
    }
    // A number; FFFFh counts as the end of the file.
    bool word(uint16_t& value) {
        uint16_t w;
        if (!rawword(w) || w == 0xFFFF) return false;
        value = w;
        return true;
    }

private:
    host::InFile& in_;
    uint8_t buf_[512];
    size_t pos_ = 0, len_ = 0;
};

bool readdrives(Reader& r) {
    for (int slot = 0; slot < 2; ++slot) {
        uint8_t b;
        if (!r.byte(b) || b == 0xFF) return false;
        // Only a letter can name a drive; anything else keeps the slot.
        if (std::isalpha(b)) setdrive(slot, host::upper(static_cast<char>(b)));
    }
    return true;
}

bool readmacros(Reader& r) {
    for (int i = 0; i < 26; ++i) {
        char scratch[MACROSIZE];
        char* target = macros[i] ? macros[i] : scratch;
        if (!r.line(target, MACROSIZE)) return false;
    }
    return true;
}

bool readnumbers(Reader& r) {
    uint16_t maxfiles, maxdisks, maxsubdirs;
    if (!r.word(maxfiles)) return false;
    // Tables of no entries cannot take the root entry, a first file or a
    // first disk.
    cfg.maxfiles = maxfiles == 0 ? 1 : maxfiles;
    if (!r.word(maxdisks)) return false;
    cfg.maxdisks = maxdisks == 0 ? 1 : maxdisks;
    if (!r.word(maxsubdirs)) return false;
    cfg.maxsubdirs = maxsubdirs == 0 ? 1 : maxsubdirs;
    if (!r.word(cfg.prwidth) || !r.word(cfg.pagelines) || !r.word(cfg.datestyle)) return false;
    setdatestyle();
    if (!r.word(cfg.lmargin)) return false;
    // The screen geometry sizes the cell array: a mode the console does not
    // have, or rows and columns it cannot lay out, keep the values in force.
    uint16_t segment, mode, rows, columns;
    if (!r.word(segment) || !r.word(mode)) return false;
    if (mode <= static_cast<uint16_t>(ScreenMode::colour)) {
        con.mode = static_cast<ScreenMode>(mode);
        con.segment = segment;
    }
    if (!r.word(rows)) return false;
    if (rows >= 2 && rows <= 200) con.rows = rows;
    if (!r.word(columns)) return false;
    if (columns >= 1 && columns <= 1000) con.columns = columns;
    for (int i = 0; i < 10; ++i) {
        uint16_t reserved;
        if (!r.word(reserved)) return false;
    }
    return true;
}

// The colour values index the adapter's colour map: one out of range keeps
// the value in force.
bool readcolors(Reader& r) {
    uint16_t table[12];
    for (uint16_t& v : table)
        if (!r.rawword(v)) return false;
    for (int i = 0; i < 12; ++i) {
        uint16_t largest = i < 4 ? 3 : 7;
        if (table[i] <= largest) con.colortab[i] = table[i];
    }
    return true;
}

ConfRead readexceptions(Reader& r) {
    freespecs(&cfg.exceptions);
    speclist** tail = &cfg.exceptions;
    for (;;) {
        char name[9], ext[4];
        if (!r.line(name, sizeof name) || !r.line(ext, sizeof ext)) return ConfRead::bad;
        if (name[0] == '\0' && ext[0] == '\0') return ConfRead::ok;
        speclist* entry = newspec(name, ext);
        if (entry == nullptr) return ConfRead::nomemory;
        *tail = entry;
        tail = &entry->next;
    }
}

void putword(std::string& out, uint16_t w) {
    // FFFFh reads back as the end of the file, so the largest value stored
    // is FFFEh.
    if (w == 0xFFFF) w = 0xFFFE;
    out += static_cast<char>(w & 0xFF);
    out += static_cast<char>(w >> 8);
}

void putline(std::string& out, const char* text) {
    out += text;
    out += '\n';
}

void failedread(const char* name) {
    con.mode = con.startmode;
    con.segment = con.startsegment;
    scrclear(To::screen);
    std::snprintf(msgbuf, sizeof msgbuf, "\nError reading configuration file %s", name);
    putmsg(msgbuf, MSG_NOWAIT);
    putmsg("possibly created by a previous version of DISKOMAT?", MSG_QUIET);
}

}  // namespace

ConfRead readconf(host::InFile& in, ConfProgress& progress) {
    Reader r(in);
    char magic[10];
    if (!r.line(magic, sizeof magic) || std::strncmp(magic, MAGIC, 8) != 0) return ConfRead::bad;
    if (!readdrives(r) || !readmacros(r)) return ConfRead::bad;
    for (int i = 0; i < 20; ++i) {
        if (!r.flag(*fileflags[i])) return ConfRead::bad;
        if (fileflags[i] == &con.rawmode) progress.rawread = true;
    }
    for (uint16_t& flag : cfg.libextract)
        if (!r.flag(flag)) return ConfRead::bad;
    uint8_t unused;
    if (!r.byte(unused)) return ConfRead::bad;
    if (!readnumbers(r)) return ConfRead::bad;
    if (!readcolors(r)) return ConfRead::bad;
    progress.colorsread = true;
    return readexceptions(r);
}

int getconf(const char* name) {
    if (chkdrive(name) != 0) return 1;
    std::unique_ptr<host::InFile> in = host::open_in(name);
    if (!in) {
        std::snprintf(msgbuf, sizeof msgbuf, "Configuration file %s not found.\nConfiguration unchanged", name);
        putmsg(msgbuf, MSG_QUIET);
        return 1;
    }
    ConfProgress progress;
    ConfRead result = readconf(*in, progress);
    in.reset();
    // The console follows what was read, as far as it was read.
    if (progress.rawread) conraw(RawMode::raw);
    if (progress.colorsread) {
        scrcolors(1);
        scrattr(Attr::normal);
    }
    if (result == ConfRead::nomemory) {
        putmsg("Out of memory in getconf", 0);
        return 1;
    }
    if (result == ConfRead::bad) {
        failedread(name);
        return 1;
    }
    scrclear(To::screen);
    scrputs("Configuration initialized from file ", To::screen);
    scrline(name, To::screen);
    return 0;
}

std::string confbytes() {
    std::string out;
    putline(out, MAGIC);
    out += idrive.root[0][0];
    out += idrive.root[1][0];
    for (int i = 0; i < 26; ++i) {
        char text[MACROSIZE] = "";
        if (macros[i] != nullptr) std::snprintf(text, sizeof text, "%s", macros[i]);
        putline(out, text);
    }
    for (uint16_t* flag : fileflags) out += *flag ? 'Y' : 'N';
    for (uint16_t flag : cfg.libextract) out += flag ? 'Y' : 'N';
    out += 'N';
    for (uint16_t w : {cfg.maxfiles, cfg.maxdisks, cfg.maxsubdirs, cfg.prwidth, cfg.pagelines, cfg.datestyle,
                       cfg.lmargin, con.segment, static_cast<uint16_t>(con.mode), con.rows, con.columns})
        putword(out, w);
    for (int i = 0; i < 10; ++i) putword(out, 0);
    for (uint16_t w : con.colortab) putword(out, w);
    for (const speclist* e = cfg.exceptions; e != nullptr; e = e->next) {
        putline(out, e->name);
        putline(out, e->ext);
    }
    out += "\n\n";
    return out;
}

int putconf(const char* name) {
    if (blankchk(name)) return 1;
    if (chkdrive(name) != 0) return 1;
    std::unique_ptr<host::OutFile> out = host::open_out(name);
    if (!out) {
        std::snprintf(msgbuf, sizeof msgbuf, "Unable to open %s, configuration info not saved", name);
        putmsg(msgbuf, 0);
        return 1;
    }
    std::string bytes = confbytes();
    // The old file stays in place unless the new one was written whole.
    if (!out->write(bytes.data(), bytes.size()) || !out->commit()) {
        putmsg("Error writing configuration file", 0);
        return 1;
    }
    return 0;
}
