/*
 * Checks how the Windows build turns port names into device paths, and which path each list
 * position opens.
 */
#include <gtest/gtest.h>

#include "FakeDriver.h"
#include "PortConnection.h"
#include "PortNames.h"
#include "RecordingHost.h"

namespace otdr {
namespace {

TEST(Win32PortNames, OnlyComPortsFromTenUpTakeTheDeviceNamespace) {
    const std::pair<std::string, std::string> cases[] = {
        {"COM1", "COM1"},
        {"COM4", "COM4"},
        {"COM9", "COM9"},
        {"COM10", "\\\\.\\COM10"},
        {"com12", "\\\\.\\com12"},
        {"COM256", "\\\\.\\COM256"},
        {"COM010", "COM010"},
        {"COM1X", "COM1X"},
        {"\\\\.\\COM12", "\\\\.\\COM12"},
        {"\\\\.\\COM3", "\\\\.\\COM3"},
        {"LPT1", "LPT1"},
    };
    for (const auto& [name, device] : cases) {
        EXPECT_EQ(devicePathForPortName(name), device) << name;
    }
    EXPECT_EQ(devicePathForPortName(""), std::nullopt);
}

// Positions 0 to 3 open COM1 to COM4 with no prefix, since all four are below 10.
TEST(Win32PortNames, ListPositionsOpenTheComNamesAsWritten) {
    testing::RecordingHost host;
    testing::FakeDriver driver{host.log};
    for (int position = 0; position < 4; ++position) {
        host.portPosition = position;
        PortConnection port(host, driver);
        ASSERT_TRUE(port.open(kLanguageProfile));
        EXPECT_EQ(driver.openedPaths.back(), "COM" + std::to_string(position + 1));
    }
}

}  // namespace
}  // namespace otdr
