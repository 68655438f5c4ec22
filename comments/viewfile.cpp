// The file viewer of the comment form: a catalogued file's text read from
// the disk in the first indexing drive (once its label says it is the
// right disk), nine lines at a time in the form's help area.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "comments/comments.h"
#include "comments/form.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/settings.h"
#include "disks/disks.h"
#include "host/files.h"
#include "reports/entries.h"
#include "reports/text.h"

namespace {

constexpr int LINE_BYTES = 80;       // lines of at most 79 characters
constexpr int PAGE_LINES = 9;        // rows 14 to 22
constexpr int PROMPT_ROW = 23, PROMPT_COLUMN = 20;

// A name from the catalogue may lead only to the file it names on the
// drive: no component that climbs, and no separator inside a name (a disk
// or a database can hold any byte there).
bool staysondrive(const filerec& f, const std::string& below) {
    if (std::strchr(f.name, '\\') != nullptr || std::strchr(f.ext, '\\') != nullptr) return false;
    return below.find("..") == std::string::npos && below.find('/') == std::string::npos;
}

void prompt(const char* text) {
    scrgoto(PROMPT_COLUMN, PROMPT_ROW, To::screen);
    scrputs(text, To::screen);
    screol(To::screen);
}

uint16_t waitkey() {
    scrcursor(To::screen);
    return getkey();
}

// A line of `n` characters as the screen may show it: one carriage return
// at its end gone, a tab a blank, any other control character (a NUL
// too) a dot.
void showline(char* line, int n) {
    if (n > 0 && line[n - 1] == '\r') line[--n] = '\0';
    for (int i = 0; i < n; ++i) {
        uint8_t c = static_cast<uint8_t>(line[i]);
        if (c == '\t') line[i] = ' ';
        else if (c < 0x20 || c > 0x7E) line[i] = '.';
    }
    scrputs(line, To::screen);
    scrnewline(To::screen);
}

// The disk in the drive is the file's, or has no label to tell.
bool rightdisk(uint16_t index) {
    HeapText label(disklabel(idrive.spec[0]));
    if (!label) return true;
    if (std::strncmp(label.get(), diskname(index), DISKNAME_LEN) == 0) return true;
    std::snprintf(msgbuf, sizeof msgbuf, "Wrong disk, label is %s", label.get());
    putmsg(msgbuf, MSG_BOTTOM | MSG_QUIET | MSG_NAME);
    return false;
}

// Shows the text page by page; false when PF10 ended it early.
bool showtext(host::InFile& file) {
    char line[LINE_BYTES];
    int shown = 0;
    for (;;) {
        int length = 0;
        bool more = getfline(line, sizeof line, file, length) != nullptr;
        // A last line without a line end is text all the same.
        if (!more && length == 0) return true;
        showline(line, length);
        if (!more) return true;
        if (++shown < PAGE_LINES) continue;
        shown = 0;
        if (waitkey() == KEY_PF10) return false;
        scrclrlines(form::HELP_ROW, PROMPT_ROW - 1);
    }
}

}  // namespace

bool viewpath(uint16_t index, std::string& path) {
    const filerec& f = cat.files[index];
    std::string below = "\\";
    if (f.dir != 0) below = std::string(dirpath(f.dir)) + "\\";
    // DOS names "README." and "README" alike; the drives know only the
    // second.
    below += f.name;
    if (f.ext[0] != '\0') below += std::string(".") + f.ext;
    path = std::string(1, idrive.root[0][0]) + ":" + below;
    return staysondrive(f, below);
}

void viewfile(uint16_t index) {
    const filerec& f = cat.files[index];
    // What the drive check or the label lookup has to say goes into the
    // help area, which the form draws again afterwards.
    scrgoto(0, form::HELP_ROW - 1, To::screen);
    if (ismember(f)) {
        putmsg("Sorry, viewing member of library members not implemented", MSG_BOTTOM | MSG_QUIET);
        return;
    }
    if (chkdrive(idrive.root[0]) != 0) return;
    if (!rightdisk(index)) return;
    std::string path;
    std::unique_ptr<host::InFile> file;
    if (viewpath(index, path)) file = host::open_in(path);
    if (!file) {
        std::snprintf(msgbuf, sizeof msgbuf, "File %s not found", path.c_str());
        putmsg(msgbuf, MSG_BOTTOM | MSG_QUIET | MSG_NAME);
        return;
    }
    scrattr(Attr::highlight);
    prompt("PF10 to return, any other to continue");
    scrclrlines(form::HELP_ROW, PROMPT_ROW - 1);
    if (!showtext(*file)) return;
    prompt("PF10 to return");
    while (waitkey() != KEY_PF10) {
    }
}
