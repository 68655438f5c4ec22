#include "core/runstart.h"

RunStart started;

uint16_t startdate_packed() {
    return static_cast<uint16_t>((started.year - 1980) * 512 + started.month * 32 + started.day);
}
