#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

#include "LineTime.h"

namespace otdr {

// How often a drain looks at the output queue, at most.
inline constexpr auto kDrainLookInterval = std::chrono::milliseconds(10);

// When `queued` bytes still waiting to be sent must have left: their time
// at `baudRate` plus the margin; never without a margin.
inline std::chrono::steady_clock::time_point sendDeadline(
    std::size_t queued, std::uint32_t baudRate,
    std::optional<std::chrono::steady_clock::duration> margin) {
    using Clock = std::chrono::steady_clock;
    return margin ? Clock::now() + lineTimeFor(queued, baudRate) + *margin
                  : Clock::time_point::max();
}

// Waits until `queuedBytes(std::size_t&)` reports an empty output queue.
// With a margin it gives up once the bytes first found queued have had
// their time at `baudRate` plus the margin; without one it waits as long
// as it takes. False also when the queue cannot be read.
template <typename QueuedBytes>
bool waitUntilSent(QueuedBytes queuedBytes, std::uint32_t baudRate,
                   std::optional<std::chrono::steady_clock::duration> margin) {
    using Clock = std::chrono::steady_clock;
    std::size_t queued = 0;
    if (!queuedBytes(queued)) return false;
    const Clock::time_point deadline = sendDeadline(queued, baudRate, margin);
    while (queued > 0) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        const auto look = std::clamp<Clock::duration>(
            lineTimeFor(queued, baudRate), std::chrono::milliseconds(1), kDrainLookInterval);
        std::this_thread::sleep_for(std::min<Clock::duration>(look, deadline - now));
        if (!queuedBytes(queued)) return false;
    }
    return true;
}

}  // namespace otdr
