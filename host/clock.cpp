#include "host/clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace host {

namespace {
bool test_clock = false;
std::time_t test_moment = 0;

// A whole-program test can start the program on the test clock: the
// variable DKM_TEST_CLOCK holds the first reading, "YYYY-MM-DD HH:MM:SS".
void clock_from_environment() {
    static bool looked = false;
    if (looked) return;
    looked = true;
    const char* value = std::getenv("DKM_TEST_CLOCK");
    DateTime start{};
    if (value != nullptr && std::sscanf(value, "%d-%d-%d %d:%d:%d", &start.year, &start.month, &start.day,
                                        &start.hour, &start.minute, &start.second) == 6)
        set_test_clock(start);
}

DateTime broken_down(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
}  // namespace

DateTime now() {
    clock_from_environment();
    if (!test_clock) return broken_down(std::time(nullptr));
    return broken_down(test_moment++);
}

void set_test_clock(const DateTime& start) {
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

void use_real_clock() { test_clock = false; }

void nap() {
    clock_from_environment();
    if (test_clock) return;
    struct timespec pause {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

}  // namespace host
