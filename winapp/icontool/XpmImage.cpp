/*
 * Reads a restricted XPM picture using only the double-quoted strings in the text. The first
 * string gives width, height, colour count and characters per pixel; then comes one string per
 * colour and one per pixel row. Colours map a key character to a palette index in order of
 * appearance, and "None" maps it to -1. Pixel rows become those indices, top row first. Any
 * mismatch stops the read with a reason in error and no image.
 */
#include "XpmImage.h"

#include <map>
#include <sstream>

namespace otdr::icontool {
namespace {

constexpr std::size_t kMaxColours = 16;

// The quoted strings of the file, in order.
std::vector<std::string> quotedStrings(const std::string& text) {
    // Quotes are not escaped; an opening quote with no closing one ends the scan, and its text is
    // left out.
    std::vector<std::string> strings;
    std::size_t at = 0;
    while ((at = text.find('"', at)) != std::string::npos) {
        const std::size_t end = text.find('"', at + 1);
        if (end == std::string::npos) break;
        strings.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return strings;
}

std::optional<Rgb> parseHexColour(const std::string& value) {
    // Only the exact seven-character "#RRGGBB" form is taken; "#FF8000" gives 0xFF8000, which is
    // red 255, green 128, blue 0.
    if (value.size() != 7 || value[0] != '#') return std::nullopt;
    unsigned long number = 0;
    try {
        number = std::stoul(value.substr(1), nullptr, 16);
    } catch (...) {
        return std::nullopt;
    }
    return Rgb{static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 8),
               static_cast<std::uint8_t>(number)};
}

}  // namespace

std::optional<IndexedImage> readXpm(const std::string& text, std::string& error) {
    const std::vector<std::string> strings = quotedStrings(text);
    IndexedImage image;
    std::size_t colours = 0;
    std::size_t charsPerPixel = 0;
    // The colour count and the characters per pixel are read in the header's order; the characters
    // per pixel must be 1.
    if (strings.empty() ||
        !(std::istringstream(strings[0]) >> image.width >> image.height >> colours >>
          charsPerPixel) ||
        charsPerPixel != 1 || image.width <= 0 || image.height <= 0) {
        error = "not an XPM picture with one character per pixel";
        return std::nullopt;
    }
    // For example, a 16x16 picture with 3 colours needs exactly 1 + 3 + 16 = 20 strings; any extra
    // quoted string fails here.
    if (strings.size() != 1 + colours + static_cast<std::size_t>(image.height)) {
        error = "the number of colour and pixel rows does not match the header";
        return std::nullopt;
    }

    std::map<char, int> indexOf;
    for (std::size_t i = 1; i <= colours; ++i) {
        const std::string& line = strings[i];
        // The key character is skipped before the fields are read; ". c #FF0000" gives kind "c"
        // and value "#FF0000".
        std::istringstream fields(line.substr(1));
        std::string kind;
        std::string value;
        if (line.empty() || !(fields >> kind >> value) || kind != "c") {
            error = "colour row \"" + line + "\" is not of the form \"X c VALUE\"";
            return std::nullopt;
        }
        // A transparent key takes no palette slot.
        if (value == "None") {
            indexOf[line[0]] = -1;
            continue;
        }
        const std::optional<Rgb> rgb = parseHexColour(value);
        // At most 16 colours that are not None are allowed, so a 17th fails. A key given twice
        // keeps its later index, while the earlier colour still holds a palette slot.
        if (!rgb || image.palette.size() == kMaxColours) {
            error = "colour \"" + value + "\" is not #RRGGBB or one too many";
            return std::nullopt;
        }
        indexOf[line[0]] = static_cast<int>(image.palette.size());
        image.palette.push_back(*rgb);
    }

    for (int row = 0; row < image.height; ++row) {
        const std::string& line = strings[1 + colours + static_cast<std::size_t>(row)];
        // The width is counted in characters, since there is one character per pixel.
        if (line.size() != static_cast<std::size_t>(image.width)) {
            error = "pixel row " + std::to_string(row) + " has the wrong width";
            return std::nullopt;
        }
        for (const char c : line) {
            const auto found = indexOf.find(c);
            if (found == indexOf.end()) {
                error = std::string("pixel '") + c + "' has no colour";
                return std::nullopt;
            }
            // Indices are appended row by row, so pixel (x, y) ends up at y*width + x, which is
            // where IcoWriter's pixelAt reads it.
            image.pixels.push_back(found->second);
        }
    }
    return image;
}

}  // namespace otdr::icontool
