/*
 * Checks how dialog units become pixels: each edge of a rectangle is scaled by the base units and
 * rounded on its own, and the base units measured from a font grow with its pixel size.
 */
#include <gtest/gtest.h>

#include "DialogUnits.h"

namespace {

using otdr::DialogUnits;
using otdr::DluRect;

struct MappingCase {
    const char* what;
    int baseWidth;
    int baseHeight;
    DluRect units;
    QRect pixels;
};

// Base units (6, 13) are those of the classic 8-point dialog font, where a
// 50 x 14 button is the familiar 75 x 23 pixels.
const MappingCase kMappingCases[] = {
    {"classic button", 6, 13, {0, 0, 50, 14}, QRect(0, 0, 75, 23)},
    {"halves round up", 6, 12, {298, 95, 61, 14}, QRect(447, 143, 92, 21)},
    {"edges are mapped, not widths", 6, 12, {1, 1, 1, 1}, QRect(2, 2, 1, 1)},
    {"wide font", 9, 20, {7, 7, 274, 60}, QRect(16, 18, 616, 150)},
};

// Horizontal units scale by baseWidth/4 and vertical ones by baseHeight/8; with base (6, 12) the
// box {298, 95, 61, 14} gets top 142.5 → 143 and right edge 359 × 1.5 = 538.5 → 539, so width 539
// − 447 = 92.
TEST(DialogUnits, MapsEdgesWithRounding) {
    for (const MappingCase& c : kMappingCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DialogUnits(c.baseWidth, c.baseHeight).toPixels(c.units), c.pixels);
    }
}

TEST(DialogUnits, BaseUnitsFollowTheFont) {
    QFont small;
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(30);
    const DialogUnits smallUnits = DialogUnits::forFont(small);
    const DialogUnits largeUnits = DialogUnits::forFont(large);
    EXPECT_GT(smallUnits.baseWidth(), 0);
    EXPECT_GT(largeUnits.baseWidth(), 2 * smallUnits.baseWidth());
    EXPECT_GT(largeUnits.baseHeight(), 2 * smallUnits.baseHeight());
}

}  // namespace
