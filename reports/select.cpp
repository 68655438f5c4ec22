// Choosing files: the options screen, the question of each option, the
// universal search list reader, and the scan of the whole file table that
// fills the selection list.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "core/catalog.h"
#include "reports/criteria.h"
#include "reports/optionline.h"
#include "reports/text.h"


namespace {

// Turns the options a user types into a list of file indices. selectfiles runs the steps in order:
// readoptions fills sel.options, askvalues puts the answer to each option into a Criteria, and
// scan tests the file table against it and writes the files that pass to cat.sel. The Step result
// steers the way back: ok goes on, esc ends the command and badlist leads to the options screen
// again. A null answer can be an empty line or ESC, and the shared abortflag tells the two apart.
constexpr const char* OPTIONS_SCREEN =
    "Available selection options (-1 through -5 are rejection options):\n"
    "   (-)1 - file names and extensions 7 - size range\n"
    "   (-)2 - subdirectory name         8 - exclude configured exceptions\n"
    "   (-)3 - disk name                 9 - exclude library file members\n"
    "   (-)4 - comment                  10 - only library files and members\n"
    "   (-)5 - category                 11 - name, comment or category\n"
    "      6 - date range\n"
    "Enter list of desired options, 0 or RETURN for all files, ESC to abort:\n";

// These lengths include the terminating null, so each is one more than the characters the user can
// type.
constexpr uint16_t OPTIONLINE_LEN = 79;   // 78 characters
constexpr uint16_t PATTERN_LEN = 65;      // 64 characters
constexpr uint16_t DISKPATTERN_LEN = 12;  // 11 characters
constexpr uint16_t DATE_LEN = 9;          // MM/DD/YY
constexpr uint16_t SEARCH_LEN = 13;       // 12 characters

// badlist comes only from askvalues. It makes selectfiles ask for the list again, or end the
// command when the list was a reused one.
enum class Step { ok, esc, badlist };

// Reads a new option list. false: ESC or a line of separators only (the
// command ends). After a faulty line the screen stays: its message stands
// above the options shown again.
bool readoptions(SelectionState& sel, bool clear) {
    if (clear) scrclear(To::screen);
    for (;;) {
        scrputs(OPTIONS_SCREEN, To::screen);
        HeapText line(getname(OPTIONLINE_LEN, 1));
        if (!line) {
            // On ESC the kept list stays as it was. An empty line is a real answer and stores the
            // single option 0.
            if (abortflag) return false;
            sel.options[0] = 0;
            sel.noptions = 1;
            return true;
        }
        int16_t typed[MAXOPTIONS];
        int n = 0;
        std::string bad;
        switch (readoptionline(line.get(), typed, MAXOPTIONS, n, bad)) {
            case OptionLine::ok:
                // The copy waits until the whole line has parsed, so a faulty line leaves the kept
                // list intact. Later readers go by noptions, since elements past n carry no
                // options. Range and repeats are checked afterwards in askvalues.
                std::memcpy(sel.options, typed, sizeof typed);
                sel.noptions = static_cast<uint16_t>(n);
                return true;
            case OptionLine::toomany:
                putmsg("Too many selection options\n", MSG_NOWAIT);
                break;
            case OptionLine::bad:
                std::snprintf(msgbuf, sizeof msgbuf, "Error, bad selection option %s\n", bad.c_str());
                putmsg(msgbuf, MSG_NOWAIT);
                break;
            case OptionLine::empty:
                what(0);
                return false;
        }
    }
}

// A prompt on a line of its own or followed by the answer.
void prompt(const char* text, bool ownline) {
    if (ownline) scrline(text, To::screen);
    else scrputs(text, To::screen);
}

// A pattern answer; `required` asks again after an empty one.
Step askpattern(const char* text, bool ownline, uint16_t maxlen, bool required, char** out) {
    for (;;) {
        prompt(text, ownline);
        *out = getname(maxlen, 1);
        // When the answer is not required, an empty line leaves *out null and still counts as ok:
        // comment and category use that null for "matches none". abortflag must be tested here
        // too, or ESC would pass for such an answer.
        if (*out != nullptr || !required) return abortflag ? Step::esc : Step::ok;
        if (abortflag) return Step::esc;
    }
}

// A disk pattern lines up with the blank-padded 11-character disk names.
Step askdisk(const char* text, char** out) {
    Step step = askpattern(text, false, DISKPATTERN_LEN, true, out);
    // A pattern that starts with * is kept as typed, because padding would add blanks to what it
    // has to match. Any other is filled up, so "WORK" gets seven blanks to reach 11 characters.
    // Reading the first character is allowed since ok with a required answer means *out is not
    // null.
    if (step != Step::ok || (*out)[0] == '*') return step;
    char padded[DISKNAME_LEN + 1];
    padname(*out, padded);
    // The typed text is released before its pointer is replaced. The padded name lives on the
    // stack, so the criteria need a heap copy of it.
    freestr(out);
    *out = strsave(padded);
    // If no copy could be made, the command ends as it does on ESC.
    return *out != nullptr ? Step::ok : Step::esc;
}

// An empty list is asked for again; only ESC leaves without one.
Step askspecs(const char* text, speclist** out) {
    for (;;) {
        scrline(text, To::screen);
        *out = GET_LIST();
        if (*out != nullptr) return Step::ok;
        if (abortflag) return Step::esc;
    }
}

// Month, day and year typed as MM/DD/YY, packed the DOS way. A year below
// 80 is in the 2000s.
bool readdate(const char* text, uint16_t& packed) {
    int month = 0, day = 0, year = 0;
    if (std::sscanf(text, "%d/%d/%d", &month, &day, &year) != 3) return false;
    // Beyond these the packed fields would run into each other and the
    // range would select nonsense.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || year > 99) return false;
    // Years 80 to 99 become 0 to 19 after subtracting 80, and 00 to 79 become 20 to 99, which fits
    // the seven year bits. For 03/15/24 the year turns into 124, and 44 << 9 | 3 << 5 | 15 gives
    // 22639. With the year on top and the day at the bottom, packed dates compare in calendar
    // order as plain numbers.
    if (year < 80) year += 100;
    packed = static_cast<uint16_t>((year - 80) << 9 | month << 5 | (day & 31));
    return true;
}

// Insists on a date: an empty line repeats the question silently, a malformed one after a message.
// packed is written only when readdate accepts the text.
Step askdate(const char* text, uint16_t& packed) {
    for (;;) {
        scrputs(text, To::screen);
        HeapText answer(getname(DATE_LEN, 1));
        if (!answer) {
            if (abortflag) return Step::esc;
            continue;
        }
        if (readdate(answer.get(), packed)) return Step::ok;
        putmsg("Invalid date format", MSG_NOWAIT);
        scrnewline(To::screen);
    }
}

// getnum returns a number even when the user gives up, so abortflag is tested after each question;
// ESC at the first one skips the second.
Step asksizes(Criteria& c) {
    scrputs("Enter minimum file size", To::screen);
    c.minsize = static_cast<uint32_t>(getnum(0));
    if (abortflag) return Step::esc;
    scrputs("Enter maximum file size", To::screen);
    c.maxsize = static_cast<uint32_t>(getnum(1000000));
    return abortflag ? Step::esc : Step::ok;
}

// get_zip also returns null when memory runs out. abortflag tells that case from ESC, and without
// it the question is simply repeated.
Step asksearch(Criteria& c) {
    for (;;) {
        scrline("Enter universal search strings (one per line, no * needed): ", To::screen);
        c.search = get_zip();
        if (c.search != nullptr) return Step::ok;
        if (abortflag) return Step::esc;
    }
}

// Stores each answer in the field of Criteria that belongs to the option. Options 8, 9 and 10 need
// no value: the active flag that askvalues sets beforehand is all they leave, and the line printed
// only confirms them.
Step askoption(Criteria& c, const SelectionState& sel, int option) {
    switch (option) {
        case 1: return askspecs("Enter file selection specs (one per line):", &c.specs);
        case -1: return askspecs("Enter file rejection specs (one per line):", &c.rejectspecs);
        case 2:
            if (sel.backupcheck)
                scrputs("Subdirectory selection will only be applied to disk being checked for backups\n", To::screen);
            return askpattern("Enter subdirectory name (with leading \\): ", false, PATTERN_LEN, true, &c.subdir);
        case -2:
            return askpattern("Enter subdirectory rejection name (with leading \\):", true, PATTERN_LEN, true,
                              &c.rejectsubdir);
        case 3: return askdisk("Enter disk name: ", &c.disk);
        case -3: return askdisk("Enter disk rejection name: ", &c.rejectdisk);
        case 4:
            return askpattern("Enter comment (* matches any, return matches none): ", false, PATTERN_LEN, false,
                              &c.comment);
        case -4:
            return askpattern("Enter comment to reject (* matches any, return matches none):", true, PATTERN_LEN,
                              false, &c.rejectcomment);
        case 5:
            return askpattern("Enter category (* matches any, return matches none): ", false, PATTERN_LEN, false,
                              &c.category);
        case -5:
            return askpattern("Enter category to reject (* matches any, return matches none):", true, PATTERN_LEN,
                              false, &c.rejectcategory);
        case 6: {
            Step step = askdate("Enter earliest date (MM/DD/YY): ", c.earliest);
            return step == Step::ok ? askdate("Enter latest date (MM/DD/YY): ", c.latest) : step;
        }
        case 7: return asksizes(c);
        case 8: scrline("Configured exceptions will be excluded", To::screen); return Step::ok;
        case 9: scrline("Members of library files will be excluded", To::screen); return Step::ok;
        case 10: scrline("Only library files and members will be included", To::screen); return Step::ok;
        case 11: return asksearch(c);
        default: return Step::ok;   // 0: all files
    }
}

// The question of each option in the order typed; an illegal or repeated
// number ends the list.
Step askvalues(Criteria& c, const SelectionState& sel) {
    // selectfiles passes the same Criteria again after a bad list. Without a fresh start, an
    // option left from the previous try would be reported as a duplicate.
    c.clear();
    for (uint16_t k = 0; k < sel.noptions; ++k) {
        int option = sel.options[k];
        const char* fault = nullptr;
        if (option < MINOPTION || option > MAXOPTION) fault = "Illegal selection option %d\n";
        else if (c.on(option)) fault = "Duplicate selection option %d\n";
        if (fault != nullptr) {
            std::snprintf(msgbuf, sizeof msgbuf, fault, option);
            putmsg(msgbuf, MSG_NOWAIT);
            return Step::badlist;
        }
        // Shifts -5..11 to the elements 0..16: option -5 uses element 0, option 0 element 5 and
        // option 11 element 16. The range test above keeps the index inside the array.
        c.active[option - MINOPTION] = true;
        Step step = askoption(c, sel, option);
        if (step != Step::ok) return step;
    }
    return Step::ok;
}

// n never runs ahead of i, so the list needs at most cat.nf elements, and the indices come out in
// ascending order. sel.nsel changes only after the loop.
void scan(const Criteria& c, SelectionState& sel) {
    scrputs("Selecting...", To::screen);
    uint16_t n = 0;
    for (uint16_t i = 0; i < cat.nf; ++i)
        if (!rejectfile(c, sel, i)) cat.sel[n++] = i;
    sel.nsel = n;
    scrnewline(To::screen);
}

}  // namespace

