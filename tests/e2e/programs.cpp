/*
 * Gives the tests the program paths and builds DISKOMAT.CNF in memory before writing it in one go.
 * The file is purely positional: text lines, single-letter flags and 16-bit numbers follow one
 * another without labels, so an added or dropped item shifts all that come after it.
 */
#include "tests/e2e/programs.h"

#include <fstream>

#include "tests/support/scratch.h"

namespace {

// Low byte first: 3000 (0x0BB8) goes out as B8 0B. Bits above the sixteenth are lost.
void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

}  // namespace

std::string diskomat_path() { return std::string(DKM_BINARY_DIR) + "/diskomat"; }
std::string dkmsplit_path() { return std::string(DKM_BINARY_DIR) + "/dkmsplit"; }

std::string slurp(const std::string& path) { return scratch::slurp(path); }

void write_default_config(const std::string& dir, unsigned mode, unsigned rows) {
    write_config(dir, PageLayout{}, mode, rows);
}

void write_config(const std::string& dir, const PageLayout& page, unsigned mode, unsigned rows, unsigned maxfiles) {
    unsigned segment = mode == 2 ? 0xB800 : mode == 1 ? 0xB000 : 0;
    std::string f = "DKMconfig\nAA";
    // Each letter gets a line, empty when it has no name, because position alone ties a name to
    // its letter.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        f += letter == 'B' ? "Business" : letter == 'G' ? "Games" : letter == 'U' ? "Utilities"
           : letter == 'W' ? "Word Processing" : "";
        f += '\n';
    }
    f += "NNNYNYNNYNNYYYYYYYYY";   // snow .. prcategory
    f += "NNNNNNNNNN";             // no library type read
    for (unsigned v : {maxfiles, 300u, 600u, page.prwidth, page.pagelines, 0u, page.lmargin, segment, mode, rows, 80u})
        put16(f, v);
    for (int i = 0; i < 10; ++i) put16(f, 0);
    for (unsigned v : {0u, 1u, 0u, 0u, 7u, 7u, 0u, 0u, 0u, 0u, 7u, 0u}) put16(f, v);
    f += "COMMAND\nCOM\n\n\n";
    std::ofstream(dir + "/DISKOMAT.CNF", std::ios::binary) << f;
}
