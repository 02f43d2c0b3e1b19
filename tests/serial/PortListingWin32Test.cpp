/*
 * Checks the registry-based port listing through a FakeRegistry that returns fixed lists of
 * registered ports and friendly names.
 */
#include <gtest/gtest.h>

#include "PortListingWin32.h"

namespace otdr {
namespace {

// Returns copies of its two public members, so each test sets them directly before calling
// presentSerialPorts.
class FakeRegistry final : public SerialPortRegistry {
  public:
    std::vector<std::string> serialCommPorts() const override { return ports; }
    std::map<std::string, std::string> friendlyNames() const override { return names; }

    std::vector<std::string> ports;
    std::map<std::string, std::string> names;
};

// Only registered names appear. The empty name is dropped, and "com7" and "COM7" become one COM7
// entry. A trailing "(COMn)" is cut from the friendly name in any case. COM12, which has no
// friendly name, gets an empty description. The list is sorted by number.
TEST(PortListingWin32, RegisteredPortsWithTheirFriendlyNames) {
    FakeRegistry registry;
    registry.ports = {"COM12", "COM10", "com7", "COM3", "COM7", ""};
    registry.names = {
        {"COM7", "USB Serial Port (COM7)"},
        {"COM3", "Communications Port (com3)"},
        {"COM10", "Standard Serial over Bluetooth link"},
        {"COM20", "Absent Port (COM20)"},  // not registered: not present
    };
    const std::vector<PresentPort> expected = {
        {"COM3", "Communications Port"},
        {"COM7", "USB Serial Port"},
        {"COM10", "Standard Serial over Bluetooth link"},
        {"COM12", ""},
    };
    EXPECT_EQ(presentSerialPorts(registry), expected);
}

// Friendly names alone list nothing; a port must be registered to appear.
TEST(PortListingWin32, NothingRegisteredMeansNoPorts) {
    FakeRegistry registry;
    registry.names = {{"COM7", "USB Serial Port (COM7)"}};
    EXPECT_TRUE(presentSerialPorts(registry).empty());
}

}  // namespace
}  // namespace otdr
