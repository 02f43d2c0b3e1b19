#include "SameFile.h"

#include <sys/stat.h>

#include "PortNames.h"

namespace otdr {

bool sameExistingFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A file path is never a COM name or a bare device name: "null" is a file in
// the current folder, not /dev/null.
bool pathOpensPort(const std::string& path, const std::string& portName) {
    const std::string asPath = path.find('/') == std::string::npos ? "./" + path : path;
    return deviceKeyForPortName(asPath) == deviceKeyForPortName(portName);
}

}  // namespace otdr
