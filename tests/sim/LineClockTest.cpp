// The line's timing on a made-up clock: which byte is through when, and
// what counts as idle.

#include <gtest/gtest.h>

#include "LineClock.h"

namespace otdr::sim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr microseconds kByte{100};
constexpr std::size_t kQueue = 8;
const Clock::time_point t0{};

struct Take {
    std::size_t count;
    Clock::duration at;  // after t0
    bool lineWasEmpty;
    Clock::duration through;  // after t0
    Clock::duration idleBefore;
};

void play(const char* what, std::initializer_list<Take> takes, Clock::duration idle) {
    SCOPED_TRACE(what);
    LineClock clock(kByte, kQueue);
    for (const Take& take : takes) {
        const LineClock::Batch batch = clock.take(take.count, t0 + take.at, take.lineWasEmpty);
        EXPECT_EQ(batch.through - t0, take.through);
        EXPECT_EQ(batch.idleBefore, take.idleBefore);
    }
    EXPECT_EQ(clock.idle(), idle);
}

TEST(LineClock, CarriesBytesBackToBackWhileTheToolKeepsItFed) {
    play("first batch starts when it arrives", {{8, milliseconds(5), true, microseconds(5800), {}}},
         {});
    play("a receiver that wakes late loses no line time",
         {{8, {}, true, microseconds(800), {}},
          {8, microseconds(850), false, microseconds(1600), {}},
          {4, microseconds(1700), false, microseconds(2000), {}}},
         {});
}

TEST(LineClock, AnIdleSpellIsCountedAndNotMadeUp) {
    play("bytes after a gap start their own byte time",
         {{8, {}, true, microseconds(800), {}},
          {8, milliseconds(10), true, microseconds(10800), microseconds(9200)},
          {8, microseconds(10800), false, microseconds(11600), {}}},
         microseconds(9200));
    play("idle spells add up",
         {{1, {}, true, microseconds(100), {}},
          {1, microseconds(300), true, microseconds(400), microseconds(200)},
          {1, microseconds(1000), true, microseconds(1100), microseconds(600)}},
         microseconds(800));
}

TEST(LineClock, AReceiverFarBehindCatchesUpOneQueueOnly) {
    // Bytes waited 10 ms: the queue filled, then the line stalled. That is
    // neither made up nor idle.
    play("late by more than a queue",
         {{8, {}, true, microseconds(800), {}},
          {8, milliseconds(10), false, milliseconds(10), {}},
          {8, milliseconds(10), false, microseconds(10800), {}}},
         {});
}

TEST(LineClock, BytesFoundWaitingCameNoEarlierThanTheLastReply) {
    // The tool waits for the reply, so the queue cannot have filled before
    // it: the line was idle from the last byte in until the reply.
    LineClock clock(kByte, kQueue);
    clock.take(4, t0, true);  // through at 400 us
    clock.replied(t0 + microseconds(1000));
    const LineClock::Batch batch = clock.take(8, t0 + microseconds(1300), false);
    EXPECT_EQ(batch.through - t0, microseconds(1800));
    EXPECT_EQ(batch.idleBefore, microseconds(600));
    EXPECT_EQ(clock.idle(), microseconds(600));
}

}  // namespace
}  // namespace otdr::sim
