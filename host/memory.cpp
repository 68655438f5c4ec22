#include "host/memory.h"

#include <sys/sysinfo.h>

#include <chrono>

namespace host {

static int64_t budget = -1;

// The scan asks after every entry. The machine's free memory moves slowly
// next to what one entry takes, and reading it is a system call, so one
// reading answers for a few thousand questions or a second, whichever ends
// first.
int64_t available_memory() {
    constexpr int kAnswersPerReading = 4096;
    constexpr auto kReadingAge = std::chrono::seconds(1);
    static int64_t reading = 0;
    static int answers_left = 0;
    static std::chrono::steady_clock::time_point taken;
    auto now = std::chrono::steady_clock::now();
    if (answers_left > 0 && now - taken < kReadingAge) {
        --answers_left;
        return reading;
    }
    struct sysinfo info {};
    reading = sysinfo(&info) != 0 ? 0 : static_cast<int64_t>(info.freeram + info.bufferram) * info.mem_unit;
    answers_left = kAnswersPerReading - 1;
    taken = now;
    return reading;
}

void set_memory_budget(int64_t bytes) { budget = bytes; }
int64_t memory_budget() { return budget; }

}  // namespace host
