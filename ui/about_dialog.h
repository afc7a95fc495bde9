#pragma once

#include "toolkit/forms.h"

class QLabel;
class QShowEvent;
class QToolButton;

// The About dialog: the logo, the version and terms of the program, and a notice line.
// Created once and shown modally any number of times; closing hides it.
class TfrmAbout : public TDialogForm {
    Q_OBJECT

public:
    TfrmAbout();
    ~TfrmAbout() override;

protected:
    // The labels fit themselves to their texts when the dialog is shown: hidden, nobody sees
    // their size, and laying out the text in the window's face is the dearest step of its
    // creation, which the program's start would otherwise wait for.
    void showEvent(QShowEvent* event) override;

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
