// Where a listing goes: the printer, the screen, a disk file or an export
// file, the report state the listing reads, the overwrite question for
// report files, and the quoting of export fields.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "core/catalog.h"
#include "console/drivecheck.h"
#include "host/files.h"
#include "host/printer.h"
#include "reports/pages.h"
#include "reports/reports.h"
#include "reports/text.h"

ReportState rep;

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
bool askexport() {
    rep.exporting = true;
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

void diskfilequestions() {
    scrputs("Do you want headers in disk file? (Y/N) ", To::screen);
    rep.headers = yesno(Offer::yes);
    if (rep.lmargin > 0) {
        scrputs("Do you want left margin allowance in disk file? (Y/N) ", To::screen);
        if (!yesno(rep.headers ? Offer::yes : Offer::no)) rep.lmargin = 0;
    }
}

// The destination key; ESC gives 0.
char askdestination() {
    for (;;) {
        scrputs("Output to Printer, Screen, Disk or Export (P/S/D/E)? ", To::screen);
        uint8_t key = askkey(0xFF);
        if (key == KEY_ESC) return 0;
        if (key == 'P' || key == 'S' || key == 'D' || key == 'E') return static_cast<char>(key);
    }
}

// The writer of the report stream the console hands its report text to.
void writestream(std::string_view text) { std::fwrite(text.data(), 1, text.size(), rep.stream); }

bool openfailed(const char* name) {
    rep.stream = nullptr;
    con.report = nullptr;
    std::snprintf(msgbuf, sizeof msgbuf, "Unable to open %s for output", name);
    putmsg(msgbuf, 0);
    return false;
}

}  // namespace

int openreport(ReportTo to) {
    rep.destination = to == ReportTo::screen ? 'S' : askdestination();
    if (rep.destination == 0) return 1;
    rep.exporting = false;
    rep.headers = true;
    rep.printer = false;
    rep.quoteall = false;
    rep.to = rep.destination == 'S' ? To::screen : To::report;
    HeapText name;
    switch (rep.destination) {
        case 'S':
            rep.lmargin = 0;
            rep.pagelines = static_cast<uint16_t>(con.rows - 1);
            rep.width = static_cast<uint16_t>(con.columns - 1);
            break;
        case 'E':
            if (!askexport()) return 1;
            [[fallthrough]];
        case 'D':
            name = askfilename();
            if (!name) return 1;
            if (rep.destination == 'D') diskfilequestions();
            break;
        default:
            break;
    }
    FILE* stream = nullptr;
    if (rep.destination == 'S') {
        rep.stream = nullptr;
        con.report = nullptr;
        brkflag = 0;
        scrcursor(To::screen);
        return 0;
    }
    if (rep.destination == 'P') {
        stream = host::open_printer();
        rep.printer = stream != nullptr;
        if (stream == nullptr && !openfailed("PRN")) return 1;
    } else {
        if (chkdrive(name.get()) != 0) return 1;
        // Written under a temporary name: the file takes its name only
        // when the listing is complete (closereport).
        rep.file = host::open_out(name.get());
        stream = rep.file ? rep.file->stream() : nullptr;
        if (stream == nullptr) {
            rep.file.reset();
            if (!openfailed(name.get())) return 1;
        }
    }
    rep.stream = stream;
    con.report = writestream;
    std::clearerr(stream);
    brkflag = 0;
    scrcursor(To::screen);
    return 0;
}

bool reporterror() { return rep.stream != nullptr && std::ferror(rep.stream); }

namespace {

bool endstream(bool complete) {
    FILE* stream = rep.stream;
    rep.stream = nullptr;
    con.report = nullptr;
    std::unique_ptr<host::OutFile> file = std::move(rep.file);
    if (stream == nullptr) return true;
    if (rep.printer) {
        rep.printer = false;
        return host::close_printer(stream, !complete);
    }
    // A disk file not complete is dropped, and any old one stays.
    return !complete || file->commit();
}

}  // namespace

bool closereport() { return endstream(true); }

void dropreport() { endstream(false); }

int askoverwrite(const char* name) {
    if (blankchk(name)) return 1;
    if (chkdrive(name) != 0) return 1;
    if (!host::file_exists(name)) return 0;
    scrputs("File ", To::screen);
    scrfield(static_cast<int16_t>(std::strlen(name)), name, To::screen);
    scrputs(" already exists, OK to overwrite it (Y/N)? ", To::screen);
    return yesno(Offer::none) ? 0 : 1;
}

std::string exptext(const char* text, bool quoted) {
    std::string value = text != nullptr ? text : "";
    // A spreadsheet takes a field that starts so as a formula; these come
    // from disks and archives, not from the user.
    if (!value.empty() && std::strchr("=+@\t\r", value[0]) != nullptr) value.insert(0, 1, '\'');
    quoted = quoted || rep.quoteall || value.find(rep.separator) != std::string::npos ||
             value.find('"') != std::string::npos;
    if (!quoted) return value;
    std::string field = "\"";
    for (char c : value) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + '"';
}

void expfield(const char* text, To to) {
    scrputc(static_cast<uint8_t>(rep.separator), to);
    if ((text == nullptr || text[0] == '\0') && !rep.quoteall) return;
    std::string field = exptext(text);
    if (to == To::report) field = streamtext(field);
    scrfield(static_cast<int16_t>(field.size()), field.c_str(), to);
}
