#include "toolkit/widgets/song_font.h"

#include <QFontDatabase>
#include <QString>

QFont SongFont(int pixelSize) {
    // A font family the system does not know sends every text through fontconfig's fallback search,
    // so the stand-in is asked for by its own name where "宋体" is missing.
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("宋体"))
                                      ? QStringLiteral("宋体")
                                      : QStringLiteral("AR PL UMing CN");
    QFont font(family);
    font.setPixelSize(pixelSize);
    // Grayscale antialiasing leaves a 12-pixel Ming stroke faint gray; the embedded bitmaps are
    // solid.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
