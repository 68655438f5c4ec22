// Removing disks from the catalogue, and finding them by name.
#pragma once

// Index of the disk named `name` (11 characters, padded), or -1.
int finddisk(const char* name);
// "Volume <name><word>" on the screen.
void volumeline(const char* name, const char* word);
// Removes the disk named `name` (11 characters, padded) with all its entries;
// prints "Volume <name> <word>". 0 when removed, 1 when no disk has the name.
int deldisk(const char* name, const char* word);
