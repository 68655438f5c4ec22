// Main-menu commands that maintain the catalogue.
#pragma once

// How a typed disk name is taken: upper-cased as typed (N) or as it stands (^N).
enum class NameCase { upper, mixed };

void removecmd();                 // R
void clearcmd();                  // ^R
void renamecmd(NameCase typed);   // N and ^N
void drivescmd();                 // I: the indexing drives, the menu's letters rewritten