int selectfiles(SelectionState& sel, ListChoice options) {
    Criteria criteria;   // from the prompts to the end of the scan
    const bool reuse = options == ListChoice::reuse;
    for (bool first = true;; first = false) {
        if (!reuse && !readoptions(sel, first)) return 1;
        Step step = askvalues(criteria, sel);
        if (step == Step::esc) return 1;
        if (step == Step::ok) break;
        // A reused list is not typed again, so another pass would meet the same fault forever.
        if (reuse) return 1;
    }
    scan(criteria, sel);
    if (sel.nsel == 0) {
        putmsg("No files match selection criteria", MSG_QUIET);
        return 1;
    }
    std::snprintf(msgbuf, sizeof msgbuf, "%u files match selection criteria", sel.nsel);
    scrline(msgbuf, To::screen);
    return 0;
}

// Builds the list in the order typed: tail points at the link to fill next, first head itself and
// then the next field of the newest entry.
searchstr* get_zip() {
    searchstr* head = nullptr;
    searchstr** tail = &head;
    for (;;) {
        scrputs("Search string: ", To::screen);
        HeapText typed(getname(SEARCH_LEN, 1));
        if (!typed) {
            // ESC throws away the strings already entered, while an empty line keeps them.
            // freesearch sets head to null, so the return below then yields null.
            if (abortflag) freesearch(&head);
            return head;
        }
        // The smart pointer owns the entry until it is linked. If the text cannot be allocated,
        // the entry is freed on return and freesearch needs to release only the linked ones.
        std::unique_ptr<searchstr, HeapFree> entry(static_cast<searchstr*>(zalloc(sizeof(searchstr))));
        // Two extra bytes hold the leading * and the terminating null: "ABC" becomes "*ABC" and
        // takes five bytes.
        char* text = entry ? static_cast<char*>(zalloc(std::strlen(typed.get()) + 2)) : nullptr;
        if (text == nullptr) {
            putmsg("Out of memory in get_zip", MSG_BOTTOM);
            freesearch(&head);
            return nullptr;
        }
        text[0] = '*';
        std::strcpy(text + 1, typed.get());
        entry->text = text;
        entry->next = nullptr;
        *tail = entry.release();
        tail = &(*tail)->next;
    }
}

void freesearch(searchstr** head) {
    searchstr* p = *head;
    while (p != nullptr) {
        // The link is read before its entry is freed.
        searchstr* next = p->next;
        dkmfree(p->text);
        dkmfree(p);
        p = next;
    }
    *head = nullptr;
}
