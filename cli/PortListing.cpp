#include "PortListing.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace otdr {
namespace {

namespace fs = std::filesystem;

// The kernel creates ttyS0..ttyS31 whether or not a UART answers there; only
// those with a known UART type are real ports.
bool legacyPortHasUart(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool known = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
}

}  // namespace

std::vector<std::string> presentSerialDevices() {
    std::vector<std::string> devices;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", error)) {
        if (!fs::exists(entry.path() / "device", error)) continue;
        const std::string name = entry.path().filename().string();
        const std::string path = "/dev/" + name;
        if (!fs::exists(path, error)) continue;
        if (name.rfind("ttyS", 0) == 0 && !legacyPortHasUart(path)) continue;
        devices.push_back(path);
    }
    std::sort(devices.begin(), devices.end());
    return devices;
}

}  // namespace otdr
