// The sample disks as a user catalogues them in a real terminal: copies of
// their images for a changer on drive A, the add-disks run over them, and
// the save.
#pragma once

#include <string>

#include "tests/e2e/tmux.h"

// Copies the three sample images into `dir`/imgs and the samples'
// configuration file into `dir`.
void copy_samples(const std::string& dir);
// From the main menu: A, and the unlabelled disk in drive A named BLANK
// with E (without writing a label).
void add_blank(TmuxSession& s);
// From the main menu: A over the changer, the unlabelled first disk named
// BLANK with E, then GAMES and UTILITIES, and N at the empty drive.
void add_sample_disks(TmuxSession& s);
// W with the default name, up to "Ready".
void save_database(TmuxSession& s);
