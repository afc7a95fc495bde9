#include "ui/program_start.h"

#include <QApplication>
#include <QCoreApplication>
#include <QString>

#include "program_identity.h"
#include "toolkit/boxes/message_boxes.h"
#include "toolkit/core/application_title.h"
#include "toolkit/network/system_sockets.h"
#include "ui/app_icon.h"

void SetUpApplication() {
    ReportErrorsInBoxes();
    SetApplicationTitle(QString::fromUtf8(ProgramTitle));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
    QCoreApplication::setApplicationName(QStringLiteral("mozhu-gomoku"));
    QApplication::setWindowIcon(AppIcon());
    // The start-up dialog is closed before the main window is shown: that must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
}

int RunProgram(int argc, char** argv) {
    // Every connection costs a descriptor; the usual soft limit is far below what is allowed.
    RaiseDescriptorLimit();
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(qtArgc, qtArgv);
    SetUpApplication();

    ProgramWindows windows;
    windows.frmLogin.exec();
    if (LoginOk) {
        QObject::connect(&windows.frmMain, &TfrmMain::Closed, &application,
                         &QCoreApplication::quit);
        windows.frmMain.show();
        application.exec();
    }
    return 0;
}
