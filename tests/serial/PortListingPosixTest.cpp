#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "PortListingPosix.h"

namespace otdr {
namespace {

namespace fs = std::filesystem;

// A small sysfs and /dev as the kernel lays them out: each tty's class entry
// links to a folder below its device, with a `device` link back up; the
// device names its driver, and a USB device above it carries its strings.
class FakeSystem {
  public:
    FakeSystem() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                (std::string("otdr-ports-") + test->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(classTty());
        fs::create_directories(dev());
    }
    ~FakeSystem() { fs::remove_all(root_); }

    fs::path classTty() const { return root_ / "sys" / "class" / "tty"; }
    fs::path dev() const { return root_ / "dev"; }

    void addUsbDevice(const std::string& device, const std::string& product,
                      const std::string& manufacturer) {
        const fs::path folder = root_ / "sys" / "devices" / device;
        fs::create_directories(folder);
        std::ofstream(folder / "idVendor") << "0403\n";
        if (!product.empty()) std::ofstream(folder / "product") << product << "\n";
        if (!manufacturer.empty()) std::ofstream(folder / "manufacturer") << manufacturer << "\n";
    }

    void addTty(const std::string& name, const std::string& device, const std::string& driver,
                std::optional<int> uartType = std::nullopt, bool hasNode = true) {
        const fs::path deviceFolder = root_ / "sys" / "devices" / device;
        fs::create_directories(deviceFolder);
        if (!fs::exists(deviceFolder / "driver")) {
            fs::create_directories(root_ / "sys" / "drivers" / driver);
            fs::create_symlink(root_ / "sys" / "drivers" / driver, deviceFolder / "driver");
        }
        const fs::path ttyFolder = deviceFolder / "tty" / name;
        fs::create_directories(ttyFolder);
        fs::create_symlink(deviceFolder, ttyFolder / "device");
        if (uartType) std::ofstream(ttyFolder / "type") << *uartType << "\n";
        fs::create_symlink(ttyFolder, classTty() / name);
        if (hasNode) std::ofstream(dev() / name).flush();
    }

    // A console or virtual terminal: a class entry without a device.
    void addVirtualTty(const std::string& name) {
        fs::create_directories(classTty() / name);
        std::ofstream(dev() / name).flush();
    }

  private:
    fs::path root_;
};

TEST(PortListingPosix, ListsDriverBackedPortsWithTheirUsbDescriptions) {
    FakeSystem system;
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

TEST(PortListingPosix, NoSysfsMeansNoPorts) {
    FakeSystem system;
    EXPECT_TRUE(presentSerialPorts(system.classTty() / "missing", system.dev()).empty());
    EXPECT_TRUE(presentSerialPorts(system.classTty(), system.dev()).empty());
}

}  // namespace
}  // namespace otdr
