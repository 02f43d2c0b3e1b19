#pragma once

#include <cstdio>
#include <string>

namespace otdr {

// Opens a file for writing from scratch, its path given in UTF-8, without
// waiting: a FIFO that nobody reads is refused at once. Null with the
// reason when it cannot be written.
std::FILE* openReplacing(const std::string& path, std::string& reason);

}  // namespace otdr
