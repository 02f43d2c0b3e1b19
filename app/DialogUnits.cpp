#include "DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace otdr {
namespace {

// a * b / c rounded half away from zero, as the platform's MulDiv does.
int mulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogUnits DialogUnits::forFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabetWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average over both cases of the alphabet, rounded to whole pixels.
    return DialogUnits((alphabetWidth / 26 + 1) / 2, metrics.height());
}

int DialogUnits::x(int units) const { return mulDiv(units, baseWidth_, 4); }

int DialogUnits::y(int units) const { return mulDiv(units, baseHeight_, 8); }

QRect DialogUnits::toPixels(const DluRect& rect) const {
    const int left = x(rect.left);
    const int top = y(rect.top);
    return QRect(left, top, x(rect.left + rect.width) - left, y(rect.top + rect.height) - top);
}

QSize DialogUnits::toPixels(const DluSize& size) const {
    return QSize(x(size.width), y(size.height));
}

}  // namespace otdr
