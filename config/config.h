// Configuration: defaults, the configuration file, the dialog, the colour
// dialog. The settings themselves are in settings.h.
#pragma once

#include <cstdint>
#include <string>

namespace host { class InFile; }

void confdefaults();
void setdatestyle();
// Date fields in the order the date style prints them: pointers to the
// month, day and year values the printing code fills in.
extern int* datefield[3];
extern int datemonth, dateday, dateyear;
// Reads the configuration file cnfname; 0 on success, nonzero on failure
// (the message has been shown).
int getconf(const char* name);
// Writes it; 0 on success.
int putconf(const char* name);
// The configuration start-up and dialog: mode 0 start-up, 1 the O command,
// 2 the save question after a macro change, 3 the ^G command.
int confmenu(int mode);
// Asks for a configuration file name and merges the answer over
// prog.cnfname (an empty answer keeps it). Returns prog.cnfname, which stays
// owned by prog, or null when the user pressed ESC (abortflag set).
char* confname();
void colordlg();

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
