#include "FontSheets.h"

#include <cstdio>

namespace otdr {
namespace {

constexpr std::uint8_t kInk = 0;
constexpr std::uint8_t kLabel = 90;
constexpr std::uint8_t kCellPaper = 228;
constexpr std::uint8_t kPaper = 255;
constexpr int kCellWidth = 8;
constexpr int kRows = 16;
constexpr int kEntryBytes = 40;
constexpr int kEntries = 1024;

// Labels are written in the tool's own ASCII cells.
void drawText(GreyImage& image, int x, int y, const std::string& text) {
    const CellFont& font = cellFont(FontId::Base);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t cell = static_cast<unsigned char>(text[i]);
        for (int row = 0; row < kRows; ++row) {
            const auto bits = font[cell * kRows + static_cast<std::size_t>(row)];
            for (int bit = 0; bit < kCellWidth; ++bit) {
                if (bits & (0x80 >> bit)) {
                    image.set(x + static_cast<int>(i) * kCellWidth + bit, y + row, kLabel);
                }
            }
        }
    }
}

// rowBits(r) gives a row's pixels with the leftmost in bit width-1.
template <typename RowBits>
void drawBitmap(GreyImage& image, int x, int y, int width, int scale, RowBits rowBits) {
    for (int row = 0; row < kRows; ++row) {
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

std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

GreyImage cellFontSheet(const CellFont& font, const std::string& title) {
    constexpr int kScale = 3;
    constexpr int kPitchX = kCellWidth * kScale + 6;
    constexpr int kPitchY = kRows * kScale + 6;
    constexpr int kLeft = 32;
    constexpr int kTop = 40;
    GreyImage image(kLeft + 16 * kPitchX, kTop + 16 * kPitchY, kPaper);
    drawText(image, 0, 0, title);
    for (int column = 0; column < 16; ++column) {
        drawText(image, kLeft + column * kPitchX + 8, kTop - 18,
                 hex(static_cast<unsigned>(column), 1));
    }
    for (int row = 0; row < 16; ++row) {
        drawText(image, 0, kTop + row * kPitchY + 16, hex(static_cast<unsigned>(row) * 16, 2));
        for (int column = 0; column < 16; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row * 16 + column);
            drawBitmap(image, kLeft + column * kPitchX, kTop + row * kPitchY, kCellWidth, kScale,
                       [&](int r) { return font[cell * kRows + static_cast<std::size_t>(r)]; });
        }
    }
    return image;
}

GreyImage glyphSetSheet(const GlyphSet& set, const std::string& title) {
    constexpr int kScale = 2;
    constexpr int kPitchX = 16 * kScale + 8;
    constexpr int kPitchY = kRows * kScale + 16 + 8;
    constexpr int kLeft = 40;
    constexpr int kTop = 24;
    int used = 0;
    while (used < kEntries && (set[static_cast<std::size_t>(used * kEntryBytes)] != 0 ||
                               set[static_cast<std::size_t>(used * kEntryBytes + 1)] != 0)) {
        ++used;
    }
    const int rows = (used + 15) / 16;
    GreyImage image(kLeft + 16 * kPitchX, kTop + rows * kPitchY, kPaper);
    drawText(image, 0, 0, title + " (" + std::to_string(used) + " entries)");
    for (int k = 0; k < used; ++k) {
        const int x = kLeft + (k % 16) * kPitchX;
        const int y = kTop + (k / 16) * kPitchY;
        if (k % 16 == 0) drawText(image, 0, y + 8, std::to_string(k));
        const std::size_t record = static_cast<std::size_t>(k * kEntryBytes);
        drawBitmap(image, x, y, 16, kScale, [&](int r) {
            const std::size_t at = record + 8 + 2 * static_cast<std::size_t>(r);
            return static_cast<unsigned>(set[at] << 8 | set[at + 1]);
        });
        drawText(image, x, y + kRows * kScale + 2,
                 hex(static_cast<unsigned>(set[record] << 8 | set[record + 1]), 4));
    }
    return image;
}

}  // namespace otdr
