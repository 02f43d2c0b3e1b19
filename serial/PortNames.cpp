#include "PortNames.h"

#include <array>
#include <cstdlib>

namespace otdr {
namespace {

constexpr std::array<const char*, 4> kComNames = {"COM1", "COM2", "COM3", "COM4"};

}  // namespace

std::optional<std::string> comNameForPosition(int position) {
    if (position < 0 || position >= static_cast<int>(kComNames.size())) return std::nullopt;
    return std::string(kComNames[static_cast<std::size_t>(position)]);
}

std::optional<std::string> devicePathForPortName(const std::string& name) {
    for (std::size_t i = 0; i < kComNames.size(); ++i) {
        if (name != kComNames[i]) continue;
        const std::string variable = "OTDR_UPGRADE_" + name;
        if (const char* configured = std::getenv(variable.c_str()); configured && *configured) {
            return std::string(configured);
        }
        return "/dev/ttyS" + std::to_string(i);
    }
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace otdr
