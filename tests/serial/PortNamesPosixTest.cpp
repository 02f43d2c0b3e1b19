#include <gtest/gtest.h>
#include <stdlib.h>

#include "PortNames.h"

namespace otdr {
namespace {

// The Windows build takes COM names in any case; this one must agree.
TEST(PosixPortNames, ComNamesMapInAnyCase) {
    ::unsetenv("OTDR_UPGRADE_COM2");
    ::setenv("OTDR_UPGRADE_COM3", "/dev/ttyUSB0", 1);
    const std::pair<std::string, std::string> cases[] = {
        {"COM1", "/dev/ttyS0"},   {"com1", "/dev/ttyS0"}, {"Com2", "/dev/ttyS1"},
        {"cOm3", "/dev/ttyUSB0"}, {"com5", "com5"},       {"/dev/ttyACM0", "/dev/ttyACM0"},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(devicePathForPortName(name), path) << name;
    ::unsetenv("OTDR_UPGRADE_COM3");
}

}  // namespace
}  // namespace otdr
