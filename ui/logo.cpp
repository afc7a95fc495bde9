#include "ui/logo.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace {

constexpr int kWidth = 172;
constexpr int kHeight = 40;
constexpr int kRowBytes = kWidth * 3;

// The resource holds the rows of pixels alone, so that no image decoder is loaded for it.
QImage ReadLogo() {
    QFile file(QStringLiteral(":/logo.rgb"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray rows = file.readAll();
    if (rows.size() != kRowBytes * kHeight) {
        return {};
    }
    return QImage(reinterpret_cast<const uchar*>(rows.constData()), kWidth, kHeight, kRowBytes,
                  QImage::Format_RGB888)
        .copy();
}

}  // namespace

const QImage& Logo() {
    static const QImage logo = ReadLogo();
    return logo;
}
