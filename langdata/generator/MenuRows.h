#pragma once

#include <optional>
#include <vector>

#include "PackManifest.h"
#include "TextRows.h"

namespace otdr {

// The rows of a version-102 menu table, row n at index n, before encoding.
using MenuRows = std::vector<TextRow>;

// Rows of a rows-en or old-* file replace the rows of the same number.
std::optional<Diagnostic> applyOverrides(const std::vector<TextRow>& overrides, MenuRows& rows);

// The first layout of rows 190-230 starts with "{IconLeft} @ {IconRight}";
// the second starts with "Mod" and leaves row 230 empty.
std::optional<Diagnostic> checkLayout(const MenuRows& rows, Layout layout);

// Without glyph codes the wavelength row shows a lambda icon.
inline constexpr const char* kLambdaRowText = "   {IconLambda}";
void useLambdaRow(MenuRows& rows);
std::optional<Diagnostic> checkLambdaRow(const MenuRows& rows);

// The English language entry is "Lang./" or "Lang/" and the pack's word, the
// second-language entry that word, "/" and "Lang.".
std::optional<Diagnostic> checkLanguageRows(const TextRow& english, const TextRow& second);

// Version 101 lacks the "Quick" row and rows 161-230; version 100 also lacks
// "Length Units" and the unit rows 156-160. The others move up.
std::vector<TextRow> rowsOfVersion(const MenuRows& rows, int version);

}  // namespace otdr
