#include "ui/logo.h"

#include <QString>

const QImage& Logo() {
    static const QImage logo =
        QImage(QStringLiteral(":/logo.png")).convertToFormat(QImage::Format_RGB888);
    return logo;
}
