// The database file: its layout, and the load (G) and save (W) commands.
#pragma once

// Loads a database file into the catalogue (asks for the name unless the
// command line named it).
void getdkm();
// Saves the catalogue.
void putdkm();
