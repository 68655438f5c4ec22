// The clock: local date and time. Tests can replace it with a clock that
// starts at a given moment and moves one second on at every reading, so that
// waits measured in clock ticks finish at once. The environment variable
// DKMTESTCLOCK puts a whole run on that clock (see clock.cpp).
#pragma once

namespace host {

struct DateTime {
    int year, month, day;
    int hour, minute, second;
};

DateTime now();
// From now on, readings start at `start` and advance one second each.
void set_test_clock(const DateTime& start);
// Back to the real clock.
void use_real_clock();
// Sleeps a short while between two readings of the real clock; nothing on
// the test clock.
void nap();

}  // namespace host
