// --add from the shell: disks added to a catalogue file without the
// screen, each source read through the drive layer as drive A reads it.
#pragma once

#include <string>
#include <vector>

// Adds one disk per source (a folder, an image or device, a pattern of
// them, an archive of images) to catalogue `to`, loaded first when it
// exists and saved once at the end. The exit status: 0 done, 1 stopped at
// a limit (what was added before is saved), 2 a source or the catalogue
// could not be read, or the save failed.
int addsources(const std::vector<std::string>& sources, const std::string& to);
