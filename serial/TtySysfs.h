#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace otdr {

// What the kernel publishes about a tty under /sys/class/tty, read without opening the port.
inline constexpr const char* kSysClassTty = "/sys/class/tty";

struct TtySysfsEntry {
    std::string driver;           // driver of the tty's device: "serial8250", "ftdi_sio", "cdc_acm"; empty when none
    std::optional<int> uartType;  // serial-core ports' `type` attribute; 0 means no UART was found
};

// nullopt: no such tty.
std::optional<TtySysfsEntry> readTtySysfs(const std::filesystem::path& sysClassTty,
                                          const std::string& ttyName);

// An on-board 8250-style port (ttyS*) whose name the kernel keeps with no
// UART behind it. USB adapters and CDC-ACM ports never report a UART type,
// so a missing or unknown type alone says nothing about them.
bool isUartlessLegacyPort(const TtySysfsEntry& entry);

}  // namespace otdr
