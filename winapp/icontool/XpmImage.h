#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace otdr::icontool {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// A picture of at most 16 colours; transparent pixels carry no colour.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;
    std::vector<int> pixels;  // row by row from the top; -1 is transparent
};

// Reads an XPM picture with one character per pixel, "#RRGGBB" colours and
// "None" for transparency. On failure says why in error.
std::optional<IndexedImage> readXpm(const std::string& text, std::string& error);

}  // namespace otdr::icontool
