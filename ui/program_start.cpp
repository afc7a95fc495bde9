#include "ui/program_start.h"

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "program_identity.h"
#include "toolkit/boxes/message_boxes.h"
#include "toolkit/core/application_title.h"
#include "toolkit/network/system_sockets.h"
#include "toolkit/widgets/wayland_windows.h"
#include "ui/app_icon.h"

namespace {

// The window system Qt runs on, unless the player has chosen one (QT_QPA_PLATFORM): an X server
// wherever one is at hand, on GNOME and Plasma through Xwayland, since there the windows keep the
// places, fixed sizes and title-bar boxes they ask for; Wayland where there is no X server.
// Each falls back on the other.
char* PlatformChoice() {
    static char xFirst[] = "xcb;wayland";
    static char waylandFirst[] = "wayland;xcb";
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return nullptr;
    }
    return qEnvironmentVariableIsEmpty("DISPLAY") ? waylandFirst : xFirst;
}

}  // namespace

void SetUpApplication() {
    ReportErrorsInBoxes();
    SetApplicationTitle(QString::fromUtf8(ProgramTitle));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
    QCoreApplication::setApplicationName(QStringLiteral("mozhu-gomoku"));
    // Every window takes the application's icon when it is made, and on X11 each of its
    // pictures goes to the window system: the dialogs' window managers show at most 48 pixels.
    // The main window takes the larger ones when it is shown.
    QApplication::setWindowIcon(AppIconUpTo(48));
    // The start-up dialog is closed before the main window is shown: that must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    GuardTitleBarButtons();
}

int RunProgram(int argc, char** argv) {
    // Every connection costs a descriptor; the usual soft limit is far below what is allowed.
    RaiseDescriptorLimit();
    static char platformOption[] = "-platform";
    char* const platform = PlatformChoice();
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, platformOption, platform, nullptr};
    int qtArgc = argc > 0 ? (platform ? 3 : 1) : 0;
    QApplication application(qtArgc, qtArgv);
    SetUpApplication();

    {
        ProgramWindows windows;
        windows.frmLogin.exec();
        if (LoginOk) {
            QObject::connect(&windows.frmMain, &TfrmMain::Closed, &application,
                             &QCoreApplication::quit);
            windows.frmMain.show();
            application.exec();
        }
    }
    if (OnWayland()) {
        // Qt's Wayland platform (6.4) may wait for ever for its event thread as the application
        // object goes. The program's own objects are gone by now: what is left, memory and
        // descriptors, the system takes back.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
