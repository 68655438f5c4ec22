// The DIR command: the files matching a typed path and file spec, or, for an
// empty answer, the whole tree of the disk in the first indexing drive. The
// catalogue is never changed.
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "disks/disks.h"

void dircmd() {
    scrputs("Hit return for all files on disk ", 1);
    scrputc(static_cast<uint8_t>(idrive.root[0][0]), 1);
    scrputs(", or enter path and file spec\n", 1);
    char* spec = getname(FILENAME_ROOM, 1);
    if (spec == nullptr && abortflag) return;
    if (spec == nullptr || spec[0] == '\0') {
        diskadd(AddMode::list);
    } else {
        screenlines = 0;
        ScreenListing screen;
        if (chkdrive(spec) == 0) dkmfree(FILEDIRX(spec, FindMode::files, screen));
    }
    dkmfree(spec);
    anykeymenu();
}
