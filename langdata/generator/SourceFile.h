#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SourceLocation.h"

namespace otdr {

struct SourceFile {
    std::string path;
    std::vector<std::string> lines;  // without line ends; line n is lines[n - 1]

    SourceLocation at(int line) const { return {path, line}; }
};

std::optional<Diagnostic> readSourceFile(const std::string& path, SourceFile& file);

// Blank lines and lines starting with '#' carry no data.
bool isCommentOrBlank(const std::string& line);

std::vector<std::string> splitWords(const std::string& line);

// "0x9C" or "0xB9A8": a number written in hex with its 0x prefix.
std::optional<unsigned> parseHex(const std::string& word);

}  // namespace otdr
