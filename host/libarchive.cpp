#include "host/libarchive.h"

#include <dlfcn.h>

namespace host {

namespace {

// The version the distribution ships (libarchive13): its calls have kept
// their meaning since 3.0.
constexpr const char* kSoname = "libarchive.so.13";

const LibArchive* load() {
    void* lib = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return nullptr;
    static LibArchive calls;
    bool all = true;
#define DKM_LIBARCHIVE_RESOLVE(name)                                                 \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));             \
    all = all && calls.name != nullptr;
    DKM_LIBARCHIVE_CALLS(DKM_LIBARCHIVE_RESOLVE)
#undef DKM_LIBARCHIVE_RESOLVE
    return all ? &calls : nullptr;
}

}  // namespace

const LibArchive* libarchive() {
    static const LibArchive* loaded = load();
    return loaded;
}

}  // namespace host
