#include <algorithm>
#include <cctype>

#include "PortNames.h"

namespace otdr {
namespace {

// Windows finds COM1..COM9 under their plain names; from COM10 up a port
// exists only in the device namespace.
constexpr int kFirstNamespaceOnlyPort = 10;
constexpr const char* kDeviceNamespace = "\\\\.\\";

bool isNamespaceOnlyComPort(const std::string& name) {
    if (name.size() < 5) return false;
    const auto upper = [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    if (upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M') return false;
    const std::string digits = name.substr(3);
    if (digits[0] == '0' || digits.size() > 3) return false;
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return false;
    }
    return std::stoi(digits) >= kFirstNamespaceOnlyPort;
}

}  // namespace

std::optional<std::string> devicePathForPortName(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (isNamespaceOnlyComPort(name)) return kDeviceNamespace + name;
    return name;
}

}  // namespace otdr
