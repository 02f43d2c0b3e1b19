/*
 * Holds an 8-bit grey picture as one row-major byte vector and declares the writer that saves it
 * as a PNG file.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace otdr {

// An 8-bit grey picture, row by row; 0 is black.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // Makes a w by h picture with every pixel set to fill.
    GreyImage(int w, int h, std::uint8_t fill)
        : width(w),
          height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    // Coordinates outside the picture are ignored, so drawing routines can run over the edges and
    // are clipped here.
    void set(int x, int y, std::uint8_t grey) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            // Row-major index y * width + x; for example, (3, 2) in a 10-wide image is pixel 23.
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = grey;
        }
    }
};

bool writePng(const GreyImage& image, const std::string& path);

}  // namespace otdr
