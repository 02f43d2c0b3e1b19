/*
 * Tests how PortConnection opens, configures and reports on a serial port. Most cases drive a
 * FakeDriver that writes to the same log as the RecordingHost, so the order of driver events and
 * host messages can be checked. One case uses a real PosixSerialDriver on a pseudo-terminal. The
 * profile passed to open decides the read timeout multiplier and whether a device that fails to
 * open is reported. SetUp clears the OTDR_UPGRADE_COM1..4 overrides, so list positions resolve to
 * the default device paths unless a test sets one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "FakeDriver.h"
#include "PortConnection.h"
#include "PortNames.h"
#include "PosixSerialDriver.h"
#include "PtyPair.h"
#include "RecordingHost.h"

namespace otdr {
namespace {

using testing::FailStep;
using testing::FakeDriver;
using testing::RecordingHost;

class PortConnectionTest : public ::testing::Test {
  protected:
    // Runs before each test, because an override left by one test would change which device a
    // later test opens.
    void SetUp() override {
        for (const char* name :
             {"OTDR_UPGRADE_COM1", "OTDR_UPGRADE_COM2", "OTDR_UPGRADE_COM3", "OTDR_UPGRADE_COM4"}) {
            ::unsetenv(name);
        }
    }

    RecordingHost host;
    // The driver is built on host.log, so its "port open" and "port close" entries land in the
    // same list as the host's messages, in the order they happened.
    FakeDriver driver{host.log};
};

// Pairs a step that is made to fail with the message text expected for it. Two steps can share one
// text, as both line-settings steps and both timeout steps do below.
struct StepFailure {
    FailStep step;
    const char* text;
};

TEST_F(PortConnectionTest, EachConfigurationStepClosesThePortBeforeItsMessage) {
    const StepFailure failures[] = {
        {FailStep::GetLineSettings, "Com Communication Parameter Set Error"},
        {FailStep::SetLineSettings, "Com Communication Parameter Set Error"},
        {FailStep::QueueSizes, "Tx and Rx Buffer Set Error"},
        {FailStep::Properties, "Comm Properties Get Error"},
        {FailStep::NoTotalTimeouts, "Total Time Out isn't Surported"},
        {FailStep::Timeouts, "Total Time Out isn't Surported"},
    };
    // Six failures times two profiles gives twelve runs. Each run clears the log and builds a
    // fresh connection, so it checks only its own entries.
    for (const StepFailure& failure : failures) {
        for (const PortProfile& profile : {kFirmwareProfile, kLanguageProfile}) {
            SCOPED_TRACE(failure.text);
            host.log.clear();
            driver.failAt = failure.step;
            PortConnection port(host, driver);
            EXPECT_FALSE(port.open(profile));
            EXPECT_FALSE(port.isOpen());
            EXPECT_EQ(driver.liveDevices, 0);
            // The close comes before the message, so the device is already released while the user
            // reads the error.
            const std::vector<std::string> expected = {
                "port open", "port close",
                std::string("message Com Initialization: ") + failure.text};
            EXPECT_EQ(host.log, expected);

            // Nothing is remembered: the next attempt starts from scratch.
            driver.failAt = FailStep::None;
            // The retry on the same object must read the line settings again, one read more than
            // before. This shows that nothing from the failed attempt is reused.
            const int readsBefore = driver.lineSettingsReads;
            EXPECT_TRUE(port.open(profile));
            EXPECT_EQ(driver.lineSettingsReads, readsBefore + 1);
            EXPECT_EQ(driver.liveDevices, 1);
        }
    }
}

// The firmware profile fails without a word, and the language profile shows "Com Open Error". Both
// leave open returning false.
TEST_F(PortConnectionTest, DeviceThatCannotBeOpenedIsReportedOnlyInTheLanguageProfile) {
    driver.failAt = FailStep::Open;
    PortConnection port(host, driver);
    EXPECT_FALSE(port.open(kFirmwareProfile));
    EXPECT_TRUE(host.log.empty());

    EXPECT_FALSE(port.open(kLanguageProfile));
    EXPECT_EQ(host.log, std::vector<std::string>{"message Com Initialization: Com Open Error"});
}

// OTDR_UPGRADE_COM1 points at the pseudo-terminal, so both connections, sharing one
// PosixSerialDriver, try the same device. The second is refused and the first can still write.
TEST_F(PortConnectionTest, BusyDeviceIsRefusedAndTheFirstHolderKeepsIt) {
    testing::PtyPair pty;
    ::setenv("OTDR_UPGRADE_COM1", pty.path.c_str(), 1);
    PosixSerialDriver posix;
    PortConnection first(host, posix);
    ASSERT_TRUE(first.open(kLanguageProfile));

    PortConnection second(host, posix);
    EXPECT_FALSE(second.open(kFirmwareProfile));
    EXPECT_TRUE(host.log.empty());
    EXPECT_FALSE(second.open(kLanguageProfile));
    EXPECT_EQ(host.log, std::vector<std::string>{"message Com Initialization: Com Open Error"});

    const std::uint8_t byte = 0x5A;
    EXPECT_TRUE(first.write(&byte, 1));
    std::uint8_t seen = 0;
    EXPECT_EQ(::read(pty.master, &seen, 1), 1);
    EXPECT_EQ(seen, 0x5A);
}

// Both profiles use 115200 baud 8N1, a 1000 ms read constant, no interval timeout and no write
// timeouts. Only the read multiplier differs: 2000 for firmware, 500 for language. A 4-byte
// firmware read therefore allows 2000 × 4 + 1000 = 9000 ms.
TEST_F(PortConnectionTest, AppliesTheLinkAndTheProfileTimeouts) {
    struct Case {
        PortProfile profile;
        std::uint32_t multiplier;
    };
    for (const Case& c : {Case{kFirmwareProfile, 2000}, Case{kLanguageProfile, 500}}) {
        PortConnection port(host, driver);
        ASSERT_TRUE(port.open(c.profile));
        EXPECT_EQ(driver.applied.baudRate, 115200u);
        EXPECT_EQ(driver.applied.byteSize, 8);
        EXPECT_EQ(driver.applied.parity, Parity::None);
        EXPECT_EQ(driver.applied.stopBits, StopBits::One);
        EXPECT_EQ(driver.timeouts.readIntervalMs, 0u);
        EXPECT_EQ(driver.timeouts.readTotalMultiplierMs, c.multiplier);
        EXPECT_EQ(driver.timeouts.readTotalConstantMs, 1000u);
        EXPECT_EQ(driver.timeouts.writeTotalMultiplierMs, 0u);
        EXPECT_EQ(driver.timeouts.writeTotalConstantMs, 0u);
    }
}

// Positions 0 to 2 fall back to /dev/ttyS0..2. Position 3 takes the OTDR_UPGRADE_COM4 value set
// just above.
TEST_F(PortConnectionTest, ListPositionChoosesTheDeviceAtTheMomentOfOpening) {
    ::setenv("OTDR_UPGRADE_COM4", "/dev/pts/77", 1);
    const std::pair<int, std::string> cases[] = {
        {0, "/dev/ttyS0"}, {1, "/dev/ttyS1"}, {2, "/dev/ttyS2"}, {3, "/dev/pts/77"}};
    for (const auto& [position, path] : cases) {
        host.portPosition = position;
        PortConnection port(host, driver);
        ASSERT_TRUE(port.open(kFirmwareProfile));
        EXPECT_EQ(driver.openedPaths.back(), path);
    }
}

// Positions just outside 0..3 open nothing and leave exactly one log entry. rfind(…, 0) == 0
// checks that the entry only starts with the expected text, so more may follow it.
TEST_F(PortConnectionTest, NoSelectionEndsBeforeAnyDeviceIsOpened) {
    for (int position : {-1, 4}) {
        host.log.clear();
        host.portPosition = position;
        PortConnection port(host, driver);
        EXPECT_FALSE(port.open(kFirmwareProfile));
        EXPECT_TRUE(driver.openedPaths.empty());
        ASSERT_EQ(host.log.size(), 1u);
        EXPECT_EQ(host.log[0].rfind("message Com Initialization: No COM port selected!", 0), 0u);
    }
}

// An unset or empty override both give the default path, and a name that is already a path passes
// through unchanged. An empty name, or a position outside 0..3, yields nullopt.
TEST(PortNames, ComNamesMapToDevicesAndOtherNamesArePaths) {
    ::unsetenv("OTDR_UPGRADE_COM2");
    EXPECT_EQ(devicePathForPortName("COM2"), "/dev/ttyS1");
    ::setenv("OTDR_UPGRADE_COM2", "", 1);
    EXPECT_EQ(devicePathForPortName("COM2"), "/dev/ttyS1");
    ::setenv("OTDR_UPGRADE_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(devicePathForPortName("COM2"), "/dev/ttyUSB0");
    ::unsetenv("OTDR_UPGRADE_COM2");
    EXPECT_EQ(devicePathForPortName("/dev/ttyACM0"), "/dev/ttyACM0");
    EXPECT_EQ(devicePathForPortName("com2"), "com2");
    EXPECT_EQ(devicePathForPortName(""), std::nullopt);
    EXPECT_EQ(comNameForPosition(-1), std::nullopt);
    EXPECT_EQ(comNameForPosition(4), std::nullopt);
}

}  // namespace
}  // namespace otdr
