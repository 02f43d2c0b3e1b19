/*
 * Lists the COM ports that Windows records under SERIALCOMM and gives each one the friendly name
 * of its present Ports-class device. The registry interface keeps the listing logic apart from the
 * system calls, so presentSerialPorts(registry) can work from any source of names. Both sides are
 * matched by upper-cased COM name.
 */
#include "PortListingWin32.h"

#include <windows.h>
// Needs windows.h before it.
#include <setupapi.h>

#include <algorithm>
#include <cctype>

#include "Utf16.h"

namespace otdr {
namespace {

constexpr wchar_t kSerialPortsKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
// The device setup class "Ports (COM & LPT)".
constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Strips a trailing " (COMn)" without regard to case, as in "USB Serial Port (com7)" with "COM7",
// which gives "USB Serial Port". The name must be longer than the suffix, so a friendly name that
// is only " (COM7)" is kept whole. comName must already be upper case.
std::string withoutComSuffix(std::string friendlyName, const std::string& comName) {
    const std::string suffix = " (" + comName + ")";
    if (friendlyName.size() > suffix.size() &&
        upper(friendlyName.substr(friendlyName.size() - suffix.size())) == suffix) {
        friendlyName.resize(friendlyName.size() - suffix.size());
    }
    return friendlyName;
}

std::wstring deviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[256] = {};
    // One wchar_t is kept back from the buffer size so that the last zero stays, and the text ends
    // even when the value fills the buffer.
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, property, nullptr,
                                             reinterpret_cast<BYTE*>(text),
                                             sizeof(text) - sizeof(wchar_t), nullptr)) {
        return {};
    }
    return text;
}

std::wstring stringValue(HKEY key, const wchar_t* name) {
    wchar_t text[64] = {};
    DWORD bytes = sizeof(text) - sizeof(wchar_t);
    DWORD type = 0;
    // A value that is missing or is not REG_SZ gives an empty string, which callers treat as no
    // value.
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return text;
}

class SystemSerialPortRegistry final : public SerialPortRegistry {
  public:
    std::vector<std::string> serialCommPorts() const override {
        std::vector<std::string> ports;
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialPortsKey, 0, KEY_READ, &key) !=
            ERROR_SUCCESS) {
            return ports;
        }
        // Only ERROR_NO_MORE_ITEMS ends the walk. A value that fails in another way, or is not a
        // string, is skipped, and the next index is read.
        for (DWORD index = 0;; ++index) {
            wchar_t valueName[256];
            // Reset on every pass, because RegEnumValueW writes the length it used back into these
            // sizes.
            DWORD nameLength = static_cast<DWORD>(std::size(valueName));
            wchar_t data[64] = {};
            DWORD dataBytes = sizeof(data) - sizeof(wchar_t);
            DWORD type = 0;
            const LONG result = ::RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                                reinterpret_cast<BYTE*>(data), &dataBytes);
            if (result == ERROR_NO_MORE_ITEMS) break;
            if (result == ERROR_SUCCESS && type == REG_SZ) ports.push_back(utf8(data));
        }
        ::RegCloseKey(key);
        return ports;
    }

    std::map<std::string, std::string> friendlyNames() const override {
        std::map<std::string, std::string> names;
        // DIGCF_PRESENT leaves out devices that are installed but not plugged in, so unplugged
        // adapters get no friendly name.
        HDEVINFO devices = ::SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
        if (devices == INVALID_HANDLE_VALUE) return names;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof(device);
        for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
            HKEY key = ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV,
                                              KEY_QUERY_VALUE);
            // A device without its own registry key has no PortName and cannot be matched, so it
            // is passed over.
            if (key == INVALID_HANDLE_VALUE) continue;
            const std::string comName = upper(utf8(stringValue(key, L"PortName")));
            ::RegCloseKey(key);
            std::wstring name = deviceProperty(devices, device, SPDRP_FRIENDLYNAME);
            // When there is no friendly name, the device description is used instead.
            if (name.empty()) name = deviceProperty(devices, device, SPDRP_DEVICEDESC);
            // A later device with the same COM name replaces an earlier one.
            if (!comName.empty() && !name.empty()) names[comName] = utf8(name);
        }
        ::SetupDiDestroyDeviceInfoList(devices);
        return names;
    }
};

}  // namespace

std::vector<PresentPort> presentSerialPorts(const SerialPortRegistry& registry) {
    const std::map<std::string, std::string> friendlyNames = registry.friendlyNames();
    std::vector<PresentPort> ports;
    for (const std::string& registered : registry.serialCommPorts()) {
        // Upper-casing makes "com3" and "COM3" one port, both for the duplicate check and for the
        // friendly-name lookup.
        const std::string name = upper(registered);
        if (name.empty()) continue;
        const bool seen = std::any_of(ports.begin(), ports.end(),
                                      [&](const PresentPort& port) { return port.name == name; });
        if (seen) continue;
        const auto friendly = friendlyNames.find(name);
        // A port with no present device, or one without a usable name, still appears, with an
        // empty description.
        ports.push_back({name, friendly == friendlyNames.end()
                                   ? std::string()
                                   : withoutComSuffix(friendly->second, name)});
    }
    sortByName(ports);
    return ports;
}

std::vector<PresentPort> presentSerialPorts() {
    return presentSerialPorts(SystemSerialPortRegistry());
}

}  // namespace otdr
