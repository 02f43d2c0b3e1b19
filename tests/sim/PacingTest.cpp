// The paced simulator takes bytes as a 115,200-baud line carries them:
// no faster, and with no making up for time the tool left the line idle.

#include <gtest/gtest.h>

#include <thread>

#include "SimulatedInstrument.h"
#include "ToolSide.h"

namespace otdr {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::bigEndianBytes;
using testing::ToolSide;

constexpr auto kByteTime = sim::SimulatedInstrument::kByteTimeAtLineRate;
// Room for a busy machine on the slow side only: the line must never be
// faster than its rate, and a simulator thread that wakes late (for 4 times
// the 100 ms a quiet machine needs at most) only makes it slower.
constexpr milliseconds kLoadSlack{400};
// Bytes the simulator finds already waiting are counted from its own reply,
// as it cannot see when the tool wrote them; the tool wrote them a little
// later, once it had the reply.
constexpr milliseconds kToolReaction{5};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

sim::Script paced() {
    sim::Script script;
    script.pacedAtLineRate = true;
    return script;
}

class PacingTest : public ::testing::Test {
  protected:
    void openRun(std::uint32_t size) {
        ASSERT_TRUE(tool.isOpen());
        tool.openRun("mivokart", size);
        ASSERT_EQ(tool.receive(4, milliseconds(5000)), bigEndianBytes(size));
    }
    void awaitFlashReport() const {
        EXPECT_EQ(tool.receive(1, milliseconds(5000)), std::vector<std::uint8_t>{100});
    }

    sim::SimulatedInstrument instrument{paced()};
    ToolSide tool{instrument.devicePath()};
};

TEST_F(PacingTest, AStreamTakesItsLineTime) {
    // 868 ms on the line: long enough that a line at half its rate overruns
    // the slack a busy machine is given.
    constexpr std::size_t kBytes = 10000;
    openRun(kBytes);
    const auto start = Clock::now();
    tool.send(std::vector<std::uint8_t>(kBytes, 0x55));
    awaitFlashReport();
    const auto took = Clock::now() - start;
    const auto lineTime = kByteTime * kBytes;
    EXPECT_GE(ms(took), ms(lineTime - kToolReaction));
    EXPECT_LE(ms(took), ms(lineTime + kLoadSlack));

    const auto sessions = instrument.reports();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].streamBytes, kBytes);
    // The tool wrote everything at once: the line never waited for it.
    EXPECT_LT(ms(sessions[0].lineIdle), 10.0);
}

TEST_F(PacingTest, AGapInTheStreamIsIdleTimeAndIsNotMadeUp) {
    constexpr std::size_t kHalf = 200;  // 17.4 ms on the line
    const auto halfLineTime = kByteTime * kHalf;
    openRun(2 * kHalf);
    const auto firstHalf = Clock::now();
    tool.send(std::vector<std::uint8_t>(kHalf, 0x11));
    // The first half is through the line once the instrument has it, and
    // the gap starts once the instrument has seen the line quiet.
    ASSERT_TRUE(testing::instrumentSawQuiet(instrument, 12 + kHalf));
    const auto firstThrough = Clock::now();
    std::this_thread::sleep_for(milliseconds(150));
    const auto secondHalf = Clock::now();
    tool.send(std::vector<std::uint8_t>(kHalf, 0x22));
    awaitFlashReport();
    const auto end = Clock::now();

    // The second half still takes its own line time: the gap is not made
    // up. Timed from before the send, so a slow send cannot eat into it.
    EXPECT_GE(ms(end - secondHalf), ms(halfLineTime) * 0.95);
    EXPECT_LE(ms(end - secondHalf), ms(halfLineTime + kLoadSlack));

    // The line idled at least while the test held the second half back, and
    // at most for all of the run that was not line time.
    const auto sessions = instrument.reports();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_GE(ms(sessions[0].lineIdle), ms(secondHalf - firstThrough));
    EXPECT_LE(ms(sessions[0].lineIdle), ms(end - firstHalf) - 2 * ms(halfLineTime));
}

}  // namespace
}  // namespace otdr
