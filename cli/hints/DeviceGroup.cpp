/*
 * Finds the name of the group that owns a device file: stat gives the file's group id, and
 * getgrgid_r turns that id into a name using a 16 KiB buffer. If either call fails, the result is
 * nothing.
 */
#include "DeviceGroup.h"

#include <grp.h>
#include <sys/stat.h>

#include <vector>

namespace otdr {

std::optional<std::string> deviceGroupName(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    return std::string(found->gr_name);
}

}  // namespace otdr
