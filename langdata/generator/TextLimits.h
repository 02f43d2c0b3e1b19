#pragma once

namespace otdr {

// What the instrument takes from the help pages and menu string tables.
inline constexpr int kHelpLines = 39;
inline constexpr int kHelpLineBytes = 48;
inline constexpr int kHelpTextMaxBytes = 40;
inline constexpr int kMenuRows102 = 231;
inline constexpr int kMenuRowBytes = 24;
inline constexpr int kMenuTextMaxBytes = 23;

// Rows of the version-102 menu table that the older versions lack or treat
// specially, by their version-102 number.
inline constexpr int kLengthUnitsRow = 6;   // missing in version 100
inline constexpr int kLanguageRow = 15;     // the language entry, in both languages
inline constexpr int kQuickRow = 43;        // missing in versions 100 and 101
inline constexpr int kWavelengthRow = 155;  // a lambda icon where there are no glyph codes
inline constexpr int kFirstUnitRow = 156;   // 156-160 missing in version 100
inline constexpr int kLastUnitRow = 160;
inline constexpr int kFirstNewRow102 = 161;  // 161-230 missing in versions 100 and 101
inline constexpr int kLayoutFirstRow = 190;  // where the two layouts of rows 190-230 start

inline constexpr int kPackVersions[] = {100, 101, 102};

}  // namespace otdr
