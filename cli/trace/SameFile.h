#pragma once

#include <string>

namespace otdr {

// True when both paths lead to one existing file, whatever symbolic links,
// hard links or ".." lie on the way; false when either does not exist.
bool sameExistingFile(const std::string& a, const std::string& b);

// True when a file opened at `path` would be the port's device, under any
// name that leads to it.
bool pathOpensPort(const std::string& path, const std::string& portName);

}  // namespace otdr
