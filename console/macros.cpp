// The keyboard macros: 26 texts bound to Alt and a letter, the four presets,
// the Alt-letter table, and the table display. The E command's editor is in
// macroedit.cpp.
#include <cstring>

#include "console/console.h"

namespace {

constexpr size_t MACROSIZE = 23;   // 22 characters and the terminator

// Fixed storage: the macros exist, preset, from the start of the run to its
// end, and the configuration reader fills them in place.
char storage[26][MACROSIZE] = {
    "", "Business", "", "", "", "", "Games", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "Utilities", "", "Word Processing", "", "", "",
};

// Letter number (1 = A) of the scan codes 10h to 32h; 0 for keys that are no letter.
constexpr uint8_t altletters[35] = {
    17, 23, 5, 18, 20, 25, 21, 9, 15, 16, 0, 0, 0, 0, 1, 19, 4, 6,
    7, 8, 10, 11, 12, 0, 0, 0, 0, 0, 26, 24, 3, 22, 2, 14, 13,
};

}  // namespace

char* macros[26] = {
    storage[0], storage[1], storage[2], storage[3], storage[4], storage[5], storage[6],
    storage[7], storage[8], storage[9], storage[10], storage[11], storage[12], storage[13],
    storage[14], storage[15], storage[16], storage[17], storage[18], storage[19], storage[20],
    storage[21], storage[22], storage[23], storage[24], storage[25],
};

int altletter(uint8_t scancode) {
    if (scancode < 0x10 || scancode > 0x32) return 0;
    return altletters[scancode - 0x10];
}

void macropreset() {
    std::memset(storage, 0, sizeof storage);
    std::strcpy(storage['B' - 'A'], "Business");
    std::strcpy(storage['G' - 'A'], "Games");
    std::strcpy(storage['U' - 'A'], "Utilities");
    std::strcpy(storage['W' - 'A'], "Word Processing");
    for (int i = 0; i < 26; ++i) macros[i] = storage[i];
}

void macroshow() {
    for (int r = 0; r < 8; ++r) {
        for (int column = 0; column < 3; ++column) {
            int n = r + 9 * column;
            scrputc(static_cast<uint8_t>('A' + n), To::screen);
            scrputs(": ", To::screen);
            scrfieldhl(22, macros[n]);
            if (column < 2) scrspaces(1, To::screen);
        }
        scrnewline(To::screen);
    }
    scrputs("I: ", To::screen);
    scrfieldhl(22, macros['I' - 'A']);
    scrputs(" R: ", To::screen);
    scrfieldhl(22, macros['R' - 'A']);
    screol(To::screen);
    scrnewline(To::screen);
    screol(To::screen);
}
