#pragma once

// The whole run of the program: creates the three windows, shows the start-up dialog and,
// after OK, the main window with the match until it is closed. Qt is given only argv[0]:
// the program reads no command line. Returns the exit code, 0 either way.
int RunProgram(int argc, char** argv);

// Makes the windows' face "宋体" available: where the system does not know the name, the
// Ming face of the same kind that the program's packages install stands in. RunProgram
// calls it before it creates the windows.
void SubstituteWindowFont();
