#include <cstdlib>

#include "PortNames.h"

namespace otdr {

std::optional<std::string> devicePathForPortName(const std::string& name) {
    for (int position = 0;; ++position) {
        const std::optional<std::string> comName = comNameForPosition(position);
        if (!comName) break;
        if (name != *comName) continue;
        const std::string variable = "OTDR_UPGRADE_" + name;
        if (const char* configured = std::getenv(variable.c_str()); configured && *configured) {
            return std::string(configured);
        }
        return "/dev/ttyS" + std::to_string(position);
    }
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace otdr
