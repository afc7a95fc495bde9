// Writes the files of the application icon:
//   OUTPUT/hicolor/SIZExSIZE/apps/NAME.png for each SIZE given, for the desktop's icon theme;
//   OUTPUT/rows/SIZE.rgba for each SIZE given, the same picture's rows of pixels as they lie in a
//     Format_RGBA8888 image, top row first, with nothing before or after them, which the program
//     carries as its windows' icon, so that it reads them without an image decoder;
//   OUTPUT/NAME.ico with the sizes that Windows shows, for the Windows program file.
// Usage: app-icon-generator OUTPUT NAME SIZE...
// Exits with 0 once every file is written, otherwise with 1 and the reason on standard error.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "artwork/app_icon_drawing.h"
#include "artwork/ico_file.h"

namespace {

constexpr int WindowsSizes[] = {16, 24, 32, 48, 256};

bool Fail(const QString& reason) {
    std::fprintf(stderr, "app-icon-generator: %s\n", qPrintable(reason));
    return false;
}

bool WriteThemePng(const QImage& icon, const QString& output, const QString& name) {
    const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(output).arg(icon.width());
    if (!QDir().mkpath(folder)) {
        return Fail(QStringLiteral("cannot make %1").arg(folder));
    }
    const QString path = QStringLiteral("%1/%2.png").arg(folder, name);
    return icon.save(path, "PNG") || Fail(QStringLiteral("cannot write %1").arg(path));
}

bool WriteRows(const QImage& icon, const QString& output) {
    const QString folder = output + QStringLiteral("/rows");
    if (!QDir().mkpath(folder)) {
        return Fail(QStringLiteral("cannot make %1").arg(folder));
    }
    const QImage rgba = icon.convertToFormat(QImage::Format_RGBA8888);
    QByteArray rows;
    for (int y = 0; y < rgba.height(); ++y) {
        rows.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    }
    const QString path = QStringLiteral("%1/%2.rgba").arg(folder).arg(icon.width());
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(rows) == rows.size();
    return written || Fail(QStringLiteral("cannot write %1").arg(path));
}

bool WriteIco(const QString& output, const QString& name) {
    QList<QImage> images;
    for (const int size : WindowsSizes) {
        images.append(DrawAppIcon(size));
    }
    const QString path = QStringLiteral("%1/%2.ico").arg(output, name);
    QFile file(path);
    const QByteArray contents = EncodeIcoFile(images);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    return written || Fail(QStringLiteral("cannot write %1").arg(path));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 4) {
        Fail(QStringLiteral("usage: app-icon-generator OUTPUT NAME SIZE..."));
        return 1;
    }
    const QString& output = arguments[1];
    const QString& name = arguments[2];
    for (const QString& argument : arguments.mid(3)) {
        bool isNumber = false;
        const int size = argument.toInt(&isNumber);
        if (!isNumber || size < 16 || size > 1024) {
            Fail(QStringLiteral("not an icon size: %1").arg(argument));
            return 1;
        }
        const QImage icon = DrawAppIcon(size);
        if (!WriteThemePng(icon, output, name) || !WriteRows(icon, output)) {
            return 1;
        }
    }
    return WriteIco(output, name) ? 0 : 1;
}
