/*
 * Draws text labels, single font cells and filled rectangles into a GreyImage; every pixel goes
 * through GreyImage::set, so shapes that run past the edges are clipped.
 */
#include "SheetDrawing.h"

namespace otdr {

void drawLabel(GreyImage& image, int x, int y, const std::string& text) {
    // Labels always use the base font, whatever font the sheet shows.
    const CellFont& font = cellFont(FontId::Base);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The byte value is the cell index, and each cell takes kCellRows consecutive row bytes in
        // the font.
        const std::size_t cell = static_cast<unsigned char>(text[i]);
        for (int row = 0; row < kCellRows; ++row) {
            const auto bits = font[cell * kCellRows + static_cast<std::size_t>(row)];
            for (int bit = 0; bit < kCellWidth; ++bit) {
                // Bit 7 is the leftmost pixel. Only set bits are drawn, in kLabel grey, so the
                // background shows through.
                if (bits & (0x80 >> bit)) {
                    image.set(x + static_cast<int>(i) * kCellWidth + bit, y + row, kLabel);
                }
            }
        }
    }
}

// Passes width kCellWidth to drawBitmap, so bit 7 of each row byte is the leftmost pixel; unlike
// drawLabel it paints the cell paper too.
void drawCell(GreyImage& image, int x, int y, const CellFont& font, unsigned cell, int scale) {
    drawBitmap(image, x, y, kCellWidth, scale,
               [&](int r) { return font[cell * kCellRows + static_cast<std::size_t>(r)]; });
}

void fillBox(GreyImage& image, int x, int y, int width, int height, std::uint8_t grey) {
    for (int dy = 0; dy < height; ++dy) {
        for (int dx = 0; dx < width; ++dx) image.set(x + dx, y + dy, grey);
    }
}

}  // namespace otdr
