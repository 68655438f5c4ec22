// The indexing drives question of the configuration dialog and of the I
// command: two letters, kept in the settings.
#include "config/config.h"
#include "console/console.h"
#include "core/settings.h"

void getdrives() {
    static const char* const which[2] = {"first", "second"};
    for (int slot = 0; slot < 2; ++slot) {
        char& letter = slot == 0 ? cfg.drive1 : cfg.drive2;
        for (;;) {
            scrputs("Enter ", To::screen);
            scrputs(which[slot], To::screen);
            scrputs(" disk drive to be used for diskette indexing? ", To::screen);
            uint8_t key = askkey(static_cast<uint8_t>(letter));
            // Only a letter is kept: a refused key must not become the
            // default offered when the question comes again.
            if (key >= 'A' && key <= 'Z') {
                letter = static_cast<char>(key);
                setdrive(slot, letter);
                break;
            }
            scrline("\nMust be a letter", To::screen);
        }
    }
    scrline("\nNote: this does not change the logged drive", To::screen);
    scrline("(the drive used for Get/Write if not explicitly specified).", To::screen);
}
