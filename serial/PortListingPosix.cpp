#include "PortListingPosix.h"

#include <fstream>
#include <optional>
#include <string>

#include "TtySysfs.h"

namespace otdr {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDevRoot = "/dev";
// A USB tty's device is the USB interface (CDC-ACM) or a port below it
// (USB-serial); the USB device with its strings sits one or two levels up.
constexpr int kLevelsUpToUsbDevice = 3;

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

std::string usbDescription(const fs::path& ttyDevice) {
    std::error_code error;
    fs::path level = fs::canonical(ttyDevice, error);
    if (error) return {};
    for (int up = 0; up < kLevelsUpToUsbDevice; ++up, level = level.parent_path()) {
        if (!fs::exists(level / "idVendor", error)) continue;
        if (std::string product = firstLine(level / "product"); !product.empty()) return product;
        return firstLine(level / "manufacturer");
    }
    return {};
}

std::optional<PresentPort> presentPort(const fs::path& sysClassTty, const fs::path& devRoot,
                                       const std::string& name) {
    // Most ttys are virtual terminals without a device; passing them by
    // with one look keeps the whole listing within a millisecond or two.
    std::error_code error;
    if (!fs::exists(sysClassTty / name / "device", error)) return std::nullopt;
    const std::optional<TtySysfsEntry> entry = readTtySysfs(sysClassTty, name);
    if (!entry || entry->driver.empty() || isUartlessLegacyPort(*entry)) return std::nullopt;
    const fs::path node = devRoot / name;
    if (!fs::exists(node, error)) return std::nullopt;
    return PresentPort{node.string(), usbDescription(sysClassTty / name / "device")};
}

}  // namespace

std::vector<PresentPort> presentSerialPorts(const fs::path& sysClassTty, const fs::path& devRoot) {
    std::vector<PresentPort> ports;
    std::error_code error;
    for (fs::directory_iterator tty(sysClassTty, error), end; !error && tty != end;
         tty.increment(error)) {
        const std::string name = tty->path().filename().string();
        if (std::optional<PresentPort> port = presentPort(sysClassTty, devRoot, name)) {
            ports.push_back(std::move(*port));
        }
    }
    sortByName(ports);
    return ports;
}

std::vector<PresentPort> presentSerialPorts() { return presentSerialPorts(kSysClassTty, kDevRoot); }

}  // namespace otdr
