// Scratch folders for tests, and reading back what a test wrote. Each is new, made by mkdtemp under $TMPDIR
// (/tmp when it is not set), so tests that run at the same time, in one
// process or in many, never share one. It goes, with everything in it,
// when the object goes.
#pragma once

#include <string>

namespace scratch {

class Dir {
public:
    // `prefix` starts the folder's name, to tell whose folder it is.
    explicit Dir(const std::string& prefix = "dkmtest");
    ~Dir();
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string file(const std::string& name) const;
    // Writes `bytes` to `name` inside the folder, making the folders on
    // its way, and returns its path.
    std::string put(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// The bytes of a file; empty when it cannot be read.
std::string slurp(const std::string& path);

}  // namespace scratch
