// Writes the product logo that both dialogs show, which the build compiles into the program:
// its rows of pixels as they lie in a Format_RGB888 image, top row first, with nothing before
// or after them, so that the program reads the picture without an image decoder.
// Usage: logo-generator OUTPUT
// Exits with 0 once the file is written, otherwise with 1 and the reason on standard error.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "artwork/logo_drawing.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "logo-generator: usage: logo-generator OUTPUT\n");
        return 1;
    }
    const QImage logo = DrawLogo();
    if (logo.isNull()) {
        std::fprintf(stderr,
                     "logo-generator: no installed face has every character of the title "
                     "(Debian: fonts-arphic-uming)\n");
        return 1;
    }
    QFile file(arguments[1]);
    QByteArray rows;
    for (int y = 0; y < logo.height(); ++y) {
        rows.append(reinterpret_cast<const char*>(logo.constScanLine(y)), logo.width() * 3);
    }
    if (!file.open(QIODevice::WriteOnly) || file.write(rows) != rows.size()) {
        std::fprintf(stderr, "logo-generator: cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
