/*
 * Lays out one pack's two help pages and two menu tables on a single sheet, in cells as the
 * instrument shows them. textSheet fixes the page geometry, and drawHelp and drawMenu put a row
 * number and a drawText field on each line. drawText reads each line's bytes until a zero and
 * draws single-byte cells from the pack font, two-byte codes from the glyph set, and marks for
 * line breaks and for codes that have no glyph.
 */
#include "TextSheets.h"

#include "SheetDrawing.h"

namespace otdr {
namespace {

constexpr int kHelpLines = 39;
constexpr int kHelpLineBytes = 48;
constexpr int kHelpTextBytes = 40;
constexpr int kMenuTextBytes = 23;
constexpr int kMenuRowsPerColumn = 116;
constexpr int kRowPitch = 18;
constexpr int kNumberWidth = 32;
constexpr int kColumnGap = 24;
constexpr int kHeadingHeight = 22;
constexpr int kMargin = 8;
constexpr std::uint8_t kLineBreak = 0x0A;
constexpr std::uint8_t kFirstCodeByte = 0xA1;
constexpr std::size_t kGlyphEntryBytes = 40;
// 819 entries of 40 bytes are 32,760 bytes, which fits in the 32,768 bytes putGlyphSet keeps.
constexpr std::size_t kUsableGlyphEntries = 819;  // the rest of the set is not in the pack

// 32 + 40 * 8 + 24 = 376 pixels; the menu column below is 32 + 23 * 8 + 24 = 240.
constexpr int kHelpColumnWidth = kNumberWidth + kHelpTextBytes * kCellWidth + kColumnGap;
constexpr int kMenuColumnWidth = kNumberWidth + kMenuTextBytes * kCellWidth + kColumnGap;

// Pads to at least three digits: 7 gives "007", 115 gives "115" and 1234 stays "1234".
std::string rowNumber(std::size_t row) {
    const std::string digits = std::to_string(row);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// Searches the entries in order and returns the first match. Each record holds its code big-endian
// in bytes 0 and 1 and a 16 x 16 bitmap of 32 bytes from byte 8, so 8 + 32 = 40 bytes.
const std::uint8_t* findGlyph(const GlyphSet& set, unsigned code) {
    for (std::size_t entry = 0; entry < kUsableGlyphEntries; ++entry) {
        const std::uint8_t* record = set.data() + entry * kGlyphEntryBytes;
        if ((static_cast<unsigned>(record[0]) << 8 | record[1]) == code) return record + 8;
    }
    return nullptr;
}

// A hatched square two cells wide, with ink wherever (dx + dy) is a multiple of 4, the same room a
// glyph takes.
void drawMissingGlyph(GreyImage& image, int x, int y) {
    for (int dy = 0; dy < kCellRows; ++dy) {
        for (int dx = 0; dx < 2 * kCellWidth; ++dx) {
            image.set(x + dx, y + dy, (dx + dy) % 4 == 0 ? kInk : kCellPaper);
        }
    }
}

// A kMark bar inset by 2 pixels on each side; a line break takes one cell.
void drawLineBreak(GreyImage& image, int x, int y) {
    fillBox(image, x + 2, y + 2, kCellWidth - 4, kCellRows - 4, kMark);
}

// Draws one text up to its terminating zero and returns nothing; the grey
// field shows the room of maxBytes single cells.
void drawText(GreyImage& image, int x, int y, const PackFonts& fonts,
              std::span<const std::uint8_t> record, int maxBytes) {
    // The field is painted first, so text longer than maxBytes cells runs past the grey and shows
    // that it overflows.
    fillBox(image, x, y, maxBytes * kCellWidth, kCellRows, kCellPaper);
    for (std::size_t i = 0; i < record.size() && record[i] != 0; ++i) {
        const std::uint8_t byte = record[i];
        // A byte pair counts as a code only when the pack has a glyph set and both bytes are at
        // least 0xA1; without a glyph set every byte falls through to the cell font, which must
        // then be set.
        const bool code = fonts.glyphs && byte >= kFirstCodeByte && i + 1 < record.size() &&
                          record[i + 1] >= kFirstCodeByte;
        if (byte == kLineBreak) {
            drawLineBreak(image, x, y);
            x += kCellWidth;
        } else if (code) {
            // Consumes the second byte as well; for example, bytes B0 A1 form code 0xB0A1.
            const unsigned value = static_cast<unsigned>(byte) << 8 | record[++i];
            if (const std::uint8_t* bitmap = findGlyph(*fonts.glyphs, value)) {
                drawBitmap(image, x, y, 2 * kCellWidth, 1, [&](int r) {
                    // Two bitmap bytes per row make a 16-pixel row, with the leftmost pixel in bit
                    // 15.
                    return static_cast<unsigned>(bitmap[2 * r] << 8 | bitmap[2 * r + 1]);
                });
            } else {
                drawMissingGlyph(image, x, y);
            }
            x += 2 * kCellWidth;
        } else {
            drawCell(image, x, y, *fonts.font, byte);
            x += kCellWidth;
        }
    }
}

// Each of the 39 lines takes a 48-byte slice, so 39 * 48 = 1872 bytes in all, but only 40 cells of
// field are shown; text stops at the first zero or at the end of its slice.
void drawHelp(GreyImage& image, int x, int y, const PackFonts& fonts, const HelpPages& pages) {
    for (int line = 0; line < kHelpLines; ++line) {
        const int top = y + line * kRowPitch;
        drawLabel(image, x, top, rowNumber(static_cast<std::size_t>(line)));
        drawText(image, x + kNumberWidth, top, fonts,
                 std::span<const std::uint8_t>(pages).subspan(
                     static_cast<std::size_t>(line * kHelpLineBytes), kHelpLineBytes),
                 kHelpTextBytes);
    }
}

// Two columns: rows 0-115, then the rest.
void drawMenu(GreyImage& image, int x, int y, const PackFonts& fonts,
              std::span<const std::uint8_t> table) {
    // Any bytes after the last whole row are not drawn. For version 102 there are 231 rows: rows
    // 0-115 go in the first column and rows 116-230 in the second.
    const std::size_t rows = table.size() / kMenuRowBytes;
    for (std::size_t row = 0; row < rows; ++row) {
        const int column = static_cast<int>(row) / kMenuRowsPerColumn;
        const int left = x + column * kMenuColumnWidth;
        const int top = y + (static_cast<int>(row) % kMenuRowsPerColumn) * kRowPitch;
        drawLabel(image, left, top, rowNumber(row));
        drawText(image, left + kNumberWidth, top, fonts,
                 table.subspan(row * kMenuRowBytes, kMenuRowBytes), kMenuTextBytes);
    }
}

}  // namespace

// Geometry: the help rows start at 8 + 2 * 22 = 52, the menu heading is at 52 + 39 * 18 + 22 =
// 776, the menu rows start at 798, and the sheet is 8 * 2 + 4 * 240 = 976 wide and 798 + 116 * 18
// + 8 = 2894 high.
GreyImage textSheet(const PackTexts& texts) {
    const int helpTop = kMargin + 2 * kHeadingHeight;
    const int menuHeadingTop = helpTop + kHelpLines * kRowPitch + kHeadingHeight;
    const int menuTop = menuHeadingTop + kHeadingHeight;
    const int width = kMargin * 2 + 4 * kMenuColumnWidth;
    const int height = menuTop + kMenuRowsPerColumn * kRowPitch + kMargin;
    GreyImage image(width, height, kPaper);
    drawLabel(image, kMargin, kMargin, texts.title);
    const int helpHeadingTop = kMargin + kHeadingHeight;
    drawLabel(image, kMargin, helpHeadingTop, "English help pages");
    drawLabel(image, kMargin + kHelpColumnWidth, helpHeadingTop, "Second-language help pages");
    drawHelp(image, kMargin, helpTop, texts.fonts, *texts.englishHelp);
    // The second help column starts one help column width (376) to the right, ending at 760,
    // within the 976 width.
    drawHelp(image, kMargin + kHelpColumnWidth, helpTop, texts.fonts, *texts.secondHelp);
    drawLabel(image, kMargin, menuHeadingTop, "English menu table, version 102");
    drawLabel(image, kMargin + 2 * kMenuColumnWidth, menuHeadingTop,
              "Second-language menu table, version 102");
    drawMenu(image, kMargin, menuTop, texts.fonts, texts.englishMenu);
    // Each menu table takes two 240-pixel columns, so the second table starts two columns in.
    drawMenu(image, kMargin + 2 * kMenuColumnWidth, menuTop, texts.fonts, texts.secondMenu);
    return image;
}

}  // namespace otdr
