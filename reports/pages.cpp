// Page breaks and screen pages as every listing has them: the reader
// browses the screen with PgDn, PgUp, Home and Q; the printer is readied
// before it is written to; Ctrl-C asks whether to stop.
#include "reports/pages.h"

#include "core/settings.h"
#include "console/console.h"
#include "host/cp437.h"
#include "reports/reports.h"

namespace {

// The reader's key below a full screen page, or at the end of the list
// (`atend`). Ctrl-C asks at once whether to stop: Y ends the listing, N
// shows the page again.
Head browsekey(const Pages& p, bool atend) {
    bool firstpage = p.page == 2;
    if (atend) scrputs("\f---End, PgUp or Q for main menu---\t", To::screen);
    else
        scrputs(firstpage ? "\f---Top, PgDn or Q for main menu---\t" : "\f---PgUp/PgDn or Q for main menu---\t",
                To::screen);
    scrcursor(To::screen);
    for (;;) {
        uint16_t key = getkey();
        uint8_t c = static_cast<uint8_t>(key & 0xFF);
        if (c == 'Q' || c == 'q') return Head::end;
        if (key == KEY_PGUP && !firstpage) return Head::back;
        if (key == KEY_HOME) return Head::first;
        if (c == 3) {
            // The answer's line end moves the screen: on N the page is
            // drawn again whole.
            scrcr();
            screol(To::screen);
            scrputs("Abort printing (Y/N)? ", To::screen);
            if (yesno(Offer::none)) return Head::end;
            brkflag = 0;
            return Head::again;
        }
        if (atend) continue;
        if (key == KEY_PGDN) return Head::go_on;
    }
}

}  // namespace

std::string streamtext(const Report& rep, std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (host::is_control(c) && !(rep.exporting() && c == rep.separator)) c = '.';
    return out;
}

void put(const Report& rep, std::string_view text) {
    // The screen shows every byte as its glyph; a file or the printer gets
    // no control byte that came from a disk. A text without one, nearly
    // every line, goes as it is.
    if (rep.to == To::screen || !host::has_control(text)) scrtext(text, rep.to);
    else scrtext(streamtext(rep, text), rep.to);
}

Head pagestart(const Report& rep, Pages& p, bool ask) {
    p.lines = 2;
    if (!rep.headers) return Head::go_on;
    if (rep.printing() && (p.page == 1 || cfg.pagepause)) readyprinter();
    if (rep.to == To::report) return Head::go_on;
    Head wanted = Head::go_on;
    if (p.shownone && ask) {
        wanted = browsekey(p, false);
        if (wanted == Head::end) return wanted;
        if (wanted == Head::back) p.page = static_cast<uint16_t>(p.page - 2);
        if (wanted == Head::again) p.page = static_cast<uint16_t>(p.page - 1);
        if (wanted == Head::first) p.page = 1;
    }
    p.shownone = true;
    scrclear(To::screen);
    return wanted;
}

Head listend(const Report& rep, Pages& p) {
    if (rep.to == To::report) return Head::end;
    if (p.page == 2) {
        anykeymenu();
        return Head::end;
    }
    Head h = browsekey(p, true);
    if (h == Head::first) p.page = 1;
    if (h == Head::back) p.page = static_cast<uint16_t>(p.page - 2);
    if (h == Head::again) p.page = static_cast<uint16_t>(p.page - 1);
    return h;
}

bool abortasked(int row) {
    if (row >= 0) {
        scrgoto(0, row, To::screen);
        screol(To::screen);
    } else {
        scrnewline(To::screen);
    }
    scrputs("Abort printing (Y/N)? ", To::screen);
    if (yesno(Offer::none)) return true;
    brkflag = 0;
    if (row >= 0) {
        scrgoto(0, row, To::screen);
        screol(To::screen);
    }
    return false;
}

void outputerror() { putmsg("Output error (full disk?)", 0); }

bool streamfailed(const Report& rep) {
    if (!rep.failed()) return false;
    outputerror();
    return true;
}

bool recorddone(const Report& rep) {
    keywaiting();
    return !streamfailed(rep);
}

int resumeat(const uint16_t* list, int position, Head h) {
    if (h == Head::first) return 0;
    if (h == Head::back) return prevpage(list, position) + 1;
    if (h == Head::again) {
        int p = position - 1;
        while (p > 0 && !(list[p] & PAGEMARK)) --p;
        return p;
    }
    return position;
}

void endreport(Report& rep) {
    if (rep.to == To::screen) return;
    if (rep.headers && !cfg.pagepause) scrputs("\f\r", To::report);
    if (!rep.close()) outputerror();
}
