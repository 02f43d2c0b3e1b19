#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace otdr {

enum class FirmwareLoad { Ok, CannotOpen, TooLarge, ReadFailed };

// Reads the whole file into memory. Only a regular file is read: a FIFO,
// a device or a file that holds other than its size cannot be opened. The
// instrument takes the size as a signed 32-bit count, so a file of 2 GiB or
// more is refused unread.
FirmwareLoad loadFirmwareFile(const std::string& path, std::vector<std::uint8_t>& contents);

// Largest file the size handshake can announce.
inline constexpr std::uint64_t kMaxFirmwareBytes = 0x7FFFFFFF;

}  // namespace otdr
