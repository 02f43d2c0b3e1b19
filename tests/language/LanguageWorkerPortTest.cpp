/*
 * Drives LanguageWorker::run against a FakeDriver that records port actions in the RecordingHost's
 * log, alongside the host's bar, status and message lines. Each case fails one step: opening,
 * reading port properties, a numbered write, every read, or the drain. Each case then compares the
 * whole log, or its last lines, and checks that liveDevices is zero, so every opened device was
 * closed.
 */
#include <gtest/gtest.h>

#include "FakeDriver.h"
#include "LanguageWorker.h"
#include "RecordingHost.h"

namespace otdr {
namespace {

// Every run first resets bars 1010 and 1009 and clears status 1011, before it touches the port.
const std::vector<std::string> kStart = {"bar 1010 pos 0", "bar 1009 pos 0", "status 1011 ''"};

class LanguageWorkerPortTest : public ::testing::Test {
  protected:
    testing::RecordingHost host;
};

TEST_F(LanguageWorkerPortTest, PortProblemsShowOnlyTheirOwnMessage) {
    struct Case {
        testing::FailStep step;
        int failingWrite;
        bool failReads;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {testing::FailStep::Open, -1, false, {"message Com Initialization: Com Open Error"}},
        {testing::FailStep::Properties,
         -1,
         false,
         {"port close", "message Com Initialization: Comm Properties Get Error"}},
        {testing::FailStep::None,
         0,
         false,
         {"port close", "message Com Port Write Error: Password Transmit Error"}},
        {testing::FailStep::None,
         3,
         false,
         {"port close", "message Com Port Write Error: File Size Transmit Error"}},
        {testing::FailStep::None,
         -1,
         true,
         {"port purge", "port close", "message Com Port Read Error: Read File Size From Vantrex!"}},
    };
    for (const Case& c : cases) {
        host.log.clear();
        testing::FakeDriver driver(host.log);
        driver.failAt = c.step;
        driver.failWriteNumber = c.failingWrite;
        driver.failReads = c.failReads;
        LanguageWorker(host, driver).run();
        std::vector<std::string> expected = kStart;
        // A failed open logs no "port open" and needs no close; every other case opens first.
        if (c.step != testing::FailStep::Open) expected.push_back("port open");
        // Write failures close without purging, while the read failure purges before it closes.
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(host.log, expected);
        EXPECT_EQ(driver.liveDevices, 0);
    }
}

// The flash reports come only once the last byte has left the driver: a
// run that started the flash wait before the drain would time out.
TEST_F(LanguageWorkerPortTest, FlashWaitStartsOnlyOnceTheDriverHasSentEverything) {
    struct Case {
        bool drainFails;
        std::vector<std::string> ending;
    };
    const Case cases[] = {
        {false,
         {"port purge", "port drain", "bar 1010 pos 0", "bar 1010 range 0..100",
          "status 1012 'Program Flash...      File Size: 65536 bytes'", "bar 1010 pos 100",
          "port close", "status 1012 'Program Flash Ok!'"}},
        {true,
         {"port purge", "port drain", "port close",
          "message Com Write Error: *.Bin File Transmit"}},
    };
    for (const Case& c : cases) {
        host.log.clear();
        testing::FakeDriver driver(host.log);
        // Size 65,536 and version 102.
        driver.input = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 102};
        // The single progress byte 100 is readable only after the drain, so a flash wait started
        // before it would see nothing.
        driver.inputAfterDrain = {100};
        driver.failDrain = c.drainFails;
        LanguageWorker(host, driver).run();
        // A failing drain follows the purge and ends with a close and a write-error message, with
        // no flash status.
        EXPECT_EQ(host.lastLines(c.ending.size()), c.ending);
        EXPECT_EQ(driver.liveDevices, 0);
    }
}

}  // namespace
}  // namespace otdr
