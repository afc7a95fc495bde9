// Writes the product logo that both dialogs show into a PNG file, which the build compiles
// into the program.
// Usage: logo-generator OUTPUT.png
// Exits with 0 once the file is written, otherwise with 1 and the reason on standard error.
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "ui/logo_drawing.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "logo-generator: usage: logo-generator OUTPUT.png\n");
        return 1;
    }
    const QImage logo = DrawLogo();
    if (logo.isNull()) {
        std::fprintf(stderr,
                     "logo-generator: no installed face has every character of the title "
                     "(Debian: fonts-arphic-uming)\n");
        return 1;
    }
    if (!logo.save(arguments[1], "PNG")) {
        std::fprintf(stderr, "logo-generator: cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
