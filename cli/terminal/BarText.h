#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace otdr {

// A progress bar of `width` characters, '#' for done and '.' for to come.
inline std::string barText(std::uint32_t position, std::uint32_t upper, int width) {
    const double fraction = upper ? static_cast<double>(position) / upper : 1.0;
    const int filled = static_cast<int>(fraction * width);
    std::string bar(static_cast<std::size_t>(filled < width ? filled : width), '#');
    bar.resize(static_cast<std::size_t>(width), '.');
    return bar;
}

// A line of at most 159 bytes, as snprintf formats it.
inline std::string formatted(const char* format, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

inline int percentOf(std::uint32_t position, std::uint32_t upper) {
    const double fraction = upper ? static_cast<double>(position) / upper : 1.0;
    return static_cast<int>(fraction * 100);
}

}  // namespace otdr
