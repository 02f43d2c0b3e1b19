/*
 * Installs the platform's Windows style as the application style, wrapped in a proxy that draws
 * each progress-bar chunk narrower than its slot so the gaps between blocks show; everything else
 * is drawn by the wrapped style.
 */
#include "ClassicLook.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace otdr {
namespace {

constexpr int kBlockGapPixels = 2;

class ClassicStyle final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Qt's own Windows style fills the chunks without gaps.
        if (element == PE_IndicatorProgressChunk && option->rect.width() > kBlockGapPixels) {
            // Trims two pixels off the right edge; chunks no wider than that are left to the base
            // style.
            painter->fillRect(option->rect.adjusted(0, 0, -kBlockGapPixels, 0),
                              option->palette.brush(QPalette::Highlight));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

void applyClassicLook() {
    QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"));
    // Without that style the current one stays in place.
    if (!windows) return;
    QApplication::setStyle(new ClassicStyle(windows));
}

}  // namespace otdr
