/*
 * Tests the list of added ports: AddedPorts reads a PortDiscovery callback on each refresh, keeps
 * only ports the fixed entries do not already open, and maps list positions across refreshes.
 * Positions 0 to 3 act as fixed entries, and added ones start at 4.
 */
#include <gtest/gtest.h>

#include "AddedPorts.h"
#include "ListField.h"
#include "PortNames.h"

namespace otdr {
namespace {

// Discovery answers from a list the test changes between refreshes.
struct ChangingSystem {
    std::vector<PresentPort> present;
    // The lambda captures this, so the struct must outlive the AddedPorts holding it; each call
    // returns present as it is at that moment.
    PortDiscovery discovery() {
        return [this] { return present; };
    }
};

TEST(AddedPorts, LeavesOutWhatTheFixedEntriesOpen) {
    ChangingSystem system;
    system.present = {{"COM2", ""},
                      {devicePathForPortName("COM3").value(), "Communications Port"},
                      {"COM7", "USB Serial Port"},
                      {"/dev/ttyUSB0", "FT232R USB UART"}};
    AddedPorts added(system.discovery());
    // Nothing is discovered until the first refresh, which reports a change.
    EXPECT_TRUE(added.ports().empty());
    EXPECT_TRUE(added.refresh());
    EXPECT_EQ(added.entryTexts(),
              (std::vector<std::string>{"COM7 \u2013 USB Serial Port",
                                        "/dev/ttyUSB0 \u2013 FT232R USB UART"}));
    // An unchanged discovery result makes refresh return false.
    EXPECT_FALSE(added.refresh());
}

TEST(AddedPorts, SelectionFollowsItsPortAcrossARefresh) {
    ChangingSystem system;
    system.present = {{"COM7", ""}, {"COM9", ""}};
    AddedPorts added(system.discovery());
    added.refresh();

    system.present = {{"COM5", ""}, {"COM7", ""}};
    ASSERT_TRUE(added.refresh());
    struct Case {
        int before;
        int after;
    };
    // Before the refresh COM7 sat at 4 and COM9 at 5; afterwards COM5 takes 4, so 4 maps to 5,
    // while fixed positions 0 to 3 keep their place.
    const Case cases[] = {
        {-1, -1}, {0, 0}, {3, 3}, {4, 5},  // COM7 moved down one
        {5, -1},                           // COM9 has gone
        {6, -1},                           // was never an entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(added.positionAfterRefresh(c.before), c.after);
    }
}

TEST(AddedPorts, AnAddedEntryOpensItsPortAndTypingStillWins) {
    const std::vector<PresentPort> ports = {{"COM7", "USB Serial Port"}, {"/dev/ttyACM0", ""}};
    struct Case {
        int position;
        const char* field;
        TypedPortNames accepted;
        const char* port;
    };
    // With -1 nothing is selected, and an entry's display text is not a typed name, so nothing is
    // returned.
    const Case cases[] = {
        {1, "COM2", TypedPortNames::ComNames, "COM2"},
        {4, "COM7 \u2013 USB Serial Port", TypedPortNames::ComNames, "COM7"},
        {5, "/dev/ttyACM0", TypedPortNames::DevicePaths, "/dev/ttyACM0"},
        {6, "COM9", TypedPortNames::ComNames, "COM9"},  // past the list: the field counts
        {-1, "COM7 \u2013 USB Serial Port", TypedPortNames::ComNames, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(portNameForField(c.position, c.field, c.accepted, ports), c.port);
    }
}

}  // namespace
}  // namespace otdr
