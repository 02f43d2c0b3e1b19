/*
 * Checks the helpers behind the editable port field: which list position still counts once text is
 * typed, how typed text becomes a port name under each accepted form, and that a selection
 * outranks the field.
 */
#include <gtest/gtest.h>

#include "ListField.h"

namespace {

using otdr::TypedPortNames;

TEST(ListField, TypedTextUnselectsTheList) {
    // The position survives only while the field text equals that entry's text; other or empty
    // text gives -1.
    EXPECT_EQ(otdr::selectedListPosition(2, "COM3", "COM3"), 2);
    EXPECT_EQ(otdr::selectedListPosition(2, "COM9", "COM3"), -1);
    EXPECT_EQ(otdr::selectedListPosition(2, "", "COM3"), -1);
    EXPECT_EQ(otdr::selectedListPosition(-1, "", ""), -1);
}

TEST(ListField, TypedPortNames) {
    struct Case {
        const char* typed;
        const char* comNames;  // empty: refused
        const char* devicePaths;
    };
    // Text is trimmed and COM upper-cased; numbers run 1 to 256 with no leading zero; device paths
    // need text after /dev/ and no inner space; in device-path mode only COM3 and COM4 of these
    // COM names pass.
    const Case cases[] = {
        {"COM5", "COM5", ""},
        {"com20", "COM20", ""},
        {"\tCom3 ", "COM3", "COM3"},
        {"COM4", "COM4", "COM4"},
        {"COM256", "COM256", ""},
        {"COM257", "", ""},
        {"COM0", "", ""},
        {"COM05", "", ""},
        {"COM", "", ""},
        {"COM1x", "", ""},
        {"COM-1", "", ""},
        {"", "", ""},
        {"  ", "", ""},
        {"/dev/ttyUSB0", "", "/dev/ttyUSB0"},
        {" /dev/ttyACM0\n", "", "/dev/ttyACM0"},
        {"/dev/", "", ""},
        {"/", "", ""},
        {"ttyUSB0", "", ""},
        {"/dev/tty USB0", "", ""},
        {"\\\\.\\COM12", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(otdr::typedPortName(c.typed, TypedPortNames::ComNames).value_or(""), c.comNames);
        EXPECT_EQ(otdr::typedPortName(c.typed, TypedPortNames::DevicePaths).value_or(""),
                  c.devicePaths);
    }
}

TEST(ListField, ASelectedEntryWinsOverTheField) {
    // A position of 3 yields the field's name; with -1 the field is parsed, so a device path under
    // ComNames gives "".
    EXPECT_EQ(otdr::portNameForField(3, "COM4", TypedPortNames::ComNames), "COM4");
    EXPECT_EQ(otdr::portNameForField(-1, "COM11", TypedPortNames::ComNames), "COM11");
    EXPECT_EQ(otdr::portNameForField(-1, "/dev/ttyS1", TypedPortNames::ComNames), "");
    EXPECT_EQ(otdr::portNameForField(-1, "", TypedPortNames::DevicePaths), "");
}

}  // namespace
