#pragma once

#include <QString>

// The program's title: the caption of every notice box and error report.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();
