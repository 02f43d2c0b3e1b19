#pragma once

#include <cstddef>
#include <string>

namespace otdr {

// Marks a name that lost its beginning to fit its column.
inline constexpr const char* kCutMark = "...";

// The port's name in a column of `width` bytes. Names of one hub's adapters
// share a long beginning and differ at the end, so a name too long keeps
// its end behind the cut mark. A UTF-8 character is never split.
inline std::string portLabel(const std::string& port, std::size_t width) {
    const std::string mark = kCutMark;
    if (port.size() <= width) return port;
    if (width <= mark.size()) return mark.substr(0, width);
    std::size_t from = port.size() - (width - mark.size());
    while (from < port.size() && (static_cast<unsigned char>(port[from]) & 0xC0) == 0x80) ++from;
    return mark + port.substr(from);
}

}  // namespace otdr
