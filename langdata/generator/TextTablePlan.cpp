/*
 * Builds every help and menu table named by packs.txt as encoded bytes, one TextTable per pack,
 * side and version. TablePlanner walks the manifest in order. A help line is encoded once and
 * copied for each of its versions. A menu line is copied per version, patched by the pack's
 * rows-en and old-* override lines, cut down by rowsOfVersion and then encoded. State shared
 * across the walk: the RowFiles cache, the set of tables already given, and the version-102
 * language rows, which are cross-checked between the English and second sides after the walk ends.
 */
#include "TextTablePlan.h"

#include <map>
#include <set>
#include <tuple>

#include "MenuRows.h"
#include "PackManifest.h"
#include "TextEncoder.h"
#include "TextLimits.h"

namespace otdr {
namespace {

// Only this version's menu rows are kept for the language-entry check.
constexpr int kNewestVersion = 102;

// Parses each text file once, however many packs use it.
class RowFiles {
  public:
    explicit RowFiles(std::filesystem::path texts) : texts_(std::move(texts)) {}

    // The cache is keyed by file name, so several manifest lines naming one file share one parse.
    // A file that fails to read or parse is not cached.
    std::optional<Diagnostic> rows(const ManifestLine& line, const std::vector<TextRow>*& rows) {
        auto found = files_.find(line.file);
        if (found == files_.end()) {
            Parsed parsed;
            const auto path = (texts_ / line.file).string();
            if (readSourceFile(path, parsed.file)) {
                return Diagnostic{line.where, "cannot read " + path};
            }
            if (auto problem = parseTextRows(parsed.file, parsed.rows)) return problem;
            found = files_.emplace(line.file, std::move(parsed)).first;
        }
        rows = &found->second.rows;
        return std::nullopt;
    }

    // Call this only after rows() has succeeded for the same line; otherwise at() throws.
    const SourceFile& file(const ManifestLine& line) const { return files_.at(line.file).file; }

  private:
    struct Parsed {
        SourceFile file;
        std::vector<TextRow> rows;
    };
    std::filesystem::path texts_;
    std::map<std::string, Parsed> files_;
};

bool isHelp(TableKind kind) {
    return kind == TableKind::HelpEnglish || kind == TableKind::HelpSecond;
}

bool isMenu(TableKind kind) {
    return kind == TableKind::MenuEnglish || kind == TableKind::MenuSecond;
}

bool isEnglish(TableKind kind) {
    return kind == TableKind::HelpEnglish || kind == TableKind::MenuEnglish;
}

// Picks the old-* override kind that matches the menu side.
TableKind oldRowsKind(TableKind menu) {
    return menu == TableKind::MenuEnglish ? TableKind::OldEnglish : TableKind::OldSecond;
}

class TablePlanner {
  public:
    TablePlanner(const LanguageSources& sources, const std::filesystem::path& texts,
                 std::vector<ManifestLine> manifest)
        : sources_(sources), files_(texts), manifest_(std::move(manifest)) {}

    // Override kinds fall through both branches and are only used through applyLines. The build
    // stops at the first fault.
    std::optional<Diagnostic> build(std::vector<TextTable>& tables) {
        for (const auto& line : manifest_) {
            if (auto problem = checkNotTwice(line)) return problem;
            if (isHelp(line.kind)) {
                if (auto problem = buildHelp(line, tables)) return problem;
            } else if (isMenu(line.kind)) {
                if (auto problem = buildMenus(line, tables)) return problem;
            }
        }
        // This runs after the walk, so both sides of every pack have had their chance to record a
        // language row.
        return checkLanguageEntries();
    }

  private:
    std::optional<Diagnostic> checkNotTwice(const ManifestLine& line) {
        // Override kinds are not checked, so several of them may serve the same pack and version;
        // all of them are applied in manifest order.
        if (!isHelp(line.kind) && !isMenu(line.kind)) return std::nullopt;
        for (const int version : line.versions) {
            if (!seen_.emplace(line.pack, line.kind, version).second) {
                return Diagnostic{line.where, "this table of version " + std::to_string(version) +
                                                  " is already given"};
            }
        }
        return std::nullopt;
    }

    std::optional<Diagnostic> completeRows(const ManifestLine& line, int count,
                                           const std::vector<TextRow>*& rows) {
        if (auto problem = files_.rows(line, rows)) return problem;
        return checkCompleteRows(files_.file(line), *rows, count);
    }

    std::optional<Diagnostic> buildHelp(const ManifestLine& line, std::vector<TextTable>& tables) {
        const std::vector<TextRow>* rows = nullptr;
        if (auto problem = completeRows(line, kHelpLines, rows)) return problem;
        std::optional<TextEncoder> encoder;
        if (auto problem = TextEncoder::forPack(sources_, line, encoder)) return problem;
        std::vector<std::uint8_t> bytes;
        // The help text does not vary by version, so one encoding serves every version of the
        // line.
        if (auto problem = encodeRows(*encoder, *rows, TextUse::HelpLine, bytes)) return problem;
        for (const int version : line.versions) {
            tables.push_back({line.pack, isEnglish(line.kind), true, version, bytes});
        }
        return std::nullopt;
    }

