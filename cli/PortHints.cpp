/*
 * Turns the reason a port failed to open into one line of advice that names the port, adding its
 * device path when that differs from the name given. Permission, busy, no-UART, missing and
 * not-a-serial-port failures each get their own text; None and Other get no hint at all.
 */
#include "PortHints.h"

#include "PortNames.h"

namespace otdr {
namespace {

// "COM1 (/dev/ttyS0)" for a COM name, the path itself otherwise.
std::string describePort(const std::string& portName) {
    // A name with no known device path stands for itself, so a plain path such as /dev/ttyUSB0
    // shows once, without brackets.
    const std::string path = devicePathForPortName(portName).value_or(portName);
    return path == portName ? path : portName + " (" + path + ")";
}

constexpr const char* kListPorts = "'otdr-upgrade-cli ports' lists the serial devices present.";
#ifdef __linux__
// Linux builds add the ModemManager advice, since that service may hold a freshly plugged USB
// adapter.
constexpr const char* kBusyAdvice =
    " is in use by another program; close it and try again. ModemManager often grabs a newly "
    "plugged USB serial adapter for a while (sudo systemctl stop ModemManager).";
#else
constexpr const char* kBusyAdvice = " is in use by another program; close it and try again.";
#endif

}  // namespace

std::optional<std::string> portHint(OpenFailure failure, const std::string& portName) {
    const std::string port = describePort(portName);
    switch (failure) {
        case OpenFailure::PermissionDenied:
            return "You may not use " + port +
                   ". Join the dialout group (sudo usermod -aG dialout $USER), then log out "
                   "and in again.";
        case OpenFailure::Busy:
            return port + kBusyAdvice;
        case OpenFailure::NoUart:
            return "There is no serial port behind " + port +
                   " on this machine. Name the adapter's device with --port, such as "
                   "/dev/ttyUSB0; " +
                   kListPorts;
        case OpenFailure::Missing:
        case OpenFailure::NotASerialPort:
            // Missing and NotASerialPort share the pointer to the ports listing and differ only in
            // the middle clause.
            return port +
                   (failure == OpenFailure::Missing ? " does not exist; "
                                                    : " is not a serial port; ") +
                   kListPorts;
        // No advice here, so the caller gets nullopt and shows no hint line.
        case OpenFailure::None:
        case OpenFailure::Other:
            break;
    }
    return std::nullopt;
}

}  // namespace otdr
