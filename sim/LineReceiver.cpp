/*
 * Reads what the tool writes to a pseudo-terminal for the simulated instrument, optionally pacing
 * it through a LineClock so bytes come no faster than the line would carry them. receive hands out
 * put-back bytes first, then polls, reads and reports how long the line was quiet before the
 * bytes; quietUntilNow_ carries a wait that found nothing into the next call.
 */
#include "LineReceiver.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace otdr::sim {
namespace {

// 22 ms of line time: the simulator's thread may wake that late on a busy
// machine before the line stalls for want of room.
constexpr std::size_t kReceiveQueueBytes = 256;

}  // namespace

LineReceiver::LineReceiver(int fd, std::optional<Clock::duration> byteTime) : fd_(fd) {
    if (byteTime) clock_.emplace(*byteTime, kReceiveQueueBytes);
}

void LineReceiver::putBack(const std::uint8_t* bytes, std::size_t count) {
    early_.insert(early_.begin(), bytes, bytes + count);
}

LineReceiver::Wait LineReceiver::waitForBytes(Clock::duration wait, bool& wasEmpty) const {
    pollfd pfd{fd_, POLLIN, 0};
    // A zero-time poll first tells whether bytes were already waiting; only when none were does it
    // block.
    int ready = ::poll(&pfd, 1, 0);
    wasEmpty = ready == 0;
    if (wasEmpty) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait);
        ready = ::poll(&pfd, 1, static_cast<int>(ms.count()));
    }
    // An interrupted poll counts as silence, so the caller simply waits again.
    if (ready < 0) return errno == EINTR ? Wait::Quiet : Wait::Gone;
    return ready > 0 && (pfd.revents & POLLIN) ? Wait::None : Wait::Quiet;
}

Clock::duration LineReceiver::arrived(std::size_t count, Clock::time_point now, bool wasEmpty) {
    if (clock_) {
        const LineClock::Batch batch = clock_->take(count, now, wasEmpty);
        // lastArrival_ becomes the paced time the last byte crossed the line, not the time it was
        // read.
        std::this_thread::sleep_until(batch.through);
        lastArrival_ = batch.through;
        return batch.idleBefore;
    }
    const auto quiet = wasEmpty ? now - lastArrival_ : Clock::duration{0};
    lastArrival_ = now;
    return quiet;
}

std::optional<LineReceiver::Chunk> LineReceiver::receive(std::uint8_t* out, std::size_t max,
                                                         Clock::duration wait) {
    if (!early_.empty()) {
        const std::size_t count = std::min(max, early_.size());
        std::memcpy(out, early_.data(), count);
        early_.erase(early_.begin(), early_.begin() + static_cast<long>(count));
        return Chunk{count, {}};
    }
    if (fd_ < 0) return std::nullopt;
    bool wasEmpty = false;
    const Wait waited = waitForBytes(wait, wasEmpty);
    if (waited == Wait::Gone) return std::nullopt;
    // Bytes that come between two waits still ended a quiet spell.
    wasEmpty = wasEmpty || quietUntilNow_;
    quietUntilNow_ = waited == Wait::Quiet;
    if (waited == Wait::Quiet) return Chunk{};
    // LineClock::take expects at most a queue's worth, 256 bytes.
    if (clock_) max = std::min(max, clock_->queueBytes());
    const ssize_t n = ::read(fd_, out, max);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        // Keeps this call's quiet so the next bytes still count it.
        quietUntilNow_ = wasEmpty;
        return Chunk{};
    }
    if (n <= 0) return std::nullopt;
    const auto count = static_cast<std::size_t>(n);
    return Chunk{count, arrived(count, Clock::now(), wasEmpty)};
}

}  // namespace otdr::sim
