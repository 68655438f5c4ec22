/*
 * Gives a test a folder of its own and removes it when the object is destroyed. Files are written
 * below it by relative name and read back whole, as raw bytes.
 */
#include "tests/support/scratch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace scratch {

namespace fs = std::filesystem;

namespace {

// Trailing slashes are dropped, so "/tmp//" gives "/tmp", but a lone "/" is kept.
std::string temp_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string root = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace

Dir::Dir(const std::string& prefix) {
    std::string pattern = temp_root() + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder " + pattern + ": " + std::strerror(errno));
    path_ = name.data();
}

Dir::~Dir() {
    // Tests take rights away to see refusals; give them back so that
    // everything can go.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // A folder gets its rights back before the iterator steps into it. Links are skipped, since
    // changing rights through one would alter its target outside the folder. The error codes keep
    // exceptions out of the destructor.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string Dir::file(const std::string& name) const { return path_ + "/" + name; }

std::string Dir::put(const std::string& name, const std::string& bytes) const {
    std::string p = file(name);
    fs::create_directories(fs::path(p).parent_path());
    // The temporary stream closes at the end of this statement, before the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace scratch
