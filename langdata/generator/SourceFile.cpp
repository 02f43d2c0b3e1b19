/*
 * Reads text sources into lines and supplies the helpers the parsers share: comment detection,
 * word splitting and hex parsing.
 */
#include "SourceFile.h"

#include <fstream>
#include <sstream>

namespace otdr {

std::optional<Diagnostic> readSourceFile(const std::string& path, SourceFile& file) {
    // Binary mode lets a '\r' reach the loop, where one trailing '\r' per line is stripped, so
    // CRLF and LF files give the same lines. A last line without a newline is kept, and an empty
    // file gives no lines.
    std::ifstream in(path, std::ios::binary);
    if (!in) return fileProblem(path, "cannot read the file");
    file.path = path;
    file.lines.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file.lines.push_back(line);
    }
    return std::nullopt;
}

bool isCommentOrBlank(const std::string& line) {
    // Leading spaces and tabs are skipped first, so "  # note" also counts as a comment.
    const auto first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // Any whitespace separates words; a blank line gives an empty vector.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::optional<unsigned> parseHex(const std::string& word) {
    // A length of 3 to 6 allows one to four digits after "0x", so the value is at most 0xFFFF.
    // "0X" is refused.
    if (word.size() < 3 || word.size() > 6 || word.compare(0, 2, "0x") != 0) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 2; i < word.size(); ++i) {
        const char c = word[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace otdr
