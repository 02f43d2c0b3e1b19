/*
 * Builds a small sysfs tty tree in a temporary folder and checks readTtySysfs and
 * isUartlessLegacyPort against it. Each entry yields the driver folder's name and an optional UART
 * type, and the two together decide whether a legacy port has no UART.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "TtySysfs.h"

namespace otdr {
namespace {

namespace fs = std::filesystem;

// A small /sys/class/tty laid out as the kernel does it: each tty a folder
// whose `device` leads to the device, whose `driver` is a link to the
// driver's folder; serial-core ports also carry a `type` file.
class FakeSysClassTty {
  public:
    // The folder name holds the test name and the process id, so parallel processes and separate
    // tests do not share a tree. Anything left from an earlier run is removed first.
    FakeSysClassTty() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                (std::string("otdr-sysfs-") + test->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "class" / "tty");
        fs::create_directories(root_ / "drivers");
    }
    ~FakeSysClassTty() { fs::remove_all(root_); }

    // An empty driver creates no device folder, as for a virtual console. The type file ends with
    // a newline, as the kernel writes it.
    void addTty(const std::string& name, const std::string& driver,
                std::optional<std::string> type) {
        const fs::path tty = classTty() / name;
        fs::create_directories(tty);
        if (!driver.empty()) {
            fs::create_directories(root_ / "drivers" / driver);
            fs::create_directories(tty / "device");
            fs::create_symlink(root_ / "drivers" / driver, tty / "device" / "driver");
        }
        if (type) std::ofstream(tty / "type") << *type << "\n";
    }

    fs::path classTty() const { return root_ / "class" / "tty"; }

  private:
    fs::path root_;
};

// A type that is not a number reads as no type. In these cases, uartless is true only when the
// driver is serial or serial8250 and the type is 0. uart-pl011 with type 0 is not uartless.
TEST(TtySysfs, ReadsDriverAndUartTypeAndTellsUartlessLegacyPorts) {
    FakeSysClassTty sysfs;
    sysfs.addTty("ttyS0", "serial", "4");
    sysfs.addTty("ttyS1", "serial8250", "4");
    sysfs.addTty("ttyS3", "serial8250", "0");
    sysfs.addTty("ttyS4", "serial", "0");
    sysfs.addTty("ttyUSB0", "ftdi_sio", std::nullopt);
    sysfs.addTty("ttyACM0", "cdc_acm", std::nullopt);
    sysfs.addTty("ttyAMA0", "uart-pl011", "0");
    sysfs.addTty("tty1", "", std::nullopt);
    sysfs.addTty("ttyS5", "serial8250", "garbage");

    struct Case {
        const char* name;
        std::string driver;
        std::optional<int> uartType;
        bool uartless;
    };
    const Case cases[] = {
        {"ttyS0", "serial", 4, false},       {"ttyS1", "serial8250", 4, false},
        {"ttyS3", "serial8250", 0, true},    {"ttyS4", "serial", 0, true},
        {"ttyUSB0", "ftdi_sio", {}, false},  {"ttyACM0", "cdc_acm", {}, false},
        {"ttyAMA0", "uart-pl011", 0, false}, {"tty1", "", {}, false},
        {"ttyS5", "serial8250", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TtySysfsEntry> entry = readTtySysfs(sysfs.classTty(), c.name);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->driver, c.driver);
        EXPECT_EQ(entry->uartType, c.uartType);
        EXPECT_EQ(isUartlessLegacyPort(*entry), c.uartless);
    }
}

// A missing name, an empty name, a path that climbs with "..", and "3" each give no entry, even
// though ttyS1 exists.
TEST(TtySysfs, NoEntryForUnknownOrMalformedNames) {
    FakeSysClassTty sysfs;
    sysfs.addTty("ttyS1", "serial8250", "4");
    for (const char* name : {"ttyS9", "", "../class/tty/ttyS1", "3"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(readTtySysfs(sysfs.classTty(), name));
    }
}

}  // namespace
}  // namespace otdr
