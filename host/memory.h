// Memory the cataloguer may still use, and a budget tests can set so that the
// program's low-memory paths can be exercised.
#pragma once

#include <cstdint>

namespace host {

// Bytes of memory available on the machine.
int64_t available_memory();
// Limits what the catalogue allocators may hand out in all (bytes); a
// negative value removes the limit.
void set_memory_budget(int64_t bytes);
// The budget in force, or a negative value when there is none.
int64_t memory_budget();

}  // namespace host
