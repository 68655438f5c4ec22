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
    scrputs("\nEnter desired volume name: ", 1);
    char* typed = getname(DISKNAME_LEN + 1, 1);
    if (typed == nullptr) return nullptr;
    if (typed[0] == '\0') {
        dkmfree(typed);
        return nullptr;
    }
    auto* label = static_cast<char*>(zalloc(DISKNAME_LEN + 1));
    if (label == nullptr) {
        dkmfree(typed);
        putmsg("Out of memory in putlabel", 0);
        return nullptr;
    }
    padname(typed, label);
    dkmfree(typed);
    if (chkdrive(drive) != 0) {
        dkmfree(label);
        return nullptr;
    }
    char* present = disklabel(drive);
    host::Drive* target = host::drive(drive[0]);
    bool written = target != nullptr && target->setlabel(label) == host::LabelResult::ok;
    if (present != nullptr) {
        dkmfree(present);
        if (written) {
            scrline("Volume label changed", 1);
            return label;
        }
        putmsg("Unable to change volume name", 0);
    } else {
        if (written) {
            scrline("New volume label written", 1);
            return label;
        }
        putmsg("Unable to write volume name", 0);
    }
    dkmfree(label);
    return nullptr;
}

void labelcmd() {
    if (chkdrive(idrive.spec[0]) != 0) return;
    char* label = disklabel(idrive.spec[0]);
    if (label == nullptr) {
        scrputs("\nDisk is not labeled", 1);
    } else {
        scrputs("\nVolume name: ", 1);
        scrname(label, 1);
        dkmfree(label);
    }
    dkmfree(putlabel(idrive.root[0]));
}
