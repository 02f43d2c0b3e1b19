/*
 * Exercises PosixSerialDriver on a real pseudo-terminal, writing and reading the master end as the
 * instrument would. Devices are opened and then configured in a fixed order: read the line
 * settings, set them, then set the timeouts. The tests cover read and write timeouts, raw byte
 * passing, purging, pending counts, exclusive opening and why an open failed. Some tests inject
 * PosixSystemCalls to create failures that a pseudo-terminal cannot produce.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "PosixSerialDriver.h"
#include "PtyPair.h"

namespace otdr {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Reads the line settings before replacing them, the same order PortConnection uses. It returns
// null if any step fails, so callers need only ASSERT_TRUE the result.
std::unique_ptr<SerialDevice> openConfigured(SerialDriver& driver, const std::string& path,
                                             std::uint32_t multiplierMs, std::uint32_t constantMs) {
    auto device = driver.open(path);
    if (!device) return nullptr;
    LineSettings line;
    if (!device->getLineSettings(line)) return nullptr;
    line = LineSettings{115200, 8, Parity::None, StopBits::One};
    Timeouts timeouts;
    timeouts.readTotalMultiplierMs = multiplierMs;
    timeouts.readTotalConstantMs = constantMs;
    if (!device->setLineSettings(line) || !device->setTimeouts(timeouts)) return nullptr;
    return device;
}

// Collects up to count bytes from the master end. It stops early if nothing arrives within one
// second, so a short result fails the comparison instead of hanging.
std::vector<std::uint8_t> drain(int fd, std::size_t count) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 1000) <= 0) break;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// What the driver counts as received once `count` bytes are in, or after
// a generous deadline.
std::size_t awaitPendingInput(SerialDevice& device, std::size_t count) {
    // Polls every 5 ms. The 10 s deadline only guards against a hang; the normal return comes as
    // soon as the count is reached.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (device.pendingInput() < count && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    return device.pendingInput();
}

// With a multiplier of 40 and a constant of 100, a 4-byte read allows 40 × 4 + 100 = 260 ms and a
// 1-byte read 140 ms. Two waiting bytes do not end a 4-byte read early: it runs to 260 ms and
// still returns true with those two bytes. received starts at 99 to prove it is overwritten.
TEST(PosixSerialDriver, ReadRunsOutAfterMultiplierTimesCountPlusConstant) {
    testing::PtyPair pty;
    PosixSerialDriver driver;
    auto device = openConfigured(driver, pty.path, 40, 100);
    ASSERT_TRUE(device);

    struct Case {
        std::size_t count;
        std::vector<std::uint8_t> waiting;
        milliseconds expected;
    };
    const Case cases[] = {
        {4, {}, milliseconds(260)},
        {4, {0x11, 0x22}, milliseconds(260)},
        {1, {}, milliseconds(140)},
    };
    for (const Case& c : cases) {
        if (!c.waiting.empty()) {
            ASSERT_EQ(::write(pty.master, c.waiting.data(), c.waiting.size()), 2);
        }
        std::uint8_t buffer[16] = {};
        std::size_t received = 99;
        const auto start = Clock::now();
        EXPECT_TRUE(device->read(buffer, c.count, received));
        const auto elapsed = Clock::now() - start;
        EXPECT_EQ(received, c.waiting.size());
        EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + received), c.waiting);
        EXPECT_GE(elapsed, c.expected - milliseconds(5));
        // A busy machine wakes the reader late, never early.
        EXPECT_LT(elapsed, c.expected + milliseconds(600));
    }
}

// The timeout here would be 2000 × 4 + 1000 = 9000 ms. The bytes arrive in two pieces about 30 ms
// apart, and the read must return once the fourth has come, well under 1000 ms.
TEST(PosixSerialDriver, ReadReturnsAsSoonAsTheCountHasArrived) {
    testing::PtyPair pty;
    PosixSerialDriver driver;
    auto device = openConfigured(driver, pty.path, 2000, 1000);
    ASSERT_TRUE(device);
    std::thread instrument([&] {
        std::this_thread::sleep_for(milliseconds(30));
        const std::uint8_t first[] = {1, 2};
        ASSERT_EQ(::write(pty.master, first, 2), 2);
        std::this_thread::sleep_for(milliseconds(30));
        const std::uint8_t rest[] = {3, 4};
        ASSERT_EQ(::write(pty.master, rest, 2), 2);
    });
    std::uint8_t buffer[4] = {};
    std::size_t received = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(device->read(buffer, 4, received));
    instrument.join();
    EXPECT_EQ(received, 4u);
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    EXPECT_EQ(buffer[3], 4);
}

// Each value from 0 to 255 goes out one byte at a time, and all 256 come back in a single read, so
// no value is translated in either direction. The read may take up to 256 × 10 + 200 = 2760 ms.
TEST(PosixSerialDriver, EveryByteValuePassesUnchangedBothWays) {
    testing::PtyPair pty;
    PosixSerialDriver driver;
    auto device = openConfigured(driver, pty.path, 10, 200);
    ASSERT_TRUE(device);

    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (std::uint8_t byte : all) ASSERT_TRUE(device->write(&byte, 1));
    EXPECT_EQ(drain(pty.master, all.size()), all);

    ASSERT_EQ(::write(pty.master, all.data(), all.size()), 256);
    std::vector<std::uint8_t> back(256);
    std::size_t received = 0;
    EXPECT_TRUE(device->read(back.data(), back.size(), received));
    EXPECT_EQ(received, 256u);
    EXPECT_EQ(back, all);
}

// After the purge, the 3-byte read finds nothing and returns true with 0 once its 3 × 10 + 50 = 80
// ms are up.
TEST(PosixSerialDriver, PurgeDropsPendingInputOnly) {
    testing::PtyPair pty;
    PosixSerialDriver driver;
    auto device = openConfigured(driver, pty.path, 10, 50);
    ASSERT_TRUE(device);
    const std::uint8_t stale[] = {9, 9, 9};
    ASSERT_EQ(::write(pty.master, stale, 3), 3);
    ASSERT_TRUE(pty.awaitPendingInput(3));
    device->purgeInput();
    std::uint8_t buffer[3];
    std::size_t received = 0;
    EXPECT_TRUE(device->read(buffer, 3, received));
    EXPECT_EQ(received, 0u);
}

// Counting twice gives the same number, and only the read empties it.
TEST(PosixSerialDriver, PendingInputCountsWithoutTakingAnything) {
    testing::PtyPair pty;
    PosixSerialDriver driver;
    auto device = openConfigured(driver, pty.path, 10, 50);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->pendingInput(), 0u);
    const std::uint8_t stale[] = {7, 8, 9};
    ASSERT_EQ(::write(pty.master, stale, 3), 3);
    EXPECT_EQ(awaitPendingInput(*device, 3), 3u);
    EXPECT_EQ(device->pendingInput(), 3u);
    std::uint8_t buffer[3];
    std::size_t received = 0;
    EXPECT_TRUE(device->read(buffer, 3, received));
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(buffer[2], 9);
    EXPECT_EQ(device->pendingInput(), 0u);
}

// The same driver refuses a second open while the first device exists. Destroying the first device
// frees the path.
TEST(PosixSerialDriver, PortIsExclusiveUntilClosed) {
    testing::PtyPair pty;
    PosixSerialDriver driver;
    auto first = driver.open(pty.path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(driver.open(pty.path));
    first.reset();
    EXPECT_TRUE(driver.open(pty.path));
}

// Bytes written before the open are gone afterwards, while bytes written after it arrive.
TEST(PosixSerialDriver, OpeningDiscardsInputThatWaitedOnTheLine) {
    testing::PtyPair pty;
    // What an instrument sent after the previous run was stopped.
    const std::uint8_t stale[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x64};
    ASSERT_EQ(::write(pty.master, stale, sizeof stale), 5);
    ASSERT_TRUE(pty.awaitPendingInput(5));

    PosixSerialDriver driver;
    auto device = openConfigured(driver, pty.path, 10, 50);
    ASSERT_TRUE(device);
    std::uint8_t buffer[5];
    std::size_t received = 0;
    EXPECT_TRUE(device->read(buffer, sizeof buffer, received));
    EXPECT_EQ(received, 0u);

    const std::uint8_t fresh[] = {0x00, 0x0B};
    ASSERT_EQ(::write(pty.master, fresh, sizeof fresh), 2);
    EXPECT_TRUE(device->read(buffer, 2, received));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + received),
              std::vector<std::uint8_t>(fresh, fresh + 2));
}

// Another program (here the pty keeper) has the tty open while the holder is
// killed: nothing of the holder's claim may outlive it.
TEST(PosixSerialDriver, ExclusivityEndsWithTheProcessThatHeldThePort) {
    // The pipe lets the child report whether its open worked before the parent tests the port.
    // pause keeps the child holding the device until it is killed.
    testing::PtyPair pty;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        PosixSerialDriver driver;
        auto device = driver.open(pty.path);
        const char opened = device ? 1 : 0;
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &opened, 1);
        ::pause();
        ::_exit(0);
    }
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(opened, 1);

    PosixSerialDriver driver;
    // lastOpenFailure is reset by the later successful open below, so it reflects only the most
    // recent attempt.
    EXPECT_FALSE(driver.open(pty.path));
    EXPECT_EQ(driver.lastOpenFailure(), OpenFailure::Busy);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Root ignores the exclusive flag on open, so ask the tty itself.
    const int probe = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    int exclusive = -1;
    // TIOCGEXCL reads the tty's exclusive flag directly. 0 means the killed holder left no
    // exclusive claim behind.
    EXPECT_EQ(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(probe);
    EXPECT_TRUE(driver.open(pty.path));
    EXPECT_EQ(driver.lastOpenFailure(), OpenFailure::None);
}

// A global, because failingOpen is a plain function pointer and cannot capture a value. Each case
// sets it before calling open.
int openErrno = 0;
int failingOpen(const char*, int) {
    errno = openErrno;
    return -1;
}
bool lacksUart(const std::string&) { return true; }
// Returning false gives no UART verdict from sysfs, so the outcome depends on the failing isatty
// below.
bool noSysfsVerdict(const std::string&) { return false; }
// What the kernel answers on a port whose UART did not start: every ioctl,
// TCGETS first, fails with EIO.
int ttyFailsToStart(int) {
    // Returns 0 with errno set to EIO, which the driver must read as a port whose UART did not
    // start, not as a plain non-tty.
    errno = EIO;
    return 0;
}

TEST(PosixSerialDriver, OpenFailuresSayWhy) {
    testing::PtyPair pty;
    PosixSerialDriver plain;
    // Stays open for the whole test, so the "held by another run" case meets a busy
    // pseudo-terminal.
    const auto held = plain.open(pty.path);
    ASSERT_TRUE(held);

    PosixSystemCalls openFails;
    openFails.open = failingOpen;
    PosixSystemCalls noUart;
    noUart.lacksUart = lacksUart;
    PosixSystemCalls failedStartUp;
    failedStartUp.lacksUart = noSysfsVerdict;
    failedStartUp.isatty = ttyFailsToStart;
    struct Case {
        const char* name;
        std::string path;
        PosixSystemCalls calls;
        int openErrno;
        OpenFailure expected;
    };
    // The first three cases use a default PosixSystemCalls. The rest inject one fault each: open
    // failing with EACCES, EBUSY or EIO, a UART check that always says none, or an isatty that
    // fails with EIO.
    const Case cases[] = {
        {"missing", "/nonexistent/ttyS9", {}, 0, OpenFailure::Missing},
        {"not a tty", "/dev/null", {}, 0, OpenFailure::NotASerialPort},
        {"held by another run", pty.path, {}, 0, OpenFailure::Busy},
        {"no permission", "/dev/ttyS0", openFails, EACCES, OpenFailure::PermissionDenied},
        {"exclusive elsewhere", "/dev/ttyS0", openFails, EBUSY, OpenFailure::Busy},
        {"no UART, open refused", "/dev/ttyS0", openFails, EIO, OpenFailure::NoUart},
        {"no UART, open allowed", pty.path, noUart, 0, OpenFailure::NoUart},
        {"no UART, every ioctl fails", pty.path, failedStartUp, 0, OpenFailure::NoUart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosixSerialDriver driver(1.0, c.calls);
        openErrno = c.openErrno;
        EXPECT_FALSE(driver.open(c.path));
        EXPECT_EQ(driver.lastOpenFailure(), c.expected);
    }
}

// After the hang-up, the read fails well before its 10 + 500 ms timeout, and writing and draining
// fail as well.
TEST(PosixSerialDriver, VanishedLineFailsReadsAndWrites) {
    testing::PtyPair pty;
    PosixSerialDriver driver;
    auto device = openConfigured(driver, pty.path, 10, 500);
    ASSERT_TRUE(device);
    pty.hangUp();
    std::uint8_t byte = 0x55;
    std::size_t received = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(device->read(&byte, 1, received));
    EXPECT_LT(Clock::now() - start, milliseconds(400));
    EXPECT_FALSE(device->write(&byte, 1));
    EXPECT_FALSE(device->drainOutput());
}

// A pseudo-terminal whose other end stops reading fills up and then takes
// no more, as a wedged adapter does.
TEST(PosixSerialDriver, WriteToALineThatTakesNothingMoreFailsAfterTheWriteTimeouts) {
    testing::PtyPair pty;
    PosixSerialDriver driver;
    // The write timeouts give each 64-byte piece 64 × 1 + 250 = 314 ms, so the failing write must
    // take at least 250 ms. Up to 20,000 pieces can be written, about 1.28 MB, before the loop
    // gives up.
    auto device = openConfigured(driver, pty.path, 10, 100);
    ASSERT_TRUE(device);
    Timeouts timeouts;
    timeouts.writeTotalMultiplierMs = 1;
    timeouts.writeTotalConstantMs = 250;
    ASSERT_TRUE(device->setTimeouts(timeouts));

    // In pieces as the tool writes, till the line takes no more; far more
    // than the pseudo-terminal holds.
    const std::vector<std::uint8_t> piece(64, 0x5A);
    bool taken = true;
    Clock::time_point lastStart;
    for (int i = 0; i < 20000 && taken; ++i) {
        lastStart = Clock::now();
        taken = device->write(piece.data(), piece.size());
    }
    EXPECT_FALSE(taken);
    const auto elapsed = Clock::now() - lastStart;
    EXPECT_GE(elapsed, milliseconds(250));
    EXPECT_LT(elapsed, milliseconds(10000));

    // Once the other end reads again, the line takes bytes and has sent
    // them all: a pseudo-terminal queues nothing of its own.
    EXPECT_GT(drain(pty.master, 4096).size(), 0u);
    const std::uint8_t byte = 0x11;
    EXPECT_TRUE(device->write(&byte, 1));
    EXPECT_TRUE(device->drainOutput());
}

}  // namespace
}  // namespace otdr
