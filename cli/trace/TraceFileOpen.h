#pragma once

#include <cstdio>
#include <string>

namespace otdr {

// Opens a file for writing from scratch, its path given in UTF-8; null when
// it cannot be written.
std::FILE* openReplacing(const std::string& path);

}  // namespace otdr
