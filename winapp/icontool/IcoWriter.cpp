/*
 * Writes images in the .ico layout, little-endian throughout: a 6-byte header, one 16-byte
 * directory entry per image giving its byte count and offset, then each image as a bitmap info
 * header, a 16-entry palette, 4-bit colour rows and 1-bit mask rows. icoFile works out the offsets
 * from imageBytes before putImage writes the data, so the two must agree byte for byte.
 */
#include "IcoWriter.h"

namespace otdr::icontool {
namespace {

constexpr std::uint32_t kDirectoryBytes = 6;
constexpr std::uint32_t kEntryBytes = 16;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kPaletteEntries = 16;
constexpr std::uint16_t kBitsPerPixel = 4;

// Only the low 16 bits are kept, lowest byte first; for example, 0x1234 is written as 0x34 then
// 0x12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xffffu);
    put16(out, value >> 16);
}

// Bitmap rows are padded to whole 32-bit words.
std::uint32_t rowBytes(int width, int bitsPerPixel) {
    // For example, width 16 at 4 bits is 64 bits, so (64+31)/32 = 2 words = 8 bytes; at 1 bit it
    // is 16 bits, one word, 4 bytes.
    return ((static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bitsPerPixel) + 31) /
            32) *
           4;
}

// This must match exactly what putImage writes; a 16x16 image takes 40 + 64 + 8*16 + 4*16 = 296
// bytes.
std::uint32_t imageBytes(const IndexedImage& image) {
    const auto height = static_cast<std::uint32_t>(image.height);
    return kInfoHeaderBytes + kPaletteEntries * 4 + rowBytes(image.width, kBitsPerPixel) * height +
           rowBytes(image.width, 1) * height;
}

// Pixels are stored row by row from the top, so (x, y) is at y*width + x.
int pixelAt(const IndexedImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y * image.width + x)];
}

// Header, palette, colour rows and mask rows, both from the bottom up; the
// header's height counts the two halves.
void putImage(std::vector<std::uint8_t>& out, const IndexedImage& image) {
    put32(out, kInfoHeaderBytes);
    put32(out, static_cast<std::uint32_t>(image.width));
    // A 16-pixel-tall image records 32 here.
    put32(out, static_cast<std::uint32_t>(image.height * 2));
    put16(out, 1);
    put16(out, kBitsPerPixel);
    for (int i = 0; i < 6; ++i) put32(out, 0);  // uncompressed, sizes and colour counts implied
    for (std::uint32_t i = 0; i < kPaletteEntries; ++i) {
        // Palettes shorter than 16 are padded with black, so the palette is always the 64 bytes
        // that imageBytes counts.
        const Rgb rgb = i < image.palette.size() ? image.palette[i] : Rgb{0, 0, 0};
        // Each entry is blue, green, red, then a zero byte.
        out.insert(out.end(), {rgb.blue, rgb.green, rgb.red, 0});
    }
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes(image.width, kBitsPerPixel), 0);
        for (int x = 0; x < image.width; ++x) {
            const int index = pixelAt(image, x, y);
            // Transparent pixels (-1) get colour index 0; the mask rows hide them.
            const auto nibble = static_cast<std::uint8_t>(index < 0 ? 0 : index);
            // Even x fills the high nibble and odd x the low one; for example, index 5 at x=0 and
            // index 3 at x=1 give 0x53.
            row[static_cast<std::size_t>(x / 2)] |=
                x % 2 ? nibble : static_cast<std::uint8_t>(nibble << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes(image.width, 1), 0);
        for (int x = 0; x < image.width; ++x) {
            // A set mask bit marks a transparent pixel, with the leftmost pixel in the top bit;
            // for example, x=9 sets 0x40 in byte 1.
            if (pixelAt(image, x, y) < 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<std::uint8_t> icoFile(const std::vector<IndexedImage>& images) {
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // icon, not cursor
    put16(out, static_cast<std::uint32_t>(images.size()));
    // The first image starts after the header and all the entries; with two images, that is 6 + 32
    // = 38.
    std::uint32_t offset =
        kDirectoryBytes + kEntryBytes * static_cast<std::uint32_t>(images.size());
    for (const IndexedImage& image : images) {
        // Width and height each get a single byte here, which is why the tool refuses pictures
        // above 255.
        out.push_back(static_cast<std::uint8_t>(image.width));
        out.push_back(static_cast<std::uint8_t>(image.height));
        // Colour count 16, a reserved zero, 1 plane and 4 bits per pixel.
        out.push_back(static_cast<std::uint8_t>(kPaletteEntries));
        out.push_back(0);
        put16(out, 1);
        put16(out, kBitsPerPixel);
        put32(out, imageBytes(image));
        put32(out, offset);
        // Each offset grows by the same count the entry records, so the images must be written in
        // this same order, as the next loop does.
        offset += imageBytes(image);
    }
    for (const IndexedImage& image : images) putImage(out, image);
    return out;
}

}  // namespace otdr::icontool
