#pragma once

#include <cstdint>
#include <span>

#include "PortConnection.h"

namespace otdr {

inline constexpr std::size_t kPasswordBytes = 8;

enum class HandshakeSend { Ok, PasswordFailed, SizeFailed };

// The opening of both upgrades: the password in one write, then the size
// big-endian, one write per byte.
HandshakeSend sendPasswordAndSize(PortConnection& port,
                                  std::span<const std::uint8_t, kPasswordBytes> password,
                                  std::uint32_t size);

// Multi-byte values on the line are big-endian.
inline std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

}  // namespace otdr
