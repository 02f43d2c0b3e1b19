#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace otdr {

// What one run put on the line and what it showed, as far as a hint after a
// failure needs it.
struct LineFacts {
    bool portOpened = false;
    // The last single bytes written before the answer was read: the size.
    std::vector<std::uint8_t> announced;
    // The read of the size echo or handshake reply.
    bool answerRead = false;
    bool answerReadFailed = false;
    std::size_t answerAsked = 0;
    std::vector<std::uint8_t> answer;
    bool writeFailed = false;
    bool streamStarted = false;
    std::uint32_t streamTotal = 0;
    std::uint32_t streamSent = 0;
    bool flashStarted = false;
    std::size_t progressBytes = 0;
    std::optional<std::uint8_t> lastProgress;
    bool progressReadFailed = false;
    bool progressTimedOut = false;
    std::string lastStatus;
    // The failure shown to the user; empty after a good run.
    std::string caption;
    std::string text;
};

// "6d 69 76 6f"
std::string hexBytes(std::span<const std::uint8_t> bytes);

}  // namespace otdr
