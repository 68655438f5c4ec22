// The comment form: C selects and sorts files, then shows them one at a
// time; the user types a new comment and category (or copies the file's
// own or the last ones stored), stores them and moves on, forward or
// backward, and may look at the file's text on the way.
#include <cstring>

#include "comments/comments.h"
#include "comments/fieldedit.h"
#include "comments/form.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "reports/reports.h"
#include "reports/text.h"

namespace {

constexpr const char* NOMEMORY = "Out of memory in addcom";

constexpr uint16_t pf(int n) { return static_cast<uint16_t>((0x3A + n) << 8); }
constexpr uint16_t KEY_LINEFEED = 10;   // Ctrl-Enter

// The key help or the macro table: kept from one run of C to the next.
bool macrotable = false;

enum class Field { comment, category };
enum class Next { stay, move, end };

bool has(const char* text) { return text != nullptr && text[0] != '\0'; }

struct Editor {
    explicit Editor(ReportChoices& kept) : choices(kept) {}
    ReportChoices& choices;   // the selection walked, its options and sort keys
    // The four texts of a run: the copy buffer (what was stored last) and
    // the new texts being typed.
    HeapText copycomment, copycategory, newcomment, newcategory;
    EditField comment{}, category{};
    Field field = Field::comment;
    bool insert = false;
    int direction = 1;
    int32_t position = 0;   // in the selection list

