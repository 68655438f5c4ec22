// The reports' text helpers: heap text that frees itself, and the ASCII
// upper case that the patterns and the sort fold to.
#pragma once

#include "host/ascii.h"
#include "host/heap.h"

using host::upper;
