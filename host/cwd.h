// The process's working directory, as the default place for files.
#pragma once

#include <string>

namespace host {

// The working directory with a trailing '/'; false when it cannot be found.
bool current_directory(std::string& out);

}  // namespace host
