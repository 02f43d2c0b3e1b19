#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "PortNames.h"

namespace otdr {
namespace {

constexpr const char* kDeviceFolder = "/dev/";

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<std::string> devicePathForPortName(const std::string& name) {
    for (int position = 0;; ++position) {
        const std::optional<std::string> comName = comNameForPosition(position);
        if (!comName) break;
        // Windows takes "com1" for "COM1", and so do we.
        if (!equalIgnoringCase(name, *comName)) continue;
        const std::string variable = "OTDR_UPGRADE_" + *comName;
        if (const char* configured = std::getenv(variable.c_str()); configured && *configured) {
            return std::string(configured);
        }
        return "/dev/ttyS" + std::to_string(position);
    }
    if (name.empty()) return std::nullopt;
    // "ttyUSB0" names the device, as ports and the run board show it, unless
    // the current folder holds a file of that name.
    struct stat info {};
    const std::string device = kDeviceFolder + name;
    if (name.find('/') == std::string::npos && ::stat(name.c_str(), &info) != 0 &&
        ::stat(device.c_str(), &info) == 0) {
        return device;
    }
    return name;
}

std::string deviceKeyForPortName(const std::string& name) {
    const std::string path = devicePathForPortName(name).value_or(name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "path " + path;
    // A tty is known by its device number, whatever link or name leads to it.
    if (S_ISCHR(info.st_mode)) return "tty " + std::to_string(info.st_rdev);
    return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace otdr