    bool allocated() {
        for (HeapText* t : {&copycomment, &copycategory, &newcomment, &newcategory}) {
            t->reset(static_cast<char*>(zalloc(TEXTBUF)));
            if (!*t) return false;
        }
        comment.text = newcomment.get();
        category.text = newcategory.get();
        return true;
    }
    EditField& edited() { return field == Field::comment ? comment : category; }
    const EditField& edited() const { return field == Field::comment ? comment : category; }
    int row() const { return field == Field::comment ? form::COMMENT_ROW : form::CATEGORY_ROW; }
    uint16_t index() const { return selindex(cat.sel[position]); }
};

// The editor whose form is on the screen, for putting it back when the
// terminal lost it.
Editor* onscreen = nullptr;

void drawnew(const Editor& e) {
    form::drawtext(form::VALUE_COLUMN, form::COMMENT_ROW, e.comment.text);
    form::drawtext(form::VALUE_COLUMN, form::CATEGORY_ROW, e.category.text);
}

// The whole form again, with what is being typed.
void redraw(const Editor& e) {
    form::drawscreen(macrotable, e.direction, e.insert);
    form::drawfile(e.index(), e.copycomment.get(), e.copycategory.get());
    drawnew(e);
}

void showfile(Editor& e) {
    form::drawfile(e.index(), e.copycomment.get(), e.copycategory.get());
    fieldset(e.comment, nullptr);
    fieldset(e.category, nullptr);
    drawnew(e);
    e.field = Field::comment;
}

// A new text from the file's own, or else from the copy buffer.
void copyinto(EditField& f, const char* own, const char* copy) { fieldset(f, has(own) ? own : copy); }

void deletetext(char** text, int row) {
    if (!has(*text)) return;
    freestr(text);
    form::drawtext(form::VALUE_COLUMN, row, "(deleted)");
    cat.unsaved = true;
}

// Stores a typed text as the entry's own and in the copy buffer; an empty
// one leaves the entry's as it is. False when memory ran out: the entry
// then keeps the text it had.
bool store(char* typed, char** own, char* copy) {
    size_t n = std::strlen(typed);
    while (n > 0 && typed[n - 1] == ' ') typed[--n] = '\0';
    if (n == 0) return true;
    if (!takename(*own, strsave(typed))) return false;
    std::strcpy(copy, typed);
    cat.unsaved = true;
    return true;
}

bool storeboth(Editor& e) {
    filerec& f = cat.files[e.index()];
    if (store(e.comment.text, &f.comment, e.copycomment.get()) &&
        store(e.category.text, &f.category, e.copycategory.get()))
        return true;
    putmsg(NOMEMORY, MSG_BOTTOM);
    return false;
}

// The step to the next file in the search direction. Past either end of
// a selection made by file specs alone, new specs are asked for and the
// walk starts again; false when the command ends.
bool advance(Editor& e) {
    e.position += e.direction;
    const SelectionState& sel = e.choices.selection;
    if (e.position >= 0 && e.position < sel.nsel) return true;
    if (sel.noptions != 1 || sel.options[0] != 1) {
        putmsg("No more files match specification", MSG_BOTTOM | MSG_QUIET);
        return false;
    }
    scrattr(Attr::normal);
    scrclrlines(form::HELP_ROW, con.rows - 1);
    scrputs("No more matching files, enter new filespec or ", To::screen);
    scrline("ESC to abort", To::screen);
    if (selectfiles(e.choices.selection, ListChoice::reuse) != 0 || sortfiles(e.choices, ListChoice::reuse) != 0)
        return false;
    e.position = 0;
    e.direction = 1;
    form::drawscreen(macrotable, e.direction, e.insert);
    return true;
}

// Alt and a letter key: that letter's macro onto the category.
bool altmacro(Editor& e, uint16_t key) {
    int letter = altletter(static_cast<uint8_t>(key >> 8));
    if (letter == 0) return false;
    fieldappendmacro(e.category, macros[letter - 1]);
    e.field = Field::category;
    drawnew(e);
    return true;
}

// Keys that move the cursor or change the edited text.
bool editkey(Editor& e, uint16_t key) {
    EditField& f = e.edited();
    switch (key) {
        case KEY_LEFT: fieldleft(f); return true;
        case KEY_RIGHT: fieldright(f); return true;
        case KEY_CTRL_LEFT: fieldwordleft(f); return true;
        case KEY_CTRL_RIGHT: fieldwordright(f); return true;
        case KEY_HOME: fieldhome(f); return true;
        case KEY_END: fieldend(f); return true;
        case KEY_DEL: fielddelete(f); break;
        case KEY_BACKSPACE: fieldbackspace(f); break;
        case KEY_CTRL_END: fielddeleteend(f); break;
        default: return false;
    }
    drawnew(e);
    return true;
}

Next onkey(Editor& e, uint16_t key) {
    filerec& f = cat.files[e.index()];
    switch (key) {
        case pf(1):
            copyinto(e.comment, f.comment, e.copycomment.get());
            e.field = Field::comment;
            break;
        case pf(2):
            copyinto(e.category, f.category, e.copycategory.get());
            e.field = Field::category;
            break;
        case pf(3):
            copyinto(e.comment, f.comment, e.copycomment.get());
            copyinto(e.category, f.category, e.copycategory.get());
            e.field = Field::comment;
            break;
        case pf(4): return Next::move;
        case pf(5): return storeboth(e) ? Next::move : Next::end;
        case pf(6): deletetext(&f.comment, form::CURRENT_ROW); return Next::stay;
        case pf(7): deletetext(&f.category, form::CURRENT_ROW + 1); return Next::stay;
        case pf(8):
            e.direction = -e.direction;
            form::drawstatus(e.direction, e.insert);
            return Next::stay;
        case pf(9):
            viewfile(e.index());
            // A long message may have moved the screen: all of it again.
            redraw(e);
            return Next::stay;
        case pf(10): return Next::end;
        case KEY_SHIFT_PF1:
        case KEY_ALT_PF1:
            macrotable = !macrotable;
            form::drawhelp(macrotable);
            return Next::stay;
        case ctrlkey('R'):
            form::drawscreen(macrotable, e.direction, e.insert);
            showfile(e);
            return Next::stay;
        case KEY_ENTER:
            e.field = e.field == Field::comment ? Field::category : Field::comment;
            fieldend(e.edited());
            return Next::stay;
        case KEY_INS:
            e.insert = !e.insert;
            form::drawstatus(e.direction, e.insert);
            return Next::stay;
        case KEY_ESC:
        case KEY_LINEFEED: scrbeep(); return Next::stay;
        default:
            if (editkey(e, key)) return Next::stay;
            if ((key & 0xFF) == 0) {
                if (!altmacro(e, key)) scrbeep();
            } else if (!fieldtype(e.edited(), static_cast<char>(key & 0xFF), e.insert)) {
                scrbeep();
            } else {
                drawnew(e);
            }
            return Next::stay;
    }
    // The copy keys: the texts as copied, the cursor after the edited one.
    drawnew(e);
    return Next::stay;
}

void placecursor(const Editor& e) {
    scrgoto(form::VALUE_COLUMN + static_cast<int>(e.edited().cursor), e.row(), To::screen);
    scrcursor(To::screen);
}

// While a key is awaited, a screen the terminal lost comes back whole.
struct RedrawWhileWaiting {
    explicit RedrawWhileWaiting(Editor& e) {
        onscreen = &e;
        con.redraw = [] {
            redraw(*onscreen);
            placecursor(*onscreen);
        };
    }
    ~RedrawWhileWaiting() {
        con.redraw = nullptr;
        onscreen = nullptr;
    }
};

uint16_t waitkey(Editor& e) {
    placecursor(e);
    RedrawWhileWaiting redrawing(e);
    return getkey();
}

// Keys for the file shown until one moves on or ends the command.
Next editfile(Editor& e) {
    showfile(e);
    for (;;) {
        Next next = onkey(e, waitkey(e));
        if (next != Next::stay) return next;
    }
}

}  // namespace

void addcom(ReportChoices& choices) {
    choices.selection.backupcheck = false;
    if (selectfiles(choices.selection, ListChoice::ask) != 0 || sortfiles(choices, ListChoice::ask) != 0) return;
    Editor e(choices);
    if (!e.allocated()) {
        putmsg(NOMEMORY, MSG_BOTTOM);
        return;
    }
    form::drawscreen(macrotable, e.direction, e.insert);
    while (editfile(e) == Next::move && advance(e)) {
    }
    scrattr(Attr::normal);
}
