#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include "DialogTemplate.h"

namespace otdr {

// Dialog units to pixels as the Windows dialog manager maps them: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its character height. Edges are mapped, not
// widths, so neighbouring controls stay flush after rounding.
class DialogUnits {
  public:
    DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}
    static DialogUnits forFont(const QFont& font);

    int baseWidth() const { return baseWidth_; }
    int baseHeight() const { return baseHeight_; }

    int x(int units) const;
    int y(int units) const;
    QRect toPixels(const DluRect& rect) const;
    QSize toPixels(const DluSize& size) const;

  private:
    int baseWidth_;
    int baseHeight_;
};

}  // namespace otdr
