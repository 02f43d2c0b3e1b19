/*
 * Drives PortConnection against FakeDriver, which can fail at a chosen configuration step and
 * counts live devices and settings reads. RecordingHost captures messages in the same log as the
 * port actions. The tests check that each listed failure closes the port before reporting, that a
 * failed attempt leaves nothing behind, and which profile reports an open error. They also check
 * the line settings and timeouts applied per profile, and that an out-of-range port position stops
 * before any device is opened.
 */
#include <gtest/gtest.h>

#include "FakeDriver.h"
#include "PortConnection.h"
#include "RecordingHost.h"

namespace otdr {
namespace {

using testing::FailStep;
using testing::FakeDriver;
using testing::RecordingHost;

class PortConnectionTest : public ::testing::Test {
  protected:
    RecordingHost host;
    FakeDriver driver{host.log};
};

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
    // Each failing step is tried with both profiles. The log must show the device opened, then
    // closed, and only then the message; several steps share one text.
    for (const StepFailure& failure : failures) {
        for (const PortProfile& profile : {kFirmwareProfile, kLanguageProfile}) {
            SCOPED_TRACE(failure.text);
            // The log is cleared for each case so the expected three lines can be compared
            // exactly.
            host.log.clear();
            driver.failAt = failure.step;
            PortConnection port(host, driver);
            EXPECT_FALSE(port.open(profile));
            EXPECT_FALSE(port.isOpen());
            EXPECT_EQ(driver.liveDevices, 0);
            const std::vector<std::string> expected = {
                "port open", "port close",
                std::string("message Com Initialization: ") + failure.text};
            EXPECT_EQ(host.log, expected);

            // Nothing is remembered: the next attempt starts from scratch.
            driver.failAt = FailStep::None;
            // Reopening on the same object must read the line settings exactly once more and leave
            // one live device, which shows the failed attempt kept no state or open device.
            const int readsBefore = driver.lineSettingsReads;
            EXPECT_TRUE(port.open(profile));
            EXPECT_EQ(driver.lineSettingsReads, readsBefore + 1);
            EXPECT_EQ(driver.liveDevices, 1);
        }
    }
}

TEST_F(PortConnectionTest, DeviceThatCannotBeOpenedIsReportedOnlyInTheLanguageProfile) {
    driver.failAt = FailStep::Open;
    PortConnection port(host, driver);
    // The firmware profile fails silently on a device that cannot be opened; only the language
    // profile reports it.
    EXPECT_FALSE(port.open(kFirmwareProfile));
    EXPECT_TRUE(host.log.empty());

    EXPECT_FALSE(port.open(kLanguageProfile));
    EXPECT_EQ(host.log, std::vector<std::string>{"message Com Initialization: Com Open Error"});
}

TEST_F(PortConnectionTest, AppliesTheLinkAndTheProfileTimeouts) {
    struct Case {
        PortProfile profile;
        std::uint32_t multiplier;
    };
    // Only the read-total multiplier differs between the profiles: 2000 for firmware, 500 for
    // language. Both use 115200 baud, 8 data bits, no parity, one stop bit and no flow control.
    for (const Case& c : {Case{kFirmwareProfile, 2000}, Case{kLanguageProfile, 500}}) {
        PortConnection port(host, driver);
        ASSERT_TRUE(port.open(c.profile));
        EXPECT_EQ(driver.applied.baudRate, 115200u);
        EXPECT_EQ(driver.applied.byteSize, 8);
        EXPECT_EQ(driver.applied.parity, Parity::None);
        EXPECT_EQ(driver.applied.stopBits, StopBits::One);
        EXPECT_FALSE(driver.applied.flowControl);
        EXPECT_EQ(driver.timeouts.readIntervalMs, 0u);
        EXPECT_EQ(driver.timeouts.readTotalMultiplierMs, c.multiplier);
        EXPECT_EQ(driver.timeouts.readTotalConstantMs, 1000u);
        // A line that stops taking bytes must not hold the run for ever.
        EXPECT_EQ(driver.timeouts.writeTotalMultiplierMs, 1u);
        EXPECT_EQ(driver.timeouts.writeTotalConstantMs, 3000u);
    }
}

TEST_F(PortConnectionTest, NoSelectionEndsBeforeAnyDeviceIsOpened) {
    // -1 and 4 lie outside the four COM positions, so open() reports that no port is selected and
    // the driver is never asked to open a path.
    for (int position : {-1, 4}) {
        host.log.clear();
        host.portPosition = position;
        PortConnection port(host, driver);
        EXPECT_FALSE(port.open(kFirmwareProfile));
        EXPECT_TRUE(driver.openedPaths.empty());
        ASSERT_EQ(host.log.size(), 1u);
        // rfind at position 0 checks only that the message starts with this text.
        EXPECT_EQ(host.log[0].rfind("message Com Initialization: No COM port selected!", 0), 0u);
    }
}

}  // namespace
}  // namespace otdr
