#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace otdr::testing {

// Whether bytes [from, to) are all zero.
inline bool allZero(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to) {
    return std::all_of(bytes.begin() + static_cast<long>(from),
                       bytes.begin() + static_cast<long>(to),
                       [](std::uint8_t b) { return b == 0; });
}

}  // namespace otdr::testing
