#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "LineClock.h"

namespace otdr::sim {

// The instrument's receiving side of the line: reads what the tool wrote
// to the pseudo-terminal, optionally no faster than the line carries it.
class LineReceiver {
  public:
    // Without a byte time bytes arrive as fast as the tool writes them.
    LineReceiver(int fd, std::optional<Clock::duration> byteTime);

    struct Chunk {
        std::size_t bytes = 0;
        // How long the line was quiet before these bytes; zero when they
        // were already waiting.
        Clock::duration quietBefore{0};
    };

    // Waits at most `wait` for bytes and returns up to `max` of them (none
    // on silence), or nothing once the line is gone.
    std::optional<Chunk> receive(std::uint8_t* out, std::size_t max, Clock::duration wait);

    // Bytes looked at too early; the next receive returns them first.
    void putBack(const std::uint8_t* bytes, std::size_t count);

    void close() { fd_ = -1; }

    // The instrument is about to answer; see LineClock::replied.
    void replying() {
        if (clock_) clock_->replied(Clock::now());
    }

    // How long the line has been quiet by what the receiver has seen: from
    // the last bytes to `now` once a wait since then found nothing, else zero.
    // The next bytes count at least this long a quiet spell before them.
    Clock::duration quietSoFar(Clock::time_point now) const {
        return quietUntilNow_ ? now - lastArrival_ : Clock::duration{0};
    }

    // Idle time of the paced line since it carried its first byte.
    Clock::duration idle() const { return clock_ ? clock_->idle() : Clock::duration{0}; }

  private:
    enum class Wait { None, Quiet, Gone };
    Wait waitForBytes(Clock::duration wait, bool& wasEmpty) const;
    // Paces bytes just read and returns how long the line was quiet before them.
    Clock::duration arrived(std::size_t count, Clock::time_point now, bool wasEmpty);

    int fd_;
    std::optional<LineClock> clock_;
    Clock::time_point lastArrival_ = Clock::now();
    bool quietUntilNow_ = false;
    std::vector<std::uint8_t> early_;
};

}  // namespace otdr::sim
