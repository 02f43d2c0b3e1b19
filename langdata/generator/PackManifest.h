#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SourceFile.h"

namespace otdr {

// The second languages of the packs, in the order of otdr::TextPack.
inline constexpr const char* kPackLanguages[] = {"zh", "es", "pt", "ru", "de",
                                                 "it", "ko", "fr", "vi"};

enum class TableKind {
    HelpEnglish,
    HelpSecond,
    MenuEnglish,
    MenuSecond,
    RowsEnglish,
    OldEnglish,
    OldSecond
};
enum class Layout { None, First, Second };
enum class IconMode { None, Codes, Cells, Mixed };

// One line of packs.txt: a file that makes (part of) a table of a pack.
struct ManifestLine {
    std::string pack;  // second language, e.g. "de"
    TableKind kind = TableKind::HelpEnglish;
    std::vector<int> versions;
    std::string file;  // relative to the texts folder
    Layout layout = Layout::None;
    IconMode icons = IconMode::None;
    SourceLocation where;

    bool serves(int version) const;
};

// "<pack> <table> <versions> <file> <layout> <icons>" per line; see packs.txt.
std::optional<Diagnostic> parseManifest(const SourceFile& file, std::vector<ManifestLine>& lines);

}  // namespace otdr
