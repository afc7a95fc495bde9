// The floor of the start-up benchmark: the least a Qt Widgets program does to show a dialog,
// one small QDialog with one label, shown modally; its first paint is printed and ends the run.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QString>

#include "first_paint_probe.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    QLabel label(QStringLiteral("Minimal dialog"), &dialog);
    dialog.resize(263, 140);
    FirstPaintProbe probe(dialog);
    dialog.exec();
    return 0;
}
