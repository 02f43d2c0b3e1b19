/*
 * Parses packs.txt. Every data line must hold exactly six words, checked left to right, and the
 * first bad word stops parsing with a Diagnostic located at that line. Table kind, layout and icon
 * mode are looked up in small name tables, and the layout and icon columns are cross-checked
 * against the kind, so only menu tables carry a layout and only help and menu tables carry an icon
 * mode. serves then tells whether a parsed line applies to a given version.
 */
#include "PackManifest.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "TextLimits.h"

namespace otdr {
namespace {

constexpr std::size_t kWordsPerLine = 6;

// Ordered pairs of word and value; lookUp scans them linearly for an exact, case-sensitive match.
template <typename Value>
using Names = std::vector<std::pair<const char*, Value>>;

const Names<TableKind> kKindNames = {
    {"help-en", TableKind::HelpEnglish}, {"help-2nd", TableKind::HelpSecond},
    {"menu-en", TableKind::MenuEnglish}, {"menu-2nd", TableKind::MenuSecond},
    {"rows-en", TableKind::RowsEnglish}, {"old-en", TableKind::OldEnglish},
    {"old-2nd", TableKind::OldSecond}};
const Names<Layout> kLayoutNames = {
    {"-", Layout::None}, {"first", Layout::First}, {"second", Layout::Second}};
const Names<IconMode> kIconNames = {{"-", IconMode::None},
                                    {"codes", IconMode::Codes},
                                    {"cells", IconMode::Cells},
                                    {"mixed", IconMode::Mixed}};

template <typename Value>
std::optional<Value> lookUp(const Names<Value>& names, const std::string& word) {
    for (const auto& [name, value] : names) {
        if (word == name) return value;
    }
    return std::nullopt;
}

// The pack word must equal one entry of kPackLanguages exactly.
bool knownPack(const std::string& pack) {
    return std::any_of(std::begin(kPackLanguages), std::end(kPackLanguages),
                       [&](const char* language) { return pack == language; });
}

// "100,102" gives {100, 102}. Each item must equal the decimal text of an entry of kPackVersions,
// so "0100" or ",100" fail. A trailing comma adds no item, and repeated versions are kept twice.
std::optional<std::vector<int>> parseVersions(const std::string& word) {
    std::vector<int> versions;
    std::istringstream in(word);
    for (std::string item; std::getline(in, item, ',');) {
        const auto known = std::find_if(std::begin(kPackVersions), std::end(kPackVersions),
                                        [&](int v) { return item == std::to_string(v); });
        if (known == std::end(kPackVersions)) return std::nullopt;
        versions.push_back(*known);
    }
    if (versions.empty()) return std::nullopt;
    return versions;
}

// The help and menu kinds, which are the only kinds that take an icon mode.
bool isWholeTable(TableKind kind) {
    return kind == TableKind::HelpEnglish || kind == TableKind::HelpSecond ||
           kind == TableKind::MenuEnglish || kind == TableKind::MenuSecond;
}

bool isMenuTable(TableKind kind) {
    return kind == TableKind::MenuEnglish || kind == TableKind::MenuSecond;
}

// line is filled word by word, so it is only complete, with where set, when nullopt is returned.
std::optional<Diagnostic> parseLine(const std::vector<std::string>& words,
                                    const SourceLocation& where, ManifestLine& line) {
    if (words.size() != kWordsPerLine) {
        return Diagnostic{where, "expected <pack> <table> <versions> <file> <layout> <icons>"};
    }
    line.pack = words[0];
    if (!knownPack(line.pack)) return Diagnostic{where, "unknown pack '" + words[0] + "'"};
    const auto kind = lookUp(kKindNames, words[1]);
    if (!kind) return Diagnostic{where, "unknown table '" + words[1] + "'"};
    line.kind = *kind;
    const auto versions = parseVersions(words[2]);
    if (!versions) return Diagnostic{where, "versions must be 100, 101 or 102, comma-separated"};
    line.versions = *versions;
    line.file = words[3];
    const auto layout = lookUp(kLayoutNames, words[4]);
    // Having a layout must match being a menu table: menu-en with "-" fails, and help-en with
    // "first" fails too.
    if (!layout || (*layout != Layout::None) != isMenuTable(line.kind)) {
        return Diagnostic{where, "a menu table needs the layout first or second, others '-'"};
    }
    line.layout = *layout;
    const auto icons = lookUp(kIconNames, words[5]);
    // The same pairing for icons: the four help and menu kinds need codes, cells or mixed, and the
    // rest need "-".
    if (!icons || (*icons != IconMode::None) != isWholeTable(line.kind)) {
        return Diagnostic{where,
                          "help and menu tables need the icons codes, cells or mixed, "
                          "others '-'"};
    }
    line.icons = *icons;
    line.where = where;
    return std::nullopt;
}

}  // namespace

bool ManifestLine::serves(int version) const {
    return std::find(versions.begin(), versions.end(), version) != versions.end();
}

std::optional<Diagnostic> parseManifest(const SourceFile& file, std::vector<ManifestLine>& lines) {
    // Clearing first means a failed parse leaves only the lines before the bad one.
    lines.clear();
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (isCommentOrBlank(file.lines[i])) continue;
        ManifestLine line;
        // Locations are 1-based, matching SourceFile::at.
        if (auto problem =
                parseLine(splitWords(file.lines[i]), file.at(static_cast<int>(i) + 1), line)) {
            return problem;
        }
        lines.push_back(std::move(line));
    }
    return std::nullopt;
}

}  // namespace otdr
