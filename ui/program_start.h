#pragma once

#include "ui/about_dialog.h"
#include "ui/login_dialog.h"
#include "ui/main_window.h"

// The program's three windows, created in this order and destroyed in the reverse one, all
// before the application object. The start-up dialog opens the About dialog, which is
// created after it: it only keeps the reference until then.
struct ProgramWindows {
    TfrmMain frmMain;
    TfrmLogin frmLogin{frmMain, frmAbout};
    TfrmAbout frmAbout;
};

// What the application object must hold before the windows are created: the title, version
// and name, the window icon and the quit policy. The application object must exist.
void SetUpApplication();

// The whole run of the program: sets up the application, creates the three windows, shows the
// start-up dialog and, after OK, the main window with the match until it is closed. Qt is given
// only argv[0] and the window system to run on: the program reads no command line. Returns the exit
// code, 0 either way.
int RunProgram(int argc, char** argv);
