#include "DialogFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace otdr {

QFont fontFor(const DialogFont& font) {
    if (font.face == DialogFace::System) {
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPointSize(font.points);
        return system;
    }
    QFont song;
    // Debian's fonts-wqy-zenhei first; the others only if it is missing.
    song.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("AR PL UMing CN")});
    song.setPointSize(font.points);
    return song;
}

}  // namespace otdr
