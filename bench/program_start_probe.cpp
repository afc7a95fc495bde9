// The program's own start, up to the first paint of the start-up dialog: the same application
// set-up and the same three windows in the same order as the program, then the start-up
// dialog shown modally; its first paint is printed and ends the run.
#include <QApplication>

#include "first_paint_probe.h"
#include "ui/program_start.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    SetUpApplication();
    ProgramWindows windows;
    FirstPaintProbe probe(windows.frmLogin);
    windows.frmLogin.exec();
    return 0;
}
