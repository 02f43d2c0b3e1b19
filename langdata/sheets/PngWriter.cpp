/*
 * Encodes a GreyImage as a minimal 8-bit greyscale PNG and writes it to disk. writePng adds a
 * filter byte to each row, deflates all rows with zlib and wraps the result in IHDR, IDAT and IEND
 * chunks after the PNG signature. putChunk adds each chunk's length and CRC, and putBigEndian
 * writes every multi-byte number most significant byte first.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <fstream>

namespace otdr {
namespace {

// Appends the four bytes of value, most significant first; for example 0x01020304 gives 01 02 03
// 04.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    // The length counts only the data bytes, not the type or the CRC.
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // Remembers where the type begins, because the CRC covers the type and data but not the length
    // word.
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto crc = crc32(0, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    putBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool writePng(const GreyImage& image, const std::string& path) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < image.height; ++y) {
        // Filter type 0 before each row leaves its pixel bytes as they are.
        raw.push_back(0);  // no filter
        const auto* row = image.pixels.data() +
                          static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
        raw.insert(raw.end(), row, row + image.width);
    }
    // compressBound gives the worst-case deflate size, so compress2 has room for any input;
    // packedSize then holds the actual size, which the resize below keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header, static_cast<std::uint32_t>(image.height));
    // Bit depth 8, colour type 0 (greyscale), compression 0, filter 0, interlace 0.
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace

    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // True only if the stream opened and the write left no error flag set.
    return static_cast<bool>(out);
}

}  // namespace otdr
