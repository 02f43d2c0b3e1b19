#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace otdr {

inline constexpr std::size_t kLoopbackRandomBytes = 4096;
// About 15 minutes of line time.
inline constexpr std::size_t kLoopbackMaxRandomBytes = 10'000'000;

// Tests a cable and adapter with TX joined to RX: opens the port as a
// firmware upgrade does, sends every byte value and then `randomBytes`
// pseudo-random ones in one-byte writes, and reports on `out` what came
// back. Returns the exit code: 0 when every byte came back in order.
int runLoopback(const std::string& portName, std::size_t randomBytes, std::FILE* out,
                std::FILE* err);

// The same test with JSON Lines on standard output: its lines as status
// objects, then its result and the summary; messages stay on `err`.
int runLoopbackAsJson(const std::string& portName, std::size_t randomBytes, std::FILE* err);

// What a loopback found, from the bytes sent and those that came back.
struct LoopbackFindings {
    bool allBack = false;
    // The first offset where what came back differs from what was sent.
    std::optional<std::size_t> firstWrongOffset;
    std::uint8_t expected = 0;
    std::optional<std::uint8_t> got;  // none when nothing came at that offset
    std::size_t missing = 0;
    // Only 0x11 and 0x13 went missing, all else came back in order.
    bool onlyXonXoffLost = false;
};

LoopbackFindings compareLoopback(const std::vector<std::uint8_t>& sent,
                                 const std::vector<std::uint8_t>& received);

}  // namespace otdr
