// Where a listing goes: the printer, the screen, a disk file or an export
// file, the report that owns its stream, the overwrite question for report
// files, and the quoting of export fields.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "console/console.h"
#include "core/catalog.h"
#include "console/drivecheck.h"
#include "host/files.h"
#include "host/printer.h"
#include "reports/pages.h"
#include "reports/reports.h"
#include "reports/text.h"

namespace {

constexpr uint16_t EXPORT_PAGELINES = 63000;   // page breaks never happen

// The report file's name; null when the command ends.
HeapText askfilename() {
    for (;;) {
        scrputs("\nEnter disk file name: ", To::screen);
        HeapText name(getname(FILENAME_ROOM, 1));
        if (!name) {
            if (abortflag) return nullptr;
            continue;
        }
        if (askoverwrite(name.get()) == 0) return name;
    }
}

// The separator and quoting of an export; false on ESC.
bool askexport(Report& rep) {
    rep.headers = false;
    rep.lmargin = 0;
    rep.pagelines = EXPORT_PAGELINES;
    scrputs("Enter character to use as field separator (comma, space, tab, etc): ", To::screen);
    uint8_t key = askkey(0xFF);
    if (key == KEY_ESC) return false;
    rep.separator = static_cast<char>(key);
    scrputs("Put quotes around all strings? ", To::screen);
    rep.quoteall = yesno(Offer::no);
    return true;
}

void diskfilequestions(Report& rep) {
    scrputs("Do you want headers in disk file? (Y/N) ", To::screen);
    rep.headers = yesno(Offer::yes);
    if (rep.lmargin > 0) {
        scrputs("Do you want left margin allowance in disk file? (Y/N) ", To::screen);
        if (!yesno(rep.headers ? Offer::yes : Offer::no)) rep.lmargin = 0;
    }
}

// The destination key; false on ESC.
bool askdestination(Destination& out) {
    for (;;) {
        scrputs("Output to Printer, Screen, Disk or Export (P/S/D/E)? ", To::screen);
        switch (askkey(0xFF)) {
            case KEY_ESC: return false;
            case 'P': out = Destination::printer; return true;
            case 'S': out = Destination::screen; return true;
            case 'D': out = Destination::disk; return true;
            case 'E': out = Destination::exported; return true;
            default: break;
        }
    }
}

void openfailed(const char* name) {
    std::snprintf(msgbuf, sizeof msgbuf, "Unable to open %s for output", name);
    putmsg(msgbuf, 0);
}

}  // namespace

int openreport(ReportTo to, Report& rep) {
    rep.destination = Destination::screen;
    if (to == ReportTo::asked && !askdestination(rep.destination)) return 1;
    rep.headers = true;
    rep.quoteall = false;
    // A printer, a disk file and an export are laid out as the settings
    // say; the screen takes its own size below.
    rep.pagelines = cfg.pagelines;
    rep.lmargin = cfg.lmargin;
    rep.width = cfg.prwidth;
    rep.to = rep.destination == Destination::screen ? To::screen : To::report;
    HeapText name;
    switch (rep.destination) {
        case Destination::screen:
            rep.lmargin = 0;
            rep.pagelines = static_cast<uint16_t>(con.rows - 1);
            rep.width = static_cast<uint16_t>(con.columns - 1);
            break;
        case Destination::exported:
            if (!askexport(rep)) return 1;
            [[fallthrough]];
        case Destination::disk:
            name = askfilename();
            if (!name) return 1;
            if (rep.destination == Destination::disk) diskfilequestions(rep);
            break;
        case Destination::printer:
            break;
    }
    if (rep.destination == Destination::printer) {
        FILE* printer = host::open_printer();
        if (printer == nullptr) {
            openfailed("PRN");
            return 1;
        }
        rep.take(printer);
    } else if (rep.destination != Destination::screen) {
        if (chkdrive(name.get()) != 0) return 1;
        // Written under a temporary name: the file takes its name only
        // when the listing is complete (close).
        std::unique_ptr<host::OutFile> file = host::open_out(name.get());
        if (!file || file->stream() == nullptr) {
            openfailed(name.get());
            return 1;
        }
        rep.take(std::move(file));
    }
    brkflag = 0;
    scrcursor(To::screen);
    return 0;
}

namespace {

// The console's report text into `stream`. A record comes in several
// pieces, and only this program writes the stream: no lock is taken for
// each.
void writeto(FILE* stream) {
    std::clearerr(stream);
    con.report = [stream](std::string_view text) { fwrite_unlocked(text.data(), 1, text.size(), stream); };
}

}  // namespace

void Report::take(FILE* printer) {
    printer_ = printer;
    writeto(printer);
}

void Report::take(std::unique_ptr<host::OutFile> file) {
    file_ = std::move(file);
    writeto(file_->stream());
}

bool Report::failed() const {
    FILE* stream = printer_ ? printer_ : file_ ? file_->stream() : nullptr;
    return stream != nullptr && std::ferror(stream);
}

bool Report::end(bool complete) {
    if (printer_ == nullptr && file_ == nullptr) return true;
    con.report = nullptr;
    if (FILE* printer = std::exchange(printer_, nullptr)) return host::close_printer(printer, !complete);
    // A disk file not complete is dropped, and any old one stays.
    std::unique_ptr<host::OutFile> file = std::move(file_);
    return !complete || file->commit();
}

int askoverwrite(const char* name) {
    if (blankchk(name)) return 1;
    if (chkdrive(name) != 0) return 1;
    if (!host::file_exists(name)) return 0;
    scrputs("File ", To::screen);
    scrfield(static_cast<int16_t>(std::strlen(name)), name, To::screen);
    scrputs(" already exists, OK to overwrite it (Y/N)? ", To::screen);
    return yesno(Offer::none) ? 0 : 1;
}

namespace {

// The text with each double quote in it doubled, as a quoted field holds it.
void add_doubling_quotes(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
}

}  // namespace

void addexptext(std::string& out, const Report& rep, const char* text, bool quoted) {
    const std::string_view value = text != nullptr ? text : "";
    // A spreadsheet takes a field that starts so as a formula; these come
    // from disks and archives, not from the user.
    const bool formula = !value.empty() && std::strchr("=+@\t\r", value[0]) != nullptr;
    const bool inner = value.find('"') != std::string_view::npos;
    quoted = quoted || rep.quoteall || inner || value.find(rep.separator) != std::string_view::npos ||
             (formula && rep.separator == '\'');
    if (quoted) out += '"';
    if (formula) out += '\'';
    if (inner) add_doubling_quotes(out, value);
    else out += value;
    if (quoted) out += '"';
}

std::string exptext(const Report& rep, const char* text, bool quoted) {
    std::string field;
    addexptext(field, rep, text, quoted);
    return field;
}

std::string inquotes(const std::string& value) {
    std::string field = "\"";
    add_doubling_quotes(field, value);
    return field + '"';
}

void addexpfield(std::string& record, const Report& rep, const char* text) {
    record += rep.separator;
    if ((text != nullptr && text[0] != '\0') || rep.quoteall) addexptext(record, rep, text);
}

void expfield(const Report& rep, const char* text) {
    std::string field;
    addexpfield(field, rep, text);
    put(rep, field);
}
