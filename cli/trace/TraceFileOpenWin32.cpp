#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "TraceFileOpen.h"
#include "Utf16.h"

namespace otdr {

// The C library's fopen takes the system code page; Windows names files in
// UTF-16.
std::FILE* openReplacing(const std::string& path, std::string& reason) {
    const std::optional<std::wstring> wide = exactUtf16(path);
    if (path.empty() || !wide) {
        reason = "the name is not valid UTF-8";
        return nullptr;
    }
    std::FILE* file = ::_wfopen(wide->c_str(), L"wb");
    if (!file) reason = std::strerror(errno);
    return file;
}

}  // namespace otdr
