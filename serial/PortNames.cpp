/*
 * Maps list positions 0 to 3 onto fixed COM names. The device-path lookup walks these positions
 * until one returns nothing.
 */
#include "PortNames.h"

#include <array>

namespace otdr {
namespace {

constexpr std::array<const char*, 4> kComNames = {"COM1", "COM2", "COM3", "COM4"};

}  // namespace

std::optional<std::string> comNameForPosition(int position) {
    if (position < 0 || position >= static_cast<int>(kComNames.size())) return std::nullopt;
    return std::string(kComNames[static_cast<std::size_t>(position)]);
}

}  // namespace otdr
