#include <windows.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "FirmwareFile.h"
#include "Utf16.h"

namespace otdr {
namespace {

class HandleCloser {
  public:
    explicit HandleCloser(HANDLE handle) : handle_(handle) {}
    ~HandleCloser() { ::CloseHandle(handle_); }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

  private:
    HANDLE handle_;
};

bool readAll(HANDLE file, std::vector<std::uint8_t>& contents) {
    constexpr std::size_t kChunkBytes = 1 << 20;
    std::size_t done = 0;
    while (done < contents.size()) {
        const auto chunk = static_cast<DWORD>(std::min(kChunkBytes, contents.size() - done));
        DWORD got = 0;
        if (!::ReadFile(file, contents.data() + done, chunk, &got, nullptr) || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

}  // namespace

FirmwareLoad loadFirmwareFile(const std::string& path, std::vector<std::uint8_t>& contents) {
    contents.clear();
    // The command line hands over UTF-8; Windows names files in UTF-16.
    const std::optional<std::wstring> wide = exactUtf16(path);
    if (path.empty() || !wide) return FirmwareLoad::CannotOpen;

    // A folder does not open without backup semantics; a console, a port or
    // a pipe opens but is not a file on disk and is refused before any read
    // could wait on it.
    const HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FirmwareLoad::CannotOpen;
    const HandleCloser closer(file);
    if (::GetFileType(file) != FILE_TYPE_DISK) return FirmwareLoad::CannotOpen;

    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0) return FirmwareLoad::ReadFailed;
    if (static_cast<std::uint64_t>(size.QuadPart) > kMaxFirmwareBytes) {
        return FirmwareLoad::TooLarge;
    }

    try {
        contents.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return FirmwareLoad::ReadFailed;
    }
    if (!readAll(file, contents)) {
        contents.clear();
        contents.shrink_to_fit();
        return FirmwareLoad::ReadFailed;
    }
    return FirmwareLoad::Ok;
}

}  // namespace otdr
