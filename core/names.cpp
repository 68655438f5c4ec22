// Names: file-name defaulting, and the split of a name into the catalogue's
// name and extension fields. Every file name typed or taken from the environment is
// completed part by part (drive, directory, name, extension) from a default.
// Host paths keep their components whole: a DOS-style cut to 8 or 3
// characters would name a different file here. A full host path (`/...`,
// `~/...`) brings its own place: it takes no drive or directory from the
// name it is typed over, only a missing name or extension.
#include <cstring>
#include <string>
#include <string_view>

#include "core/catalog.h"
#include "core/names.h"
#include "host/dospath.h"

namespace {

struct SpecParts {
    std::string_view drive, dir, name, ext;
};

SpecParts splitspec(std::string_view s) {
    SpecParts p;
    if (s.size() >= 2 && s[1] == ':') {
        p.drive = s.substr(0, 2);
        s.remove_prefix(2);
    }
    size_t slash = s.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        p.dir = s.substr(0, slash + 1);
        s.remove_prefix(slash + 1);
    }
    size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        p.name = s;
    } else {
        p.name = s.substr(0, dot);
        p.ext = s.substr(dot);
    }
    return p;
}

std::string_view pick(std::string_view over, std::string_view base) { return over.empty() ? base : over; }

}  // namespace

char* mergespec(const char* over, const char* base) {
    SpecParts o = splitspec(over), b = splitspec(base);
    std::string merged;
    if (host::host_absolute(over)) {
        merged += o.dir;
    } else {
        merged += pick(o.drive, b.drive);
        merged += pick(o.dir, b.dir);
    }
    merged += pick(o.name, b.name);
    merged += pick(o.ext, b.ext);
    return strsave(merged.c_str());
}

char* defname(const char* typed, const char* current, const char* dflt) {
    HeapText intermediate;
    const char* first = dflt;
    if (typed != nullptr && current != nullptr) {
        intermediate.reset(mergespec(typed, current));
        first = intermediate.get();
    } else if (typed != nullptr) {
        first = typed;
    } else if (current != nullptr) {
        first = current;
    }
    return first ? mergespec(first, dflt) : nullptr;
}

bool takename(char*& name, char* fresh) {
    if (fresh == nullptr) return false;
    HeapText old(name);
    name = fresh;
    return true;
}

void splitname(const char* text, char* base, char* ext) {
    size_t i = 0, n = 0;
    bool star = false;
    while (text[i] != '\0' && text[i] != '.' && n < 8) {
        if (text[i] == '*') star = true;
        base[n++] = text[i++];
    }
    base[n] = '\0';
    // An over-long base loses its tail up to the dot.
    while (text[i] != '\0' && text[i] != '.') ++i;
    size_t e = 0;
    if (text[i] == '.') {
        ++i;
        while (text[i] != '\0' && e < 3) ext[e++] = text[i++];
    } else if (star) {
        ext[e++] = '*';
    }
    ext[e] = '\0';
}
