#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace otdr {

// Start bit, eight data bits, stop bit.
inline constexpr std::uint32_t kBitsPerByteOnLine = 10;

// How long `bytes` take to leave at `baudRate`, rounded up.
inline std::chrono::microseconds lineTimeFor(std::size_t bytes, std::uint32_t baudRate) {
    if (baudRate == 0) return std::chrono::microseconds(0);
    const std::uint64_t bits = std::uint64_t{bytes} * kBitsPerByteOnLine * 1'000'000u;
    return std::chrono::microseconds((bits + baudRate - 1) / baudRate);
}

}  // namespace otdr
