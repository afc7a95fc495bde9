#include "toolkit/widgets/forms.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/wayland_windows.h"
#include "toolkit/widgets/window_frame.h"

void CenterOnScreen(QWidget& window) {
    CenterFrameOn(window, window.screen()->availableGeometry());
    KeepCenteredAsFramed(window);
}

QToolButton* NewSpeedButton(QWidget* parent, const QString& name, const QString& caption, int left,
                            int top, int width, int height) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(left, top, width, height);
    return button;
}

TDialogForm::TDialogForm(Qt::WindowFlags flags, const QFont& font)
    : QDialog(nullptr, WithOwnTitleBarButtons(flags)) {
    setFont(font);
}

void TDialogForm::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDialogForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guard([this] { CenterOnScreen(*this); });
}
