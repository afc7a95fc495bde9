#include "ui/logo.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace {

constexpr int Width = 172;
constexpr int Height = 40;
constexpr int RowBytes = Width * 3;

// The resource holds the rows of pixels alone, so that no image decoder is loaded for it.
QImage ReadLogo() {
    QFile file(QStringLiteral(":/logo.rgb"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray rows = file.readAll();
    if (rows.size() != RowBytes * Height) {
        return {};
    }
    return QImage(reinterpret_cast<const uchar*>(rows.constData()), Width, Height, RowBytes,
                  QImage::Format_RGB888)
        .copy();
}

}  // namespace

const QImage& Logo() {
    static const QImage logo = ReadLogo();
    return logo;
}
