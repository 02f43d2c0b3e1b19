/*
 * Reads the COM names Windows records under the serial-port device map and turns them into ASCII
 * strings sorted by length and then by text. If the key cannot be opened the list is empty. Values
 * that fail to read or are not strings are skipped.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "PortListing.h"

namespace otdr {
namespace {

// Windows lists every serial port present here, one value per port whose
// data is its COM name.
constexpr wchar_t kSerialPortsKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

std::string narrowComName(const wchar_t* wide) {
    std::string name;
    // Each UTF-16 unit past ASCII becomes one '?'.
    for (; *wide; ++wide) name += *wide < 0x80 ? static_cast<char>(*wide) : '?';
    return name;
}

// COM2 before COM10.
bool comesBefore(const std::string& a, const std::string& b) {
    // Shorter names come first, so COM9 (4 characters) precedes COM12 (5). Names of equal length
    // compare as text.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

std::vector<std::string> presentSerialDevices() {
    std::vector<std::string> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialPortsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return ports;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        // Both lengths are in-out for RegEnumValueW, so they are reset on every pass.
        DWORD nameLength = static_cast<DWORD>(std::size(valueName));
        wchar_t data[64] = {};
        // One wchar_t is held back, so the zero-filled buffer stays terminated even when the
        // stored string lacks its terminator.
        DWORD dataBytes = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;
        ports.push_back(narrowComName(data));
    }
    ::RegCloseKey(key);
    std::sort(ports.begin(), ports.end(), comesBefore);
    return ports;
}

}  // namespace otdr
