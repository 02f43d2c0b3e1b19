#pragma once

#include <cstdint>

namespace otdr {

// The link the instrument expects, whichever upgrade runs.
inline constexpr std::uint32_t kLineBaudRate = 115200;
inline constexpr std::uint8_t kLineByteSize = 8;
inline constexpr std::uint32_t kDriverQueueBytes = 1024;
inline constexpr std::uint32_t kReadTotalTimeoutConstantMs = 1000;
// With no flow control a healthy line always takes bytes at the line rate,
// so a write or a drain that gets nowhere for this long past what was
// queued has a dead adapter behind it. Longer than the 2 s of quiet after
// which the instrument itself gives up on a run.
inline constexpr std::uint32_t kWriteTotalTimeoutConstantMs = 3000;
// A byte's time on the line (87 us), rounded up to what the driver takes.
inline constexpr std::uint32_t kWriteTotalTimeoutMultiplierMs = 1;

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
