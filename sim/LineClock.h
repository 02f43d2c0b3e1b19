#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace otdr::sim {

using Clock = std::chrono::steady_clock;

// When bytes taken from the tool have crossed a line of fixed byte time.
// The receiver takes what is waiting into a small queue; the line carries
// one byte after another while the tool keeps it fed and idles when the
// tool has nothing waiting. A byte after an idle spell starts a new byte
// time: the line never makes up for time the tool left it idle.
class LineClock {
  public:
    LineClock(Clock::duration byteTime, std::size_t queueBytes)
        : byteTime_(byteTime), queueBytes_(queueBytes) {}

    struct Batch {
        Clock::time_point through;   // the last byte has arrived
        Clock::duration idleBefore;  // the line was idle this long before it
    };

    // `count` bytes (at most a queue's worth) were taken at `now`.
    // `lineWasEmpty` says that nothing was waiting when the receiver looked.
    Batch take(std::size_t count, Clock::time_point now, bool lineWasEmpty);

    // The instrument replied at `when`; the tool sends nothing before it has
    // the reply, so bytes found waiting later cannot have come before it.
    void replied(Clock::time_point when) { noneBefore_ = std::max(noneBefore_, when); }

    // Idle time between the first batch and the last.
    Clock::duration idle() const { return idle_; }
    std::size_t queueBytes() const { return queueBytes_; }

  private:
    Clock::duration byteTime_;
    std::size_t queueBytes_;
    bool started_ = false;
    Clock::time_point lineFree_{};
    Clock::time_point noneBefore_{};
    Clock::duration idle_{0};
};

}  // namespace otdr::sim
