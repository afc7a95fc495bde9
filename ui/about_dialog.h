#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QShowEvent;
class QToolButton;

// The About dialog: the logo, the version and terms of the program, and a notice line.
// Created once and shown modally any number of times; closing hides it.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

protected:
    // Esc closes nothing: the dialog has no cancel button.
    void keyPressEvent(QKeyEvent* event) override;
    // Every showing is centred on the screen.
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
