/*
 * Reads a tty's driver name and UART type from sysfs without opening the port, and judges from
 * them whether it is an on-board 8250-style port with no UART behind it.
 */
#include "TtySysfs.h"

#include <array>
#include <fstream>
#include <string_view>

namespace otdr {
namespace {

namespace fs = std::filesystem;

constexpr int kPortUnknown = 0;

// The platform driver of the legacy ports, and the name under which the
// 8250 PNP and PCI drivers register.
constexpr std::array<std::string_view, 2> kLegacyUartDrivers{"serial8250", "serial"};

std::optional<int> readInteger(const fs::path& file) {
    std::ifstream in(file);
    int value = 0;
    // A missing file or one not starting with an integer gives nullopt, never 0, so an unreadable
    // type is not taken for "no UART".
    if (!(in >> value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<TtySysfsEntry> readTtySysfs(const fs::path& sysClassTty, const std::string& ttyName) {
    // A slash would let the name reach outside the tty folder.
    if (ttyName.empty() || ttyName.find('/') != std::string::npos) return std::nullopt;
    const fs::path tty = sysClassTty / ttyName;
    std::error_code error;
    if (!fs::exists(tty, error)) return std::nullopt;

    TtySysfsEntry entry;
    const fs::path driver = fs::read_symlink(tty / "device" / "driver", error);
    // With no driver link the driver stays empty.
    if (!error) entry.driver = driver.filename().string();
    entry.uartType = readInteger(tty / "type");
    return entry;
}

bool isUartlessLegacyPort(const TtySysfsEntry& entry) {
    // An absent type compares unequal to 0, so it gives false here.
    if (entry.uartType != kPortUnknown) return false;
    for (std::string_view legacy : kLegacyUartDrivers) {
        if (entry.driver == legacy) return true;
    }
    return false;
}

}  // namespace otdr
