// The comparison of two entries under the sort key list, and the test for a
// change of the first key that puts blank lines into a listing.
#include <cstring>

#include "reports/entries.h"
#include "reports/reports.h"
#include "reports/text.h"

namespace {

// Difference of the first differing bytes, 0 when equal.
int bytecmp(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const uint8_t*>(a);
    const auto* q = reinterpret_cast<const uint8_t*>(b);
    while (*p != 0 && *p == *q) ++p, ++q;
    return *p - *q;
}

int foldcmp(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const uint8_t*>(a);
    const auto* q = reinterpret_cast<const uint8_t*>(b);
    while (*p != 0 && upper(*p) == upper(*q)) ++p, ++q;
    return upper(*p) - upper(*q);
}

// Entries without the text sort first.
int textcmp(const char* a, const char* b, int direction) {
    if (a == nullptr && b == nullptr) return 0;
    if (a == nullptr) return -direction;
    if (b == nullptr) return direction;
    return foldcmp(a, b) * direction;
}

template <typename T>
int order(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

int filecmp(const SortKeys& keys, uint16_t checkdisk, const uint16_t* pa, const uint16_t* pb) {
    uint16_t ia = selindex(*pa), ib = selindex(*pb);
    const filerec& a = cat.files[ia];
    const filerec& b = cat.files[ib];
    uint16_t la = libfile(ia), lb = libfile(ib);
    const filerec& liba = cat.files[la];
    const filerec& libb = cat.files[lb];
    int libmatches = 0;
    for (uint16_t k = 0; k < keys.count && k < MAXSORTKEYS; ++k) {
        uint16_t key = keys.keys[k];
        int direction = keys.directions[k];
        int result = 0;
        if (key == KEY_NAME || key == KEY_EXT || key == KEY_LIBNAME || key == KEY_LIBEXT) {
            // Directory markers come first whatever the direction.
            if (nameless(a) && nameless(b)) continue;
            if (nameless(a)) return -1;
            if (nameless(b)) return 1;
        }
        switch (key) {
            case KEY_NAME:
            case KEY_EXT:
                // After equal library names and extensions, a library file
                // comes right before its own members.
                if (libmatches == 2) {
                    libmatches = 3;
                    if (ismember(b) && lb == ia) return -1;
                    if (ismember(a) && la == ib) return 1;
                }
                result = key == KEY_NAME ? bytecmp(a.name, b.name) : bytecmp(a.ext, b.ext);
                break;
            case KEY_DISK: result = bytecmp(diskname(la), diskname(lb)); break;
            case KEY_SUBDIR: result = bytecmp(dirpath(liba.dir), dirpath(libb.dir)); break;
            // Sizes of 2 GiB and more sort after smaller ones: compared
            // unsigned.
            case KEY_SIZE: result = order(a.size, b.size); break;
            case KEY_DATE: result = a.date != b.date ? order(a.date, b.date) : order(a.time, b.time); break;
            case KEY_CATEGORY: {
                int r = textcmp(a.category, b.category, direction);
                if (r != 0) return r;
                continue;
            }
            case KEY_COMMENT: {
                int r = textcmp(a.comment, b.comment, direction);
                if (r != 0) return r;
                continue;
            }
            case KEY_LIBNAME:
                result = bytecmp(liba.name, libb.name);
                if (result == 0) ++libmatches;
                break;
            case KEY_LIBEXT:
                result = bytecmp(liba.ext, libb.ext);
                if (result == 0) ++libmatches;
                break;
            case KEY_CHECKED_DISK: {
                bool ona = diskof(liba) == checkdisk, onb = diskof(libb) == checkdisk;
                if (ona) return onb ? 0 : -1;
                if (onb) return 1;
                continue;
            }
            default: continue;
        }
        if (result != 0) return result * direction;
    }
    return 0;
}

int keychange(const SortKeys& keys, uint16_t checkdisk, int32_t prev, uint16_t cur) {
    if (prev < 0 || keys.keys[0] == KEY_NONE) return 0;
    uint16_t a = static_cast<uint16_t>(prev);
    return filecmp(keys, checkdisk, &a, &cur) != 0 ? 1 : 0;
}
