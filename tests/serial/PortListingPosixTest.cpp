/*
 * Checks presentSerialPorts against a FakeTtySystem holding a fake tty class folder and device
 * folder. Ports come back as device paths with a description taken from the USB device above them,
 * sorted by name.
 */
#include <gtest/gtest.h>

#include "FakeTtySystem.h"
#include "PortListingPosix.h"

namespace otdr {
namespace {

// Left out here: ttyUSB1, added with its last flag false; ttyS2 and ttyS5, whose UART type is 0;
// and the two virtual ttys. ttyUSB10 has no product string, so it shows the manufacturer. ttyACM0
// has neither, so its description is empty. ttyUSB10 sorts after ttyUSB0.
TEST(PortListingPosix, ListsDriverBackedPortsWithTheirUsbDescriptions) {
    FakeTtySystem system;
    system.addUsbDevice("usb1/1-1", "FT232R USB UART", "FTDI");
    system.addTty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio");
    system.addUsbDevice("usb1/1-2", "", "Prolific Technology Inc.");
    system.addTty("ttyUSB10", "usb1/1-2/1-2:1.0/ttyUSB10", "pl2303");
    system.addUsbDevice("usb1/1-3", "", "");
    system.addTty("ttyACM0", "usb1/1-3/1-3:1.0", "cdc_acm");
    system.addTty("ttyUSB1", "usb1/1-1/1-1:1.0/ttyUSB1", "ftdi_sio", std::nullopt, false);
    system.addTty("ttyS0", "platform/serial8250", "serial8250", 4);
    system.addTty("ttyS2", "platform/serial8250", "serial8250", 0);  // no UART
    system.addTty("ttyS4", "pnp0/00:05", "serial", 4);
    system.addTty("ttyS5", "pnp0/00:06", "serial", 0);  // no UART
    system.addVirtualTty("tty1");
    system.addVirtualTty("console");

    const std::string dev = system.dev().string();
    const std::vector<PresentPort> expected = {
        {dev + "/ttyACM0", ""},
        {dev + "/ttyS0", ""},
        {dev + "/ttyS4", ""},
        {dev + "/ttyUSB0", "FT232R USB UART"},
        {dev + "/ttyUSB10", "Prolific Technology Inc."},
    };
    EXPECT_EQ(presentSerialPorts(system.classTty(), system.dev()), expected);
}

// A missing class folder and an empty one both give an empty list, with no error.
TEST(PortListingPosix, NoSysfsMeansNoPorts) {
    FakeTtySystem system;
    EXPECT_TRUE(presentSerialPorts(system.classTty() / "missing", system.dev()).empty());
    EXPECT_TRUE(presentSerialPorts(system.classTty(), system.dev()).empty());
}

}  // namespace
}  // namespace otdr
