#pragma once

#include <QDialog>
#include <QString>

class QFont;
class QKeyEvent;
class QShowEvent;
class QToolButton;
class QWidget;

// Moves the window so that its frame is centered on the available area of its screen, and again
// whenever the window system tells it a frame other than the one it was centered for.
void CenterOnScreen(QWidget& window);

// A flat speed button: no border until the mouse is over it. Tab gives it the focus, and Space
// then presses it; a click leaves the focus where it was.
QToolButton* NewSpeedButton(QWidget* parent, const QString& name, const QString& caption, int left,
                            int top, int width, int height);

// A dialog as the program's dialogs behave: centered on the screen each time it is shown,
// hidden (not destroyed) when closed, and with no cancel button, so Esc does nothing.
class TDialogForm : public QDialog {
    Q_OBJECT

public:
    // The font is the dialog's from the start, so that no control made in it lays itself out in
    // another font first.
    TDialogForm(Qt::WindowFlags flags, const QFont& font);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
