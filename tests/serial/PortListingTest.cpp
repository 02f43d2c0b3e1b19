/*
 * Checks how port names are ordered and how a name is shown with its description.
 */
#include <gtest/gtest.h>

#include "PortListing.h"

namespace otdr {
namespace {

// Digit runs compare by value, so USB2 comes before USB10 and COM9 before COM10 and COM100. The
// /dev paths come before the COM names.
TEST(PortListing, SortsNumbersByValue) {
    std::vector<PresentPort> ports = {
        {"COM10", ""},        {"COM2", ""},   {"/dev/ttyUSB10", ""}, {"/dev/ttyUSB2", ""},
        {"/dev/ttyACM0", ""}, {"COM100", ""}, {"COM9", ""}};
    sortByName(ports);
    std::vector<std::string> names;
    for (const PresentPort& port : ports) names.push_back(port.name);
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyUSB10",
                                               "COM2", "COM9", "COM10", "COM100"}));
}

// The description is joined with a space, an en dash and a space. An empty description leaves the
// bare name.
TEST(PortListing, DescribedNameLeavesOutAMissingDescription) {
    EXPECT_EQ(describedPortName({"COM7", "USB Serial Port"}), "COM7 \u2013 USB Serial Port");
    EXPECT_EQ(describedPortName({"/dev/ttyS1", ""}), "/dev/ttyS1");
}

}  // namespace
}  // namespace otdr
