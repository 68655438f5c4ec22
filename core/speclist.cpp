// Reading file-specification lists from the user: the list reader of the
// selection and of the configuration dialog's exception list.
#include "core/speclist.h"

#include <cstring>

#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"

namespace {

void copyfield(char* out, size_t room, const char* text) {
    size_t n = std::strlen(text);
    if (n >= room) n = room - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

speclist* newspec(const char* name, const char* ext) {
    auto* entry = static_cast<speclist*>(zalloc(sizeof(speclist)));
    if (entry == nullptr) return nullptr;
    copyfield(entry->name, sizeof entry->name, name);
    copyfield(entry->ext, sizeof entry->ext, ext);
    entry->next = nullptr;
    return entry;
}

void freespecs(speclist** head) {
    speclist* p = *head;
    while (p != nullptr) {
        speclist* next = p->next;
        dkmfree(p);
        p = next;
    }
    *head = nullptr;
}

speclist* GET_LIST() {
    speclist* head = nullptr;
    speclist** tail = &head;
    for (;;) {
        scrputs("Filespec: ", To::screen);
        HeapText typed(getname(13, 1));
        if (!typed) {
            // Enter ends the list; ESC (or no memory in the line editor)
            // gives up the whole list, and the abort flag says which.
            if (abortflag) freespecs(&head);
            return head;
        }
        auto* entry = static_cast<speclist*>(zalloc(sizeof(speclist)));
        if (entry != nullptr) splitname(typed.get(), entry->name, entry->ext);
        if (entry == nullptr) {
            putmsg("Out of memory in GET_LIST", MSG_BOTTOM);
            freespecs(&head);
            return nullptr;
        }
        entry->next = nullptr;
        *tail = entry;
        tail = &entry->next;
    }
}
