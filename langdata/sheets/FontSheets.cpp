/*
 * Renders font data as grey preview images. cellFontSheet draws all 256 cells of a cell font,
 * scaled by 3, on a 16 by 16 grid with hex labels. glyphSetSheet counts the used 40-byte entries
 * of a glyph set, then draws each entry's 16-pixel-wide bitmap, scaled by 2, sixteen per row, with
 * its 2-byte code in hex beneath it.
 */
#include "FontSheets.h"

#include <cstdio>

#include "SheetDrawing.h"

namespace otdr {
namespace {

constexpr int kEntryBytes = 40;
constexpr int kEntries = 1024;

std::string hex(unsigned value, int digits) {
    char text[8];
    // The star width pads with zeros to the requested number of digits, so hex(0x30, 2) gives
    // "30".
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

GreyImage cellFontSheet(const CellFont& font, const std::string& title) {
    constexpr int kScale = 3;
    // Each cell step adds a 6-pixel gap to the scaled cell.
    constexpr int kPitchX = kCellWidth * kScale + 6;
    constexpr int kPitchY = kCellRows * kScale + 6;
    constexpr int kLeft = 32;
    constexpr int kTop = 40;
    GreyImage image(kLeft + 16 * kPitchX, kTop + 16 * kPitchY, kPaper);
    drawLabel(image, 0, 0, title);
    for (int column = 0; column < 16; ++column) {
        drawLabel(image, kLeft + column * kPitchX + 8, kTop - 18,
                  hex(static_cast<unsigned>(column), 1));
    }
    for (int row = 0; row < 16; ++row) {
        // Row labels show the first cell of the row, so row 3 is labelled "30".
        drawLabel(image, 0, kTop + row * kPitchY + 16, hex(static_cast<unsigned>(row) * 16, 2));
        for (int column = 0; column < 16; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row * 16 + column);
            drawCell(image, kLeft + column * kPitchX, kTop + row * kPitchY, font,
                     static_cast<unsigned>(cell), kScale);
        }
    }
    return image;
}

GreyImage glyphSetSheet(const GlyphSet& set, const std::string& title) {
    constexpr int kScale = 2;
    constexpr int kPitchX = 16 * kScale + 8;
    constexpr int kPitchY = kCellRows * kScale + 16 + 8;
    constexpr int kLeft = 40;
    constexpr int kTop = 24;
    int used = 0;
    // Counting stops at the first entry whose two code bytes are both zero, or after 1024 entries.
    while (used < kEntries && (set[static_cast<std::size_t>(used * kEntryBytes)] != 0 ||
                               set[static_cast<std::size_t>(used * kEntryBytes + 1)] != 0)) {
        ++used;
    }
    // Rounds up to whole rows of 16, so 17 used entries need 2 rows.
    const int rows = (used + 15) / 16;
    GreyImage image(kLeft + 16 * kPitchX, kTop + rows * kPitchY, kPaper);
    drawLabel(image, 0, 0, title + " (" + std::to_string(used) + " entries)");
    for (int k = 0; k < used; ++k) {
        const int x = kLeft + (k % 16) * kPitchX;
        const int y = kTop + (k / 16) * kPitchY;
        if (k % 16 == 0) drawLabel(image, 0, y + 8, std::to_string(k));
        const std::size_t record = static_cast<std::size_t>(k * kEntryBytes);
        drawBitmap(image, x, y, 16, kScale, [&](int r) {
            // Bitmap row r is the big-endian 16-bit value at byte 8 + 2r of the entry.
            const std::size_t at = record + 8 + 2 * static_cast<std::size_t>(r);
            return static_cast<unsigned>(set[at] << 8 | set[at + 1]);
        });
        // The code is the entry's first two bytes read big-endian and shown as four hex digits.
        drawLabel(image, x, y + kCellRows * kScale + 2,
                  hex(static_cast<unsigned>(set[record] << 8 | set[record + 1]), 4));
    }
    return image;
}

}  // namespace otdr
