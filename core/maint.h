// Catalogue maintenance: removing, clearing and renaming disks.
#pragma once

// Removes the disk named `name` (11 characters, padded) with all its entries;
// prints "Volume <name> <word>". 0 when removed, 1 when no disk has the name.
int deldisk(const char* name, const char* word);
void removecmd();      // R
void clearcmd();       // ^R
void renamecmd(int upcase);   // N (1) and ^N (0)
