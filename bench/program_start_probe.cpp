// The program's own start, up to the first paint of the start-up dialog: the same application
// set-up and the same three windows in the same order as the program, then the start-up
// dialog shown modally. It prints the moment each step is done, and the first paint's, which
// ends the run.
#include <QApplication>
#include <optional>

#include "first_paint_probe.h"
#include "ui/program_start.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    PrintMoment("application");
    SetUpApplication();
    PrintMoment("set-up");
    ProgramWindows windows;
    PrintMoment("windows");
    FirstPaintProbe probe(windows.frmLogin);
    windows.frmLogin.exec();
    return 0;
}
