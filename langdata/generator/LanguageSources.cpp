#include "LanguageSources.h"

#include <algorithm>

#include "UnifontSubset.h"

namespace otdr {
namespace {

// Only regular files directly inside folder whose extension equals the given one, including its
// dot, are listed. They are sorted by path so files load in the same order on every run.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder,
                                           const std::string& extension) {
    std::vector<std::filesystem::path> files;
    // With the error_code overload a missing or unreadable folder yields an end iterator instead
    // of throwing, so the result is an empty list; loadDrawings reports that as "no drawing
    // files".
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<Diagnostic> loadDrawings(const std::filesystem::path& folder, Drawings& drawings) {
    const auto files = filesIn(folder, ".txt");
    if (files.empty()) return fileProblem(folder.string(), "no drawing files");
    // All files are parsed into the one Drawings object, one after another in sorted order.
    for (const auto& path : files) {
        SourceFile file;
        if (auto problem = readSourceFile(path.string(), file)) return problem;
        if (auto problem = parseDrawings(file, drawings)) return problem;
    }
    return std::nullopt;
}

// Each subfolder of texts is a language named by its folder name, and its usage goes into
// usage[language], which creates the entry. Plain files are skipped. A missing texts folder gives
// no entries and no error, because the error_code overload yields an empty iteration.
std::optional<Diagnostic> loadUsage(const std::filesystem::path& texts, UsageByLanguage& usage) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(texts, error)) {
        if (!entry.is_directory()) continue;
        const auto language = entry.path().filename().string();
        if (auto problem = scanTextUsage(texts, language, usage[language])) return problem;
    }
    return std::nullopt;
}

std::optional<Diagnostic> loadSubset(const std::filesystem::path& path,
                                     std::vector<SubsetGlyph>& glyphs) {
    SourceFile file;
    if (auto problem = readSourceFile(path.string(), file)) return problem;
    return parseUnifontSubset(file, glyphs);
}

std::optional<Diagnostic> planGlyphSets(const SourcePaths& paths, LanguageSources& sources) {
    std::vector<SubsetGlyph> chinese;
    std::vector<SubsetGlyph> korean;
    // Both unifont subsets are read before any planning, so a bad korean.hex fails before the
    // Chinese plan is made.
    if (auto problem = loadSubset(paths.sources / "unifont" / "chinese.hex", chinese)) {
        return problem;
    }
    if (auto problem = loadSubset(paths.sources / "unifont" / "korean.hex", korean)) {
        return problem;
    }
    const auto& icons = sources.drawings.icons;
    // usage["zh"] inserts an empty entry when no zh text folder was found, so planning then runs
    // on empty usage instead of failing.
    if (auto problem = planChineseGlyphs({icons, chinese, sources.usage["zh"]}, sources.chinese)) {
        return problem;
    }
    SourceFile codeList;
    if (auto problem =
            readSourceFile((paths.sources / "unifont" / "korean-codes.txt").string(), codeList)) {
        return problem;
    }
    // Korean, unlike Chinese, also takes the syllables pinned to fixed codes from
    // korean-codes.txt.
    std::vector<FixedKoreanCode> fixedCodes;
    if (auto problem = parseKoreanCodes(codeList, fixedCodes)) return problem;
    return planKoreanGlyphs({icons, korean, sources.usage["ko"]}, fixedCodes, sources.korean);
}

}  // namespace

// A linear search where the first plan with the given name wins; the pointer is valid only while
// fonts is not resized. Unknown names give nullptr.
const CellFontPlan* LanguageSources::font(std::string_view name) const {
    for (const auto& plan : fonts) {
        if (plan.name == name) return &plan;
    }
    return nullptr;
}

// Same linear, first-match lookup over the drawn icons, returning nullptr for an unknown name.
const DrawnIcon* LanguageSources::icon(std::string_view name) const {
    for (const auto& drawn : drawings.icons) {
        if (drawn.name == name) return &drawn;
    }
    return nullptr;
}

std::optional<Diagnostic> loadLanguageSources(const SourcePaths& paths, LanguageSources& sources) {
    if (auto problem = loadDrawings(paths.sources / "glyphs", sources.drawings)) return problem;
    SourceFile compose;
    if (auto problem = readSourceFile((paths.sources / "compose.txt").string(), compose)) {
        return problem;
    }
    if (auto problem = composeLetters(compose, sources.drawings, sources.letters)) return problem;
    if (auto problem = loadUsage(paths.texts, sources.usage)) return problem;
    SourceFile fontList;
    if (auto problem = readSourceFile((paths.sources / "fonts.txt").string(), fontList)) {
        return problem;
    }
    const CellFontInputs inputs{sources.letters, sources.drawings.icons, sources.usage};
    if (auto problem = planCellFonts(fontList, inputs, sources.fonts)) return problem;
    // Glyph sets come last because they read drawings.icons and the usage filled above.
    return planGlyphSets(paths, sources);
}

}  // namespace otdr
