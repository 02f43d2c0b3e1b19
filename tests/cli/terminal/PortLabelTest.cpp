// A port's name in a live row of the board.
#include <gtest/gtest.h>

#include "PortLabel.h"

namespace otdr {
namespace {

TEST(PortLabel, LongNamesKeepTheirEndBehindAMark) {
    const struct {
        std::string port;
        std::size_t width;
        std::string label;
    } cases[] = {
        {"COM3", 24, "COM3"},
        {"/dev/ttyUSB0", 12, "/dev/ttyUSB0"},  // exactly the width: whole
        {"/dev/ttyUSB10", 12, ".../ttyUSB10"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", 24,
         "...T_A50285BI-if00-port0"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BJ-if00-port0", 24,
         "...T_A50285BJ-if00-port0"},
        // A two-byte character at the cut goes whole, leaving the row short.
        {"/dev/serial/by-id/adapter-\xC3\xA9tage-1", 10, "...tage-1"},
        {"/dev/serial/by-id/adapter-\xC3\xA9tage-1", 11, "...\xC3\xA9tage-1"},
        {"/dev/ttyUSB0", 3, "..."},
        {"/dev/ttyUSB0", 2, ".."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port + " in " + std::to_string(c.width));
        const std::string label = portLabel(c.port, c.width);
        EXPECT_EQ(label, c.label);
        EXPECT_LE(label.size(), c.width);
    }
}

}  // namespace
}  // namespace otdr
