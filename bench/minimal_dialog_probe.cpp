// The floors of the start-up benchmark: the least a Qt Widgets program does to show a dialog,
// one small QDialog with one label, shown modally. It prints the moment the application object is
// made, and its first paint's, which ends the run.
//   minimal_dialog_probe           the label in Qt's default font, Latin text only
//   minimal_dialog_probe chinese   the label in Chinese, in the font the program's windows use,
//                                  so the cost of the CJK font alone is seen
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QString>
#include <cstdio>
#include <string>

#include "first_paint_probe.h"

int main(int argc, char** argv) {
    const bool chinese = argc == 2 && std::string(argv[1]) == "chinese";
    if (argc > 2 || (argc == 2 && !chinese)) {
        std::fprintf(stderr, "usage: %s [chinese]\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    PrintMoment("application");
    QDialog dialog;
    QLabel label(chinese ? QStringLiteral("墨竹网络五子棋") : QStringLiteral("Minimal dialog"),
                 &dialog);
    if (chinese) {
        QFont font;
        font.setFamilies({QStringLiteral("AR PL UMing CN")});
        font.setPixelSize(12);
        // Solid, as the windows draw it.
        font.setStyleStrategy(QFont::NoAntialias);
        label.setFont(font);
    }
    dialog.resize(263, 140);
    FirstPaintProbe probe(dialog);
    dialog.exec();
    return 0;
}
