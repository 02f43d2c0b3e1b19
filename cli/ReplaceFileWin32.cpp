/*
 * Replaces a file on Windows by writing the bytes to a temporary file named after the target plus
 * the process ID, flushing it, and then moving it over the target in one call. An empty path is
 * refused. Once the temporary exists, any failure deletes it and returns false.
 */
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ReplaceFile.h"

namespace otdr {
namespace {

// The command line hands over UTF-8; the path type widens it for Windows.
std::filesystem::path fromUtf8(const std::string& path) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

bool writeAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // Writes in pieces of at most 1 MiB (1 << 20 bytes), which keeps each count within a
        // DWORD; 3 MiB takes three calls.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

}  // namespace

bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty()) return false;
    const std::filesystem::path target = fromUtf8(path);
    // Same folder, so the move stays on one volume and replaces in one step.
    std::filesystem::path temporary = target;
    // With CREATE_NEW, a leftover file of this name makes the open fail instead of being
    // overwritten.
    temporary += L".tmp-" + std::to_wstring(::GetCurrentProcessId());

    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = writeAll(file, bytes) && ::FlushFileBuffers(file);
    const bool closed = ::CloseHandle(file) != 0;
    if (written && closed &&
        ::MoveFileExW(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    ::DeleteFileW(temporary.c_str());
    return false;
}

}  // namespace otdr
