/*
 * Collects every non-ASCII character used by one language's text files and records where each
 * first appears. The language's .txt files are read in sorted path order. Each non-comment line
 * has its {Name} tokens removed and is decoded from UTF-8, and each character at or above U+0080
 * is recorded unless an earlier line already holds it.
 */
#include "TextUsage.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "SourceFile.h"
#include "Utf8.h"

namespace otdr {
namespace {

std::vector<std::filesystem::path> textFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code overload leaves a missing or unreadable folder as an empty loop instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            files.push_back(entry.path());
        }
    }
    // Sorting fixes which file counts as the first use.
    std::sort(files.begin(), files.end());
    return files;
}

std::string withoutTokens(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto close = line.find('}', i);
        // Only braces holding letters and digits alone are removed, along with their contents:
        // "Taste {Ok}" becomes "Taste ". An empty "{}" also goes, because all_of is true on an
        // empty range. A '{' with no later '}' is kept.
        if (line[i] == '{' && close != std::string::npos &&
            std::all_of(line.begin() + static_cast<long>(i) + 1,
                        line.begin() + static_cast<long>(close),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
            i = close;
            continue;
        }
        out += line[i];
    }
    return out;
}

}  // namespace

std::optional<Diagnostic> scanTextUsage(const std::filesystem::path& textsDir,
                                        const std::string& language, TextUsage& usage) {
    for (const auto& path : textFiles(textsDir / language)) {
        SourceFile file;
        if (auto problem = readSourceFile(path.string(), file)) return problem;
        for (std::size_t i = 0; i < file.lines.size(); ++i) {
            if (isCommentOrBlank(file.lines[i])) continue;
            const auto where = file.at(static_cast<int>(i) + 1);
            const auto text = decodeUtf8(withoutTokens(file.lines[i]));
            if (!text) return Diagnostic{where, "the line is not valid UTF-8"};
            for (const char32_t c : *text) {
                // try_emplace keeps the first location and ignores later uses of the same
                // character.
                if (c >= 0x80) usage.try_emplace(c, where);
            }
        }
    }
    return std::nullopt;
}

}  // namespace otdr
