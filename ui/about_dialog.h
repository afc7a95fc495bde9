#pragma once

#include "toolkit/widgets/forms.h"

class QLabel;
class QToolButton;

// The About dialog: the logo, the version and terms of the program, and a notice line.
// Created once and shown modally any number of times; closing hides it.
class TfrmAbout : public TDialogForm {
    Q_OBJECT

public:
    TfrmAbout();
    ~TfrmAbout() override;

private:
    // Fills in the information text; runs once, from the constructor.
    void FormCreate();
    void SpeedButton1Click();

    // Children of the dialog, which deletes them.
    QToolButton* SpeedButton1;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* lblInfo;
};
