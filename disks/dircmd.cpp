// The DIR command: the files matching a typed path and file spec, or, for an
// empty answer, the whole tree of the disk in the first indexing drive. The
// catalogue is never changed.
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "disks/disks.h"

void dircmd() {
    scrputs("Hit return for all files on disk ", To::screen);
    scrputc(static_cast<uint8_t>(idrive.root[0][0]), To::screen);
    scrputs(", or enter path and file spec\n", To::screen);
    HeapText spec(getname(FILENAME_ROOM, 1));
    if (!spec && abortflag) return;
    if (!spec || spec.get()[0] == '\0') {
        diskadd(AddMode::list);
    } else {
        screenlines = 0;
        ScreenListing screen;
        // Only the listing the search shows is wanted, not its result.
        if (chkdrive(spec.get()) == 0) HeapText(FILEDIRX(spec.get(), FindMode::files, screen));
    }
    anykeymenu();
}
