// What the whole-program tests share: where the programs are, and the
// configuration file of the default settings (so no dialog runs at start).
#pragma once

#include <string>

std::string diskomat_path();
std::string dkmsplit_path();
std::string slurp(const std::string& path);
// Writes DISKOMAT.CNF with the default settings into `dir`, with the given
// screen mode (0, 1, 2) and screen rows.
void write_default_config(const std::string& dir, unsigned mode = 0, unsigned rows = 25);
// The same with the printed page laid out as given, and at most `maxfiles`
// file entries in a catalogue.
struct PageLayout {
    unsigned prwidth = 80, pagelines = 60, lmargin = 0;
};
void write_config(const std::string& dir, const PageLayout& page, unsigned mode = 0, unsigned rows = 25,
                  unsigned maxfiles = 3000);
