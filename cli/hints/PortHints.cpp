/*
 * Turns the reason a serial port would not open into one line of advice for the command line. The
 * port is shown by its name, with the device path added where the two differ. A denied permission
 * looks up the device's group to choose between joining a serial group and asking an
 * administrator.
 */
#include "PortHints.h"

#include "DeviceGroup.h"
#include "PortNames.h"

namespace otdr {
namespace {

// "COM1 (/dev/ttyS0)" for a COM name, the path itself otherwise.
std::string describePort(const std::string& portName) {
    const std::string path = devicePathForPortName(portName).value_or(portName);
    // When no path is known, value_or falls back to the name itself, so the comparison picks the
    // bare form.
    return path == portName ? path : portName + " (" + path + ")";
}

constexpr const char* kListPorts = "'otdr-upgrade-cli ports' lists the serial devices present.";
#ifdef __linux__
constexpr const char* kBusyAdvice =
    " is in use by another program; close it and try again. ModemManager often grabs a newly "
    "plugged USB serial adapter for a while (sudo systemctl stop ModemManager).";
#else
constexpr const char* kBusyAdvice = " is in use by another program; close it and try again.";
#endif

// Only a group that serial ports are given to is worth joining; one such as
// root says that the device was never meant for users.
std::string permissionHint(const std::string& port, const std::string& path) {
    const std::optional<std::string> group = deviceGroupName(path);
    // Only dialout and uucp lead to the usermod advice. Any other group, or no group at all (as
    // the Windows deviceGroupName gives), leads to the administrator text.
    if (group && (*group == "dialout" || *group == "uucp")) {
        return "You may not use " + port + ". Join the " + *group + " group (sudo usermod -aG " +
               *group + " $USER), then log out and in again.";
    }
    const std::string owner = group ? " (it belongs to the group " + *group + ")" : "";
    return "You may not use " + port + owner +
           ". Ask the machine's administrator for access to it.";
}

}  // namespace

std::optional<std::string> portHint(OpenFailure failure, const std::string& portName) {
    const std::string port = describePort(portName);
    switch (failure) {
        case OpenFailure::PermissionDenied:
            // The group is looked up on the device path, not on the display text from
            // describePort.
            return permissionHint(port, devicePathForPortName(portName).value_or(portName));
        case OpenFailure::Busy:
            return port + kBusyAdvice;
        case OpenFailure::NoUart:
            return "There is no serial port behind " + port +
                   " on this machine. Name the adapter's device with --port, such as "
                   "/dev/ttyUSB0; " +
                   kListPorts;
        case OpenFailure::Missing:
        case OpenFailure::NotASerialPort:
            return port +
                   (failure == OpenFailure::Missing ? " does not exist; "
                                                    : " is not a serial port; ") +
                   kListPorts;
        case OpenFailure::None:
        case OpenFailure::Other:
            break;
    }
    return std::nullopt;
}

}  // namespace otdr