    std::optional<Diagnostic> buildMenus(const ManifestLine& line, std::vector<TextTable>& tables) {
        const std::vector<TextRow>* rows = nullptr;
        if (auto problem = completeRows(line, kMenuRows102, rows)) return problem;
        if (auto problem = checkLayout(*rows, line.layout)) return problem;
        std::optional<TextEncoder> encoder;
        if (auto problem = TextEncoder::forPack(sources_, line, encoder)) return problem;
        for (const int version : line.versions) {
            // Each version starts from a fresh copy, so one version's overrides never reach
            // another version or the cached rows.
            MenuRows menu = *rows;
            if (auto problem = applyPackRows(line, version, menu)) return problem;
            // The language row is taken after the overrides are applied, so the cross-check sees
            // the final version-102 text.
            if (version == kNewestVersion)
                languageRows_[{line.pack, isEnglish(line.kind)}] = menu[kLanguageRow];
            std::vector<std::uint8_t> bytes;
            // rowsOfVersion gives the row set of the older version, and the record count follows
            // from it.
            if (auto problem =
                    encodeRows(*encoder, rowsOfVersion(menu, version), TextUse::MenuRow, bytes)) {
                return problem;
            }
            tables.push_back({line.pack, isEnglish(line.kind), false, version, std::move(bytes)});
        }
        return std::nullopt;
    }

    // rows-en (English tables), then the old-* rows of the version, then the
    // wavelength row of packs without glyph codes.
    std::optional<Diagnostic> applyPackRows(const ManifestLine& table, int version,
                                            MenuRows& menu) {
        if (table.kind == TableKind::MenuEnglish) {
            if (auto problem = applyLines(table.pack, TableKind::RowsEnglish, version, menu)) {
                return problem;
            }
        }
        if (auto problem = applyLines(table.pack, oldRowsKind(table.kind), version, menu)) {
            return problem;
        }
        // The wavelength-row steps run only for packs whose icons are not glyph codes. English
        // menus get useLambdaRow, and both sides get checkLambdaRow.
        if (table.icons == IconMode::Codes) return std::nullopt;
        if (table.kind == TableKind::MenuEnglish) useLambdaRow(menu);
        return checkLambdaRow(menu);
    }

    std::optional<Diagnostic> applyLines(const std::string& pack, TableKind kind, int version,
                                         MenuRows& menu) {
        for (const auto& line : manifest_) {
            // The manifest is scanned for override lines of this pack and kind that serve the
            // version, and every match is applied in turn.
            if (line.pack != pack || line.kind != kind || !line.serves(version)) continue;
            const std::vector<TextRow>* overrides = nullptr;
            if (auto problem = files_.rows(line, overrides)) return problem;
            if (auto problem = applyOverrides(*overrides, menu)) return problem;
        }
        return std::nullopt;
    }

    static std::optional<Diagnostic> encodeRows(const TextEncoder& encoder,
                                                const std::vector<TextRow>& rows, TextUse use,
                                                std::vector<std::uint8_t>& bytes) {
        const auto recordBytes =
            static_cast<std::size_t>(use == TextUse::HelpLine ? kHelpLineBytes : kMenuRowBytes);
        // Zero-filled fixed records. Row i starts at i times the record size, so menu row 3 starts
        // at byte 72, and any bytes a text leaves unused stay zero.
        bytes.assign(rows.size() * recordBytes, 0);
        // This buffer is reused for every row and overwritten by each encode call.
        std::vector<std::uint8_t> text;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (auto problem = encoder.encode(rows[i], use, text)) return problem;
            std::copy(text.begin(), text.end(), bytes.begin() + static_cast<long>(i * recordBytes));
        }
        return std::nullopt;
    }

    std::optional<Diagnostic> checkLanguageEntries() const {
        for (const auto& [key, row] : languageRows_) {
            const auto& [pack, english] = key;
            // Each English entry looks up its pack's second side. A pack that has only one side is
            // skipped.
            if (!english) continue;
            const auto second = languageRows_.find({pack, false});
            if (second == languageRows_.end()) continue;
            if (auto problem = checkLanguageRows(row, second->second)) return problem;
        }
        return std::nullopt;
    }

    const LanguageSources& sources_;
    RowFiles files_;
    std::vector<ManifestLine> manifest_;
    // Keys are pack, kind and version, so the same table given twice for one version is rejected.
    std::set<std::tuple<std::string, TableKind, int>> seen_;
    // Keyed by pack and English flag. The map's order makes the checks run in pack-name order.
    std::map<std::pair<std::string, bool>, TextRow> languageRows_;
};

}  // namespace

std::optional<Diagnostic> buildTextTables(const LanguageSources& sources,
                                          const std::filesystem::path& texts,
                                          std::vector<TextTable>& tables) {
    SourceFile manifestFile;
    if (auto problem = readSourceFile((texts / "packs.txt").string(), manifestFile)) {
        return problem;
    }
    std::vector<ManifestLine> manifest;
    if (auto problem = parseManifest(manifestFile, manifest)) return problem;
    // Tables are cleared only after the manifest has parsed, so a bad manifest leaves the caller's
    // vector as it was.
    tables.clear();
    return TablePlanner(sources, texts, std::move(manifest)).build(tables);
}

}  // namespace otdr
