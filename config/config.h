// Configuration: defaults, the configuration file, the dialog, the colour
// dialog and the indexing drives question. The settings themselves are in
// core/settings.h. config/ calls only the catalogue model, the console and
// the host: the program loads the database the configuration names.
#pragma once

#include <cstdint>
#include <string>

namespace host { class InFile; }

// The full configuration file name, set at start-up and by ^G.
extern char* cnfname;
// Sets cnfname to its default (DKMICNF over the working directory, else
// DISKOMAT.CNF there) and returns the database's (DKMIDIR, else
// DISKOMAT.DIR), a heap string.
char* startnames();

void confdefaults();
// Reads the configuration file cnfname; 0 on success, nonzero on failure
// (the message has been shown).
int getconf(const char* name);
// Writes it; 0 on success.
int putconf(const char* name);
// The configuration start-up and dialog: at start-up (file, tables), the O
// command, the save question after a macro change, and the ^G command
// (another configuration, and the database named after it). True when the
// database is now to be loaded (start-up and ^G once the file was read);
// the name-given flag then still says whether to ask for its name.
enum class ConfMode { startup, options, macrosave, reload };
bool confmenu(ConfMode mode);
// Asks for a configuration file name and merges the answer over
// cnfname (an empty answer keeps it). Returns cnfname, which stays
// owned by prog, or null when the user pressed ESC (abortflag set).
char* confname();
void colordlg();
// Asks for both indexing drives.
void getdrives();

// The file's parts without the screen work around them (getconf and putconf
// add the messages and the console updates).
enum class ConfRead { ok, bad, nomemory };
struct ConfProgress {
    bool rawread = false;       // the raw-mode flag was taken from the file
    bool colorsread = false;    // the whole colour table was taken
};
// Takes settings from the file in order until the end mark or the first
// fault; what was read before a fault stays.
ConfRead readconf(host::InFile& in, ConfProgress& progress);
// The bytes putconf writes for the settings in force.
std::string confbytes();
