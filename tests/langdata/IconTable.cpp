/*
 * Gives each icon and line symbol its left cell and glyph-set code; the tests read that cell and
 * the next one as the icon's two halves, and they skip the two entries whose code is 0.
 */
#include "IconTable.h"

namespace otdr::test {

const std::array<IconContract, 22> kIconContracts = {{
    {"IconSetup", 0x96, 0xB9A8},      {"IconSave", 0x98, 0xB4E5},
    {"IconOpen", 0x9A, 0xBFAB},       {"IconDocument", 0x9C, 0},
    {"IconZoomHIn", 0x9E, 0xBAE2},    {"IconZoomHOut", 0xA0, 0xBADF},
    {"IconZoomVIn", 0xA2, 0xD6D7},    {"IconZoomVOut", 0xA4, 0xD6D1},
    {"IconEventUp", 0xA6, 0xC9D0},    {"IconEventDown", 0xA8, 0xCFC5},
    {"IconMarkerAB", 0xAA, 0xE0C4},   {"IconUp", 0xAC, 0xC9CC},
    {"IconDown", 0xAE, 0xCFC4},       {"IconLeft", 0xB0, 0xE0DC},
    {"IconRight", 0xB2, 0xD3C8},      {"IconBack", 0xB4, 0xBBDF},
    {"IconLambda", 0xB6, 0},          {"SymbolLeftBar", 0xD2, 0xC6E7},
    {"SymbolRightBar", 0xD4, 0xBDDF}, {"SymbolPeak", 0xD6, 0xB7B0},
    {"SymbolStepDown", 0xD8, 0xF3B0}, {"SymbolStepUp", 0xDA, 0xD4F7},
}};

}  // namespace otdr::test
