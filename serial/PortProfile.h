#pragma once

#include <cstdint>

namespace otdr {

// The link the instrument expects, whichever upgrade runs.
inline constexpr std::uint32_t kLineBaudRate = 115200;
inline constexpr std::uint8_t kLineByteSize = 8;
inline constexpr std::uint32_t kDriverQueueBytes = 1024;
inline constexpr std::uint32_t kReadTotalTimeoutConstantMs = 1000;

// The two ways of opening the port; they differ in these two things only.
struct PortProfile {
    std::uint32_t readTotalTimeoutMultiplierMs;
    // The language upgrade relies on the connection to report a device that
    // cannot be opened; the firmware upgrade reports it itself.
    bool reportsOpenFailure;
};

inline constexpr PortProfile kFirmwareProfile{2000, false};
inline constexpr PortProfile kLanguageProfile{500, true};

}  // namespace otdr
