#include <windows.h>

#include <optional>

#include "PortNames.h"
#include "SameFile.h"
#include "Utf16.h"

namespace otdr {
namespace {

struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A file is known by its volume's serial number and its index there,
// however it is named. The open asks for no access, so it touches nothing
// and a file another program holds still answers.
std::optional<FileIdentity> identityOf(const std::string& path) {
    const std::optional<std::wstring> wide = exactUtf16(path);
    if (path.empty() || !wide) return std::nullopt;
    const HANDLE file =
        ::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace

bool sameExistingFile(const std::string& a, const std::string& b) {
    const std::optional<FileIdentity> first = identityOf(a);
    return first && first == identityOf(b);
}

// Windows opens COM2 by that name in any folder, and as \\.\COM2.
bool pathOpensPort(const std::string& path, const std::string& portName) {
    return deviceKeyForPortName(path) == deviceKeyForPortName(portName);
}

}  // namespace otdr
