// The sort options screen and the sort of the selection list by the key
// list it leaves.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "core/catalog.h"
#include "reports/optionline.h"
#include "reports/reports.h"
#include "reports/text.h"


namespace {

// Reads a list of sort keys and orders the selection list by it. readkeys has the line parsed and
// passes the numbers to keyfault, which checks them and splits each into a key and a direction;
// sortfiles then sorts cat.sel with filecmp. Selection must come first, because its nsel says how
// many elements are sorted. The keys stay in the caller's ReportChoices, where a later command can
// reuse them.
constexpr const char* SORT_SCREEN =
    "\nAvailable sorting options (change sign for decreasing order):\n"
    "   1 - filename        6 - date and time\n"
    "   2 - extension       7 - category\n"
    "   3 - disk name       8 - comment\n"
    "   4 - subdirectory    9 - library file name\n"
    "   5 - size           10 - library file extension\n"
    "Enter list of options separated by commas, RETURN for unsorted, ESC to abort:\n";

constexpr uint16_t KEYLINE_LEN = 79;   // 78 characters
constexpr int TYPED_KEY_MAX = 10;      // key 11 is only put in by the backup report

// The message for a key list that cannot be used, or null.
const char* keyfault(const int16_t* typed, int n, SortKeys& out) {
    // The sign gives the direction and the absolute value the key: "-5,1" yields keys 5 and 1 with
    // directions -1 and 1. Since only absolute values are compared, 3 and -3 count as duplicates.
    for (int k = 0; k < n; ++k) {
        int number = typed[k];
        uint16_t key = static_cast<uint16_t>(std::abs(number));
        // Looks only at keys already stored by this loop; the unused elements hold 0 and would
        // clash with a typed 0.
        for (int earlier = 0; earlier < k; ++earlier)
            if (out.keys[earlier] == key) {
                std::snprintf(msgbuf, sizeof msgbuf, "Duplicate sort option %d", key);
                return msgbuf;
            }
        if (key > TYPED_KEY_MAX) {
            std::snprintf(msgbuf, sizeof msgbuf, "Illegal sort option %d", number);
            return msgbuf;
        }
        out.keys[k] = key;
        out.directions[k] = static_cast<int16_t>(number < 0 ? -1 : 1);
    }
    out.count = static_cast<uint16_t>(n);
    return nullptr;
}

// Reads a new key list into `keys`; false when the command ends.
bool readkeys(SortKeys& keys) {
    for (;;) {
        scrputs(SORT_SCREEN, To::screen);
        HeapText line(getname(KEYLINE_LEN, 1));
        if (!line) {
            // ESC leaves the kept keys alone, whereas an empty line replaces them with the single
            // key 0.
            if (abortflag) return false;
            keys.count = 1;
            keys.keys[0] = KEY_NONE;
            keys.directions[0] = 1;
            return true;
        }
        int16_t typed[MAXSORTKEYS];
        int n = 0;
        std::string bad;
        switch (readoptionline(line.get(), typed, MAXSORTKEYS, n, bad)) {
            case OptionLine::ok: {
                // keyfault may stop with its result half filled, so it works on a fresh SortKeys
                // that replaces the kept one only when the whole list is good.
                SortKeys read;
                const char* fault = keyfault(typed, n, read);
                if (fault == nullptr) {
                    keys = read;
                    return true;
                }
                putmsg(fault, MSG_NOWAIT);
                break;
            }
            case OptionLine::toomany:
                putmsg("Too many sort keys", MSG_NOWAIT);
                break;
            case OptionLine::bad:
                std::snprintf(msgbuf, sizeof msgbuf, "Error, bad sort option %s", bad.c_str());
                putmsg(msgbuf, 0);
                break;
            case OptionLine::empty:
                what(0);
                return false;
        }
    }
}

}  // namespace

int sortfiles(ReportChoices& choices, ListChoice keys) {
    if (keys == ListChoice::ask && !readkeys(choices.keys)) return 1;
    // Key 0 in first place leaves the list in the order it has, whatever keys follow.
    if (choices.keys.keys[0] == KEY_NONE) return 0;
    scrputs("Sorting...", To::screen);
    const SortKeys& order = choices.keys;
    const uint16_t checkdisk = choices.selection.checkdisk;
    qsortidx(cat.sel, choices.selection.nsel,
             [&](const uint16_t* a, const uint16_t* b) { return filecmp(order, checkdisk, a, b); });
    scrnewline(To::screen);
    return 0;
}
