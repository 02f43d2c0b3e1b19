/*
 * Injects poll, read, write and output-queue calls into PosixSerialDriver, to show that
 * interrupted and partial transfers are carried on and that timeouts still hold. The injected
 * functions are plain functions, so their behaviour comes from the global plan, queueNow and
 * queueStep. Each test sets these after opening, and some reset them at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "PosixSerialDriver.h"
#include "PtyPair.h"

namespace otdr {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the injected system calls do; plain functions, so the plan is global.
struct Plan {
    int pollInterruptions = 0;
    bool pollAlwaysInterrupted = false;
    int readInterruptions = 0;
    int writeInterruptions = 0;
    // Caps every successful transfer, so a request for 8 bytes moves at most this many per call.
    std::size_t largestTransfer = 1;  // bytes one read or write moves at most
};
Plan plan;

int interruptingPoll(pollfd* fds, nfds_t count, int timeoutMs) {
    // Each interrupted poll first sleeps up to 10 ms, so a loop that keeps retrying still uses up
    // time.
    if (plan.pollAlwaysInterrupted || plan.pollInterruptions > 0) {
        --plan.pollInterruptions;
        std::this_thread::sleep_for(milliseconds(std::min(timeoutMs, 10)));
        errno = EINTR;
        return -1;
    }
    return ::poll(fds, count, timeoutMs);
}

ssize_t shortRead(int fd, void* buffer, size_t count) {
    // The count is read before it drops, so a value of 2 fails exactly twice and then passes every
    // call through.
    if (plan.readInterruptions-- > 0) {
        errno = EINTR;
        return -1;
    }
    return ::read(fd, buffer, std::min(count, plan.largestTransfer));
}

ssize_t shortWrite(int fd, const void* bytes, size_t count) {
    if (plan.writeInterruptions-- > 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, bytes, std::min(count, plan.largestTransfer));
}

// An output queue that empties by `step` bytes per look, or never at all
// with a step of 0; a negative size fails the look, as on a vanished line.
int queueNow = 0;
int queueStep = 0;
// With 3000 bytes and a step of 100, the queue reports empty on the 31st look.
int shrinkingQueue(int, int* bytes) {
    if (queueNow < 0) {
        errno = EIO;
        return -1;
    }
    *bytes = queueNow;
    queueNow = std::max(0, queueNow - queueStep);
    return 0;
}

std::unique_ptr<SerialDevice> openWithFaults(const std::string& path, std::uint32_t constantMs) {
    // The three positional members are poll, read and write, in that order. The output-queue call
    // is set by name.
    PosixSystemCalls calls{interruptingPoll, shortRead, shortWrite};
    calls.outputQueued = shrinkingQueue;
    PosixSerialDriver driver(1.0, calls);
    auto device = driver.open(path);
    if (!device) return nullptr;
    LineSettings line;
    device->getLineSettings(line);
    device->setLineSettings(LineSettings{115200, 8, Parity::None, StopBits::One});
    Timeouts timeouts;
    // With a read multiplier of 0, the read timeout is the constant alone. The results of the
    // configuring calls are not checked.
    timeouts.readTotalMultiplierMs = 0;
    timeouts.readTotalConstantMs = constantMs;
    timeouts.writeTotalMultiplierMs = 1;
    timeouts.writeTotalConstantMs = constantMs;
    device->setTimeouts(timeouts);
    return device;
}

TEST(PosixSystemCalls, InterruptedAndShortTransfersAreCarriedOn) {
    testing::PtyPair pty;
    auto device = openWithFaults(pty.path, 2000);
    ASSERT_TRUE(device);
    // Two interrupted polls, two EINTR reads, two EINTR writes, then transfers of at most 3 bytes.
    // The 8-byte password goes out as 3, 3 and 2 after the failed attempts.
    plan = Plan{2, false, 2, 2, 3};

    const std::uint8_t password[] = {'m', 'i', 'v', 'o', 'k', 'a', 'r', 't'};
    ASSERT_TRUE(device->write(password, sizeof password));
    std::uint8_t wire[16] = {};
    std::size_t got = 0;
    while (got < sizeof password) {
        const ssize_t n = ::read(pty.master, wire + got, sizeof wire - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(std::string(wire, wire + got), "mivokart");

    const std::uint8_t reply[] = {0x00, 0x04, 0x93, 0xE0};
    ASSERT_EQ(::write(pty.master, reply, sizeof reply), 4);
    std::uint8_t echo[4] = {};
    std::size_t received = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(device->read(echo, 4, received));
    // The read must finish in 500 ms, far under its 2000 ms constant, so retries are not waiting
    // out the timeout.
    EXPECT_LT(Clock::now() - start, milliseconds(500));
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(echo, echo + 4),
              std::vector<std::uint8_t>(reply, reply + 4));
}

TEST(PosixSystemCalls, InterruptionsDoNotStretchTheReadTimeout) {
    testing::PtyPair pty;
    auto device = openWithFaults(pty.path, 150);
    ASSERT_TRUE(device);
    plan = Plan{};
    // Every poll fails with EINTR. The read still ends at about its 150 ms constant with 0 bytes,
    // instead of restarting the wait on each interruption.
    plan.pollAlwaysInterrupted = true;
    std::uint8_t byte = 0;
    std::size_t received = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(device->read(&byte, 1, received));
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(received, 0u);
    EXPECT_GE(elapsed, milliseconds(140));
    EXPECT_LT(elapsed, milliseconds(400));
    // Resets the global plan, so later tests in the same run start without faults.
    plan = Plan{};
}

TEST(PosixSystemCalls, DrainWaitsForTheQueueAndGivesUpOnOneThatNeverEmpties) {
    testing::PtyPair pty;
    auto device = openWithFaults(pty.path, 200);
    ASSERT_TRUE(device);
    plan = Plan{};

    queueNow = 3000;
    queueStep = 100;
    EXPECT_TRUE(device->drainOutput());
    EXPECT_EQ(queueNow, 0);

    // 1,152 bytes take 100 ms at 115,200 baud; the constant adds 200 ms.
    queueNow = 1152;
    // A step of 0 means the queue never shrinks, so drainOutput has to give up.
    queueStep = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(device->drainOutput());
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, milliseconds(300));
    EXPECT_LT(elapsed, milliseconds(5000));

    // A negative size makes the queue look fail with EIO, and drainOutput returns false at once.
    queueNow = -1;
    EXPECT_FALSE(device->drainOutput());
    queueNow = 0;
}

}  // namespace
}  // namespace otdr
