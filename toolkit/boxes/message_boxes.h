#pragma once

#include <QString>

// The plain notice: a modal box captioned with the application title, no icon, the text and
// one "OK" button that is both the default and the cancel button (Enter, Esc and the close
// box dismiss it). Returns at once: the event loop goes on while the box is up, and the
// program's other windows take no input until it has been dismissed (BlockWindowsBeneath).
// Boxes come one at a time (ShowInTurn): while another is up this one waits its turn.
void ShowNotice(const QString& text);

// The default error report: the same box with the stop icon, showing ErrorReportText(message),
// in turn like the notice.
void ShowErrorReport(const QString& message);

// From now on an exception that leaves an event handler is shown in the error report.
void ReportErrorsInBoxes();

// The message as the error report shows it: with "." added when its last character sorts
// after ".".
QString ErrorReportText(const QString& message);
