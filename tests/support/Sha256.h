#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "../../cli/trace/Sha256.h"

namespace otdr::testing {

// SHA-256 as a lowercase hex string, for golden checksums of packs.
inline std::string sha256Hex(std::span<const std::uint8_t> data) { return Sha256::hex(data); }

}  // namespace otdr::testing
