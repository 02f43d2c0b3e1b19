/*
 * Exercises PortConnection over the real POSIX serial driver on pseudo-terminals, and checks the
 * COM-name mapping of PortNames. The fixture clears the four OTDR_UPGRADE_COMn variables before
 * each test, so every mapping starts from its default and each test sets only the one it needs.
 * PtyPair plays the far end: the test reads and sets line settings through its master while the
 * code under test opens its path. FakeDriver and RecordingHost share one log, so driver actions
 * and host messages are checked in a single order.
 */
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FakeDriver.h"
#include "PortConnection.h"
#include "PortNames.h"
#include "PosixSerialDriver.h"
#include "PtyPair.h"
#include "RecordingHost.h"

namespace otdr {
namespace {

using testing::FakeDriver;
using testing::RecordingHost;

class PosixPortConnectionTest : public ::testing::Test {
  protected:
    // Without this, a variable left by the shell or by an earlier test would redirect a COM name
    // and change which device each position opens.
    void SetUp() override {
        for (const char* name :
             {"OTDR_UPGRADE_COM1", "OTDR_UPGRADE_COM2", "OTDR_UPGRADE_COM3", "OTDR_UPGRADE_COM4"}) {
            ::unsetenv(name);
        }
    }

    RecordingHost host;
    FakeDriver driver{host.log};
};

TEST_F(PosixPortConnectionTest, BusyDeviceIsRefusedAndTheFirstHolderKeepsIt) {
    // Stays a Linux test: Wine does not open COM ports exclusively.
    testing::PtyPair pty;
    ::setenv("OTDR_UPGRADE_COM1", pty.path.c_str(), 1);
    PosixSerialDriver posix;
    PortConnection first(host, posix);
    ASSERT_TRUE(first.open(kLanguageProfile));

    // A second connection to a device that is already held must fail. It fails silently in the
    // firmware profile and with the open-error message in the language profile.
    PortConnection second(host, posix);
    EXPECT_FALSE(second.open(kFirmwareProfile));
    EXPECT_TRUE(host.log.empty());
    EXPECT_FALSE(second.open(kLanguageProfile));
    EXPECT_EQ(host.log, std::vector<std::string>{"message Com Initialization: Com Open Error"});

    // The first holder keeps working: a byte it writes arrives on the pseudo-terminal's master.
    const std::uint8_t byte = 0x5A;
    EXPECT_TRUE(first.write(&byte, 1));
    std::uint8_t seen = 0;
    EXPECT_EQ(::read(pty.master, &seen, 1), 1);
    EXPECT_EQ(seen, 0x5A);
}

// A terminal program leaves RTS/CTS and XON/XOFF on; with a three-wire
// cable CTS stays low and the first write would never end.
TEST_F(PosixPortConnectionTest, FlowControlLeftOnByAnotherProgramIsTurnedOff) {
    testing::PtyPair pty;
    // The line settings are set and read back through master, and they stand for the line the
    // driver later opens by path.
    termios left{};
    ASSERT_EQ(::tcgetattr(pty.master, &left), 0);
    left.c_cflag |= CRTSCTS;
    left.c_iflag |= IXON | IXOFF;
    ASSERT_EQ(::tcsetattr(pty.master, TCSANOW, &left), 0);
    ASSERT_EQ(::tcgetattr(pty.master, &left), 0);
    // If the pseudo-terminal dropped CRTSCTS, the check after opening would pass whatever the
    // driver did.
    ASSERT_NE(left.c_cflag & CRTSCTS, 0u) << "the pseudo-terminal keeps no CRTSCTS";

    ::setenv("OTDR_UPGRADE_COM1", pty.path.c_str(), 1);
    PosixSerialDriver posix;
    PortConnection port(host, posix);
    ASSERT_TRUE(port.open(kFirmwareProfile));
    // Read back after open(), which must have cleared both hardware and software flow control on
    // that same line.
    termios open{};
    ASSERT_EQ(::tcgetattr(pty.master, &open), 0);
    EXPECT_EQ(open.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(open.c_iflag & (IXON | IXOFF | IXANY), 0u);
}

TEST_F(PosixPortConnectionTest, ListPositionChoosesTheDeviceAtTheMomentOfOpening) {
    ::setenv("OTDR_UPGRADE_COM4", "/dev/pts/77", 1);
    // SetUp leaves COM1 to COM3 unset, so they map to /dev/ttyS0 through /dev/ttyS2. COM4 is
    // redirected, so position 3 must reach /dev/pts/77; the position is read from the host when
    // open() runs.
    const std::pair<int, std::string> cases[] = {
        {0, "/dev/ttyS0"}, {1, "/dev/ttyS1"}, {2, "/dev/ttyS2"}, {3, "/dev/pts/77"}};
    for (const auto& [position, path] : cases) {
        host.portPosition = position;
        PortConnection port(host, driver);
        ASSERT_TRUE(port.open(kFirmwareProfile));
        // FakeDriver records each path handed to it, so the last one belongs to this iteration's
        // open().
        EXPECT_EQ(driver.openedPaths.back(), path);
    }
}

TEST(PortNames, ComNamesMapToDevicesAndOtherNamesArePaths) {
    ::unsetenv("OTDR_UPGRADE_COM2");
    EXPECT_EQ(devicePathForPortName("COM2"), "/dev/ttyS1");
    ::setenv("OTDR_UPGRADE_COM2", "", 1);
    EXPECT_EQ(devicePathForPortName("COM2"), "/dev/ttyS1");
    ::setenv("OTDR_UPGRADE_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(devicePathForPortName("COM2"), "/dev/ttyUSB0");
    // COM names go in any case, as on Windows.
    EXPECT_EQ(devicePathForPortName("cOm2"), "/dev/ttyUSB0");
    ::unsetenv("OTDR_UPGRADE_COM2");
    EXPECT_EQ(devicePathForPortName("/dev/ttyACM0"), "/dev/ttyACM0");
    EXPECT_EQ(devicePathForPortName("com2"), "/dev/ttyS1");
    // Only COM1 to COM4 are mapped, so com5 passes through as a plain name; an empty name gives no
    // path at all.
    EXPECT_EQ(devicePathForPortName("com5"), "com5");
    EXPECT_EQ(devicePathForPortName(""), std::nullopt);
    EXPECT_EQ(comNameForPosition(-1), std::nullopt);
    EXPECT_EQ(comNameForPosition(4), std::nullopt);
}

// "ttyUSB0" as a technician types it: the device, unless the current folder
// holds a file of that name.
TEST(PortNames, ABareNameIsTheDeviceInDevUnlessTheFolderHoldsIt) {
    // A bare name is checked against the current folder first, so the test works in a fresh folder
    // and restores the old one before removing it.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("bare-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    // "null" is absent from the fresh folder but present in /dev, so the /dev path wins. A name
    // found in neither place is returned unchanged, and "./null" is kept exactly as given.
    EXPECT_EQ(devicePathForPortName("null"), "/dev/null");
    EXPECT_EQ(devicePathForPortName("no-such-device-here"), "no-such-device-here");
    EXPECT_EQ(devicePathForPortName("./null"), "./null");
    std::ofstream("null") << "a file of that name";
    EXPECT_EQ(devicePathForPortName("null"), "null");
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace otdr
