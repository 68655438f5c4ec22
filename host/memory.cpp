#include "host/memory.h"

#include <sys/sysinfo.h>

namespace host {

static int64_t budget = -1;

int64_t available_memory() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return static_cast<int64_t>(info.freeram + info.bufferram) * info.mem_unit;
}

void set_memory_budget(int64_t bytes) { budget = bytes; }
int64_t memory_budget() { return budget; }

}  // namespace host
