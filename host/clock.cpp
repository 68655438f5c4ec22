#include "host/clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace host {

namespace {
bool test_clock = false;
bool settled = false;   // the environment was looked at, or a test chose
std::time_t test_moment = 0;

DateTime broken_down(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// DKMTESTCLOCK puts a whole run on the test clock (tests and benchmarks of
// the program as a user runs it): from the moment it names,
// "YYYY-MM-DD HH:MM:SS", or from the real time at start for any other value.
void settle() {
    if (settled) return;
    settled = true;
    const char* value = std::getenv("DKMTESTCLOCK");
    if (value == nullptr || *value == '\0') return;
    DateTime start{};
    if (std::sscanf(value, "%d-%d-%d%*[ T]%d:%d:%d", &start.year, &start.month, &start.day, &start.hour,
                    &start.minute, &start.second) == 6)
        set_test_clock(start);
    else
        test_moment = std::time(nullptr), test_clock = true;
}
}  // namespace

DateTime now() {
    settle();
    if (!test_clock) return broken_down(std::time(nullptr));
    return broken_down(test_moment++);
}

void set_test_clock(const DateTime& start) {
    settled = true;
    std::tm tm{};
    tm.tm_year = start.year - 1900;
    tm.tm_mon = start.month - 1;
    tm.tm_mday = start.day;
    tm.tm_hour = start.hour;
    tm.tm_min = start.minute;
    tm.tm_sec = start.second;
    tm.tm_isdst = -1;
    test_moment = std::mktime(&tm);
    test_clock = true;
}

void use_real_clock() {
    settled = true;
    test_clock = false;
}

void nap() {
    settle();
    if (test_clock) return;
    struct timespec pause {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

}  // namespace host
