#include "ui/window_font.h"

#include <QString>
#include <QStringList>

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(12);
    return font;
}
