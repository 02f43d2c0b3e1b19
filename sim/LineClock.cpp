#include "LineClock.h"

namespace otdr::sim {

LineClock::Batch LineClock::take(std::size_t count, Clock::time_point now, bool lineWasEmpty) {
    Clock::time_point start;
    Clock::duration idleBefore{0};
    if (!started_) {
        start = now;
    } else if (lineWasEmpty) {
        start = std::max(now, lineFree_);
        idleBefore = start - lineFree_;
    } else {
        // Bytes that waited while the receiver was late: the line kept
        // going only until the queue was full, then it stalled.
        const auto queueTime = byteTime_ * static_cast<long>(queueBytes_);
        const auto earliest = std::max(lineFree_, noneBefore_);
        start = std::max(earliest, now - queueTime);
        idleBefore = earliest - lineFree_;
    }
    started_ = true;
    idle_ += idleBefore;
    lineFree_ = start + byteTime_ * static_cast<long>(count);
    return {lineFree_, idleBefore};
}

}  // namespace otdr::sim
