#include <gtest/gtest.h>

#include <filesystem>

#include "FakeDriver.h"
#include "FirmwareFileFixture.h"
#include "FirmwareWorker.h"
#include "RecordingHost.h"

namespace otdr {
namespace {

using testing::RecordingHost;
using testing::sampleBytes;

// Adds nothing to the fixture, so each test's file is removed in TearDown and a later useFile
// replaces the earlier one.
class FirmwareWorkerTest : public testing::FirmwareFileFixture {};

TEST_F(FirmwareWorkerTest, WriteFailuresClearTheStatusLine) {
    struct Case {
        int failingWrite;
        std::string message;
    };
    // Write 0 is expected to fail on the password and writes 1 and 4 on the size, so the size
    // field spans at least writes 1 through 4.
    const Case cases[] = {
        {0, "message Com Port Write Error: Password Transmit Error"},
        {1, "message Com Port Write Error: File Size Transmit Error"},
        {4, "message Com Port Write Error: File Size Transmit Error"},
    };
    // One file serves every case; only the driver is new each time.
    useFile(sampleBytes(20));
    for (const Case& c : cases) {
        host.log.clear();
        testing::FakeDriver driver(host.log);
        driver.failWriteNumber = c.failingWrite;
        FirmwareWorker(host, driver).run();
        // Only the last three lines matter: the port is closed before the status line is cleared,
        // and the message comes last.
        const std::vector<std::string> ending(host.log.end() - 3, host.log.end());
        EXPECT_EQ(ending, (std::vector<std::string>{"port close", "status 1011 ''", c.message}));
        EXPECT_EQ(driver.liveDevices, 0);
    }
}

TEST_F(FirmwareWorkerTest, ProblemsFoundBeforeThePortOpensLeaveTheStatusLineAlone) {
    testing::FakeDriver driver(host.log);
    // These three lines come before any port action, so a case that ends here never reached the
    // driver.
    const std::vector<std::string> start = {"bar 1009 pos 0", "status 1012 ''", "bar 1010 pos 0"};
    struct Case {
        std::string path;
        std::string message;
    };
    // The temporary folder exists but is a directory, so it is expected to fail the same way as a
    // missing path.
    const Case cases[] = {
        {"", "message Warning: Please Select a bin file!"},
        {"/nonexistent/firmware.bin", "message Error: File read error!"},
        {std::filesystem::temp_directory_path().string(), "message Error: File read error!"},
    };
    for (const Case& c : cases) {
        host.log.clear();
        host.path = c.path;
        FirmwareWorker(host, driver).run();
        auto expected = start;
        expected.push_back(c.message);
        EXPECT_EQ(host.log, expected);
    }
    // The one driver is shared by all three cases, so this proves that none of them opened a port.
    EXPECT_TRUE(driver.openedPaths.empty());
}

TEST_F(FirmwareWorkerTest, FileTooLargeForTheSizeFieldIsRefusedBeforeThePortOpens) {
    useFile({});
    // 0x80000000 is 2^31 bytes, one more than the largest value that fits in 31 bits, so it is the
    // smallest size that must be refused.
    std::filesystem::resize_file(file_, 0x80000000ULL);  // sparse, takes no disk
    testing::FakeDriver driver(host.log);
    FirmwareWorker(host, driver).run();
    EXPECT_TRUE(driver.openedPaths.empty());
    ASSERT_EQ(host.linesStartingWith("message").size(), 1u);
    // rfind at position 0 is a starts-with test, so the message may carry more text after this
    // prefix.
    EXPECT_EQ(host.log.back().rfind("message Error: File too large!", 0), 0u);
}

TEST_F(FirmwareWorkerTest, EmptyFileIsRefusedBeforeThePortOpens) {
    useFile({});
    testing::FakeDriver driver(host.log);
    FirmwareWorker(host, driver).run();
    EXPECT_TRUE(driver.openedPaths.empty());
    EXPECT_EQ(host.linesStartingWith("message"),
              (std::vector<std::string>{"message Error: File read error!"}));
}

// Several runs share one reading of the file: a run given the bytes sends
// them as read, whatever the path says now.
TEST_F(FirmwareWorkerTest, BytesAlreadyReadAreSentWithoutReadingTheFile) {
    // A path that cannot be read proves the worker takes the given bytes and never opens the file.
    host.path = "/nonexistent/firmware.bin";
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(sampleBytes(5));
    testing::FakeDriver driver(host.log);
    // input is the four-byte echo of the size (big-endian 5), and the 100 after the purge is the
    // flash progress that ends the run well.
    driver.input = {0, 0, 0, 5};
    driver.inputAfterPurge = {100};
    FirmwareWorker(host, driver, bytes).run();
    EXPECT_TRUE(host.linesStartingWith("message").empty());
    EXPECT_EQ(host.log.back(), "status 1011 'Program Flash Ok!      File Size: 5 bytes'");
    const std::vector<std::uint8_t> wire = {'m', 'i', 'v', 'o', 'k', 'a', 'r', 't', 0, 0, 0, 5};
    std::vector<std::uint8_t> expected = wire;
    expected.insert(expected.end(), bytes->begin(), bytes->end());
    EXPECT_EQ(driver.written, expected);
    // A count of 1 after run means the worker kept no copy of the shared pointer.
    EXPECT_EQ(bytes.use_count(), 1);
}

// The flash reports come only once the last byte has left the driver: a
// run that started the flash wait before the drain would time out.
TEST_F(FirmwareWorkerTest, FlashWaitStartsOnlyOnceTheDriverHasSentEverything) {
    struct Case {
        bool drainFails;
        std::vector<std::string> ending;
    };
    const Case cases[] = {
        {false,
         {"port purge", "port drain", "bar 1009 range 0..100", "bar 1009 pos 0",
          "status 1011 'Program Flash...      File Size: 5 bytes'", "bar 1009 pos 100",
          "port close", "status 1011 'Program Flash Ok!      File Size: 5 bytes'"}},
        {true,
         {"port purge", "port drain", "port close",
          "message Com Write Error: *.Bin File Transmit"}},
    };
    for (const Case& c : cases) {
        host.log.clear();
        testing::FakeDriver driver(host.log);
        driver.input = {0, 0, 0, 5};
        // The 100 is offered only after the drain, so a worker that began its flash wait earlier
        // would find nothing and time out.
        driver.inputAfterDrain = {100};
        driver.failDrain = c.drainFails;
        FirmwareWorker(host, driver,
                       std::make_shared<const std::vector<std::uint8_t>>(sampleBytes(5)))
            .run();
        // When the drain fails, the run goes straight from drain to close and never sets up the
        // 0..100 flash bar.
        EXPECT_EQ(host.lastLines(c.ending.size()), c.ending);
        EXPECT_EQ(driver.liveDevices, 0);
    }
}

TEST_F(FirmwareWorkerTest, PortFailuresAddTheWorkersOwnMessage) {
    useFile(sampleBytes(5));
    struct Case {
        testing::FailStep step;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {testing::FailStep::Open, {"message Error: Com Port Init Error!"}},
        {testing::FailStep::QueueSizes,
         {"message Com Initialization: Tx and Rx Buffer Set Error",
          "message Error: Com Port Init Error!"}},
    };
    for (const Case& c : cases) {
        host.log.clear();
        testing::FakeDriver driver(host.log);
        driver.failAt = c.step;
        FirmwareWorker(host, driver).run();
        EXPECT_EQ(host.linesStartingWith("message"), c.messages);
        // The transfer status never appears because the run stops before anything is sent.
        EXPECT_TRUE(host.linesStartingWith("status 1011").empty());
        EXPECT_EQ(driver.liveDevices, 0);
    }
}

}  // namespace
}  // namespace otdr
