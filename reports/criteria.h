// The values the user gave for the selection options: they live from their
// prompts to the end of the scan, and go with the object.
#pragma once

#include <cstdint>

#include "reports/reports.h"

struct Criteria {
    bool active[MAXOPTION - MINOPTION + 1] = {};   // by option number + 5
    speclist* specs = nullptr;            // 1
    speclist* rejectspecs = nullptr;      // -1
    char* subdir = nullptr;               // 2
    char* rejectsubdir = nullptr;         // -2
    char* disk = nullptr;                 // 3, blank padded unless it starts with "*"
    char* rejectdisk = nullptr;           // -3
    char* comment = nullptr;              // 4, null: RETURN was typed
    char* category = nullptr;             // 5
    char* rejectcomment = nullptr;        // -4
    char* rejectcategory = nullptr;       // -5
    uint16_t earliest = 0, latest = 0;    // 6
    uint32_t minsize = 0, maxsize = 0;    // 7
    searchstr* search = nullptr;          // 11

    Criteria() = default;
    Criteria(const Criteria&) = delete;
    Criteria& operator=(const Criteria&) = delete;
    ~Criteria() { clear(); }

    bool on(int option) const { return active[option - MINOPTION]; }
    // Releases every value and clears every flag.
    void clear();
};

// True when the entry is left out under `c`; `sel` says whether option 2
// applies only to the disk a backup report checks.
bool rejectfile(const Criteria& c, const SelectionState& sel, uint16_t index);
