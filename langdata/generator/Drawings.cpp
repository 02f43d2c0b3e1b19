/*
 * Parses a drawings file into the shared Drawings store. parseDrawings walks the lines, and for
 * each header naming a glyph, mark or icon, readRows reads the 16 rows below it into a bitmap of 8
 * columns, or 16 for an icon, and moves the shared line index past them. addLetter, addMark or
 * addIcon then checks the header's words and stores the block. The first problem stops parsing,
 * and blocks already stored stay in the store.
 */
#include "Drawings.h"

#include "Utf8.h"

namespace otdr {
namespace {

// A row line is non-empty and holds only '.' and '#'; any other line ends a drawing.
bool isRowLine(const std::string& line) {
    return !line.empty() && line.find_first_not_of(".#") == std::string::npos;
}

struct Block {
    std::vector<std::string> header;
    int headerLine = 0;
    Glyph glyph;
};

// Reads the 16 rows after the header line at lines[index]; index ends on the
// last row.
std::optional<Diagnostic> readRows(const SourceFile& file, std::size_t& index, Block& block) {
    // Each pass moves index forward first, so on return it sits on the sixteenth row and the
    // caller's loop increment steps past the block. A short drawing is reported at its header with
    // the count of rows found.
    for (int y = 0; y < kGlyphRows; ++y) {
        ++index;
        const int lineNumber = static_cast<int>(index) + 1;
        if (index >= file.lines.size() || !isRowLine(file.lines[index])) {
            return Diagnostic{file.at(block.headerLine),
                              "drawing has " + std::to_string(y) + " rows, expected 16"};
        }
        const std::string& row = file.lines[index];
        // Each row must be exactly as wide as the width the caller set for this kind of block.
        if (static_cast<int>(row.size()) != block.glyph.width) {
            return Diagnostic{file.at(lineNumber), "row has " + std::to_string(row.size()) +
                                                       " pixels, expected " +
                                                       std::to_string(block.glyph.width)};
        }
        for (int x = 0; x < block.glyph.width; ++x) {
            if (row[static_cast<std::size_t>(x)] == '#') block.glyph.setInk(x, y);
        }
    }
    if (index + 1 < file.lines.size() && isRowLine(file.lines[index + 1])) {
        return Diagnostic{file.at(static_cast<int>(index) + 2), "drawing has more than 16 rows"};
    }
    return std::nullopt;
}

std::optional<Diagnostic> addLetter(const SourceFile& file, const Block& block,
                                    Drawings& drawings) {
    const auto where = file.at(block.headerLine);
    // Only a two-word header supplies letter text, and that text must decode to exactly one code
    // point.
    const auto text = decodeUtf8(block.header.size() == 2 ? block.header[1] : "");
    if (!text || text->size() != 1) return Diagnostic{where, "expected: glyph <one letter>"};
    // try_emplace keeps the first drawing of a letter, so the message can point to where it was
    // first drawn.
    const auto [existing, added] =
        drawings.letters.try_emplace((*text)[0], DrawnLetter{block.glyph, where});
    if (!added) {
        return Diagnostic{where, describeLetter((*text)[0]) + " is already drawn at " +
                                     existing->second.where.file + ":" +
                                     std::to_string(existing->second.where.line)};
    }
    return std::nullopt;
}

std::optional<Diagnostic> addMark(const SourceFile& file, const Block& block, Drawings& drawings) {
    const auto where = file.at(block.headerLine);
    const auto& words = block.header;
    if (words.size() != 3 || (words[2] != "above" && words[2] != "fixed")) {
        return Diagnostic{where, "expected: mark <name> above|fixed"};
    }
    const auto placement = words[2] == "above" ? MarkPlacement::Above : MarkPlacement::Fixed;
    if (!drawings.marks.try_emplace(words[1], DrawnMark{block.glyph, placement, where}).second) {
        return Diagnostic{where, "mark '" + words[1] + "' is drawn twice"};
    }
    return std::nullopt;
}

std::optional<Diagnostic> addIcon(const SourceFile& file, const Block& block, Drawings& drawings) {
    const auto where = file.at(block.headerLine);
    const auto& words = block.header;
    if (words.size() != 4) return Diagnostic{where, "expected: icon <name> <left cell> <code>"};
    const auto cell = parseHex(words[2]);
    // The bound 0xFE keeps the right half's cell, leftCell + 1, inside the 256 cells.
    if (!cell || *cell < 0x80 || *cell > 0xFE) {
        return Diagnostic{where, "left cell '" + words[2] + "' is not one of 0x80 to 0xFE"};
    }
    std::optional<std::uint16_t> code;
    if (words[3] != "-") {
        const auto value = parseHex(words[3]);
        // Each byte of the code must be at least 0xA1: 0xA1B2 passes, while 0xA0FF fails on its
        // first byte.
        if (!value || *value > 0xFFFF || (*value >> 8) < 0xA1 || (*value & 0xFF) < 0xA1) {
            return Diagnostic{where, "glyph code '" + words[3] +
                                         "' needs both bytes in 0xA1 to 0xFE, or '-' for none"};
        }
        code = static_cast<std::uint16_t>(*value);
    }
    // Icons are a vector kept in file order, so a repeated name is found by scanning them.
    for (const auto& icon : drawings.icons) {
        if (icon.name == words[1]) return Diagnostic{where, "icon " + words[1] + " is drawn twice"};
    }
    drawings.icons.push_back(
        {words[1], static_cast<std::uint8_t>(*cell), code, block.glyph, where});
    return std::nullopt;
}

}  // namespace

std::optional<Diagnostic> parseDrawings(const SourceFile& file, Drawings& drawings) {
    for (std::size_t index = 0; index < file.lines.size(); ++index) {
        const std::string& line = file.lines[index];
        if (isCommentOrBlank(line)) continue;
        Block block;
        block.headerLine = static_cast<int>(index) + 1;
        block.header = splitWords(line);
        const std::string& kind = block.header[0];
        if (kind != "glyph" && kind != "mark" && kind != "icon") {
            return Diagnostic{file.at(block.headerLine),
                              "expected a 'glyph', 'mark' or 'icon' line, found '" + line + "'"};
        }
        block.glyph.width = kind == "icon" ? kWideWidth : kCellWidth;
        if (auto problem = readRows(file, index, block)) return problem;
        std::optional<Diagnostic> problem;
        if (kind == "glyph") problem = addLetter(file, block, drawings);
        if (kind == "mark") problem = addMark(file, block, drawings);
        if (kind == "icon") problem = addIcon(file, block, drawings);
        if (problem) return problem;
    }
    return std::nullopt;
}

}  // namespace otdr
