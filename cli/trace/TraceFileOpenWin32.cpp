#include <cstdio>
#include <optional>

#include "TraceFileOpen.h"
#include "Utf16.h"

namespace otdr {

// The C library's fopen takes the system code page; Windows names files in
// UTF-16.
std::FILE* openReplacing(const std::string& path) {
    const std::optional<std::wstring> wide = exactUtf16(path);
    if (path.empty() || !wide) return nullptr;
    return ::_wfopen(wide->c_str(), L"wb");
}

}  // namespace otdr
