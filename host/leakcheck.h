// Whether this build runs under the leak checker (AddressSanitizer's, in
// the sanitized builds of the tests), and its interface when it does: a
// block the checker cannot see into is shown to it, and a test asks it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DKM_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DKM_LEAK_CHECKED 1
#endif
#endif
#ifdef DKM_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif
