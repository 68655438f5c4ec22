// Volume labels: writing or changing the label of the disk in a drive, and
// the L command that shows the present label first. The catalogue is not
// touched: a disk keeps the name it was added under.
#include <cstring>
#include <string>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "disks/disks.h"
#include "host/drives.h"

char* putlabel(const char* drive) {
    scrputs("\nEnter desired volume name: ", To::screen);
    HeapText typed(getname(DISKNAME_LEN + 1, 1));
    if (!typed || typed.get()[0] == '\0') return nullptr;
    HeapText label(static_cast<char*>(zalloc(DISKNAME_LEN + 1)));
    if (!label) {
        putmsg("Out of memory in putlabel", 0);
        return nullptr;
    }
    padname(typed.get(), label.get());
    if (chkdrive(drive) != 0) return nullptr;
    HeapText present(disklabel(drive));
    host::Drive* target = host::drive(drive[0]);
    bool written = target != nullptr && target->setlabel(label.get()) == host::LabelResult::ok;
    if (written) {
        scrline(present ? "Volume label changed" : "New volume label written", To::screen);
        return label.release();
    }
    putmsg(present ? "Unable to change volume name" : "Unable to write volume name", 0);
    return nullptr;
}

void labelcmd() {
    if (chkdrive(idrive.spec[0]) != 0) return;
    HeapText label(disklabel(idrive.spec[0]));
    if (!label) {
        scrputs("\nDisk is not labeled", To::screen);
    } else {
        scrputs("\nVolume name: ", To::screen);
        scrname(label.get(), To::screen);
    }
    HeapText(putlabel(idrive.root[0]));   // the label written is only shown
}
