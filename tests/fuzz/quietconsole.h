// A console for the fuzz targets: output goes nowhere and every wait is
// answered at once, so no input can make a target stop for a key.
#pragma once

#include "host/terminal.h"

namespace fuzzsupport {

inline void quiet_console() { host::quiet_console(); }

}  // namespace fuzzsupport
