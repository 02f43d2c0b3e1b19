#pragma once

#include <string>

#include "FontTables.h"
#include "PngWriter.h"

namespace otdr {

inline constexpr std::uint8_t kInk = 0;
inline constexpr std::uint8_t kLabel = 90;
inline constexpr std::uint8_t kMark = 150;
inline constexpr std::uint8_t kCellPaper = 228;
inline constexpr std::uint8_t kPaper = 255;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellRows = 16;

// Labels are written in the tool's own ASCII cells.
void drawLabel(GreyImage& image, int x, int y, const std::string& text);

// One 8 x 16 cell of a font, ink on cell paper, scaled.
void drawCell(GreyImage& image, int x, int y, const CellFont& font, unsigned cell, int scale = 1);

// rowBits(r) gives a row's pixels with the leftmost in bit width-1.
template <typename RowBits>
void drawBitmap(GreyImage& image, int x, int y, int width, int scale, RowBits rowBits) {
    for (int row = 0; row < kCellRows; ++row) {
        const unsigned bits = rowBits(row);
        for (int column = 0; column < width; ++column) {
            const bool ink = bits & (1u << (width - 1 - column));
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    image.set(x + column * scale + dx, y + row * scale + dy,
                              ink ? kInk : kCellPaper);
                }
            }
        }
    }
}

void fillBox(GreyImage& image, int x, int y, int width, int height, std::uint8_t grey);

}  // namespace otdr
