#include <windows.h>

#include <algorithm>
#include <cctype>

#include "PortNames.h"

namespace otdr {
namespace {

// Windows finds COM1..COM9 under their plain names; from COM10 up a port
// exists only in the device namespace.
constexpr int kFirstNamespaceOnlyPort = 10;
constexpr const char* kDeviceNamespace = "\\\\.\\";

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isNamespaceOnlyComPort(const std::string& name) {
    if (name.size() < 5) return false;
    if (upperCase(name.substr(0, 3)) != "COM") return false;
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

// Windows names are blind to case, and "\\.\COM3" is COM3 in the device
// namespace. The system's own map says where two DOS names lead to one device.
std::string deviceKeyForPortName(const std::string& name) {
    std::string device = upperCase(name);
    if (device.rfind(kDeviceNamespace, 0) == 0) device.erase(0, std::string(kDeviceNamespace).size());
    if (!device.empty() && device.back() == ':') device.pop_back();
    char target[1024];
    if (::QueryDosDeviceA(device.c_str(), target, sizeof target) != 0) {
        return "device " + upperCase(target);
    }
    return "name " + device;
}

}  // namespace otdr
