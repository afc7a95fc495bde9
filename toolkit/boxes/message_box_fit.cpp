#include "toolkit/boxes/message_box_fit.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QWindow>
#include <algorithm>

#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/song_font.h"
#include "toolkit/widgets/wayland_windows.h"
#include "toolkit/widgets/window_frame.h"

namespace {

// The width that the caption takes in a title bar: its text in the title font that the window
// system reports, beside the four squares that a title bar holds besides it (the window icon
// and the minimize, maximize and close buttons; a window manager may draw them all), each about
// as wide as the bar is high. On Wayland Qt draws the title bar itself: the caption in the
// application's font at 14 pixels, centered on the whole bar between the icon on one side and
// the three boxes on the other, so the three boxes' room is kept on both sides.
int CaptionWidth(const QMessageBox& box) {
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    int squares = 4;
    if (OnWayland()) {
        titleFont = QGuiApplication::font();
        titleFont.setPixelSize(14);
        squares = 6;
    }
    const QFontMetrics title(titleFont);
    const int bar = std::max(ExpectedFrameMargins(box).top(), title.height());
    return title.horizontalAdvance(box.windowTitle()) + squares * bar;
}

// The program's window the player looks at: its active window, or else one of its visible
// windows; none when no other window is up.
QWidget* ProgramWindow(const QWidget& box) {
    if (QWidget* active = QApplication::activeWindow(); active && active != &box) {
        return active;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &box && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// The screen the player looks at: the one that holds the program's window.
QScreen* ProgramScreen(const QWidget& box) {
    const QWidget* window = ProgramWindow(box);
    return window ? window->screen() : QGuiApplication::primaryScreen();
}

// QMessageBox measures itself for its text when it is shown, after its position was chosen
// from the size it had before: the box is widened before it measures and centered each time its
// size changes while it is shown, which it does before it reaches the screen.
class BoxFit : public QObject {
public:
    explicit BoxFit(QMessageBox& box) : QObject(&box), box_(box) { box.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && (event->type() == QEvent::Show ||
                                 (event->type() == QEvent::Resize && box_.isVisible()))) {
            Guard([&] {
                if (event->type() == QEvent::Show) {
                    WidenForCaption();
                }
                CenterFrameOn(box_, ProgramScreen(box_)->availableGeometry());
            });
        }
        return false;
    }

private:
    // A row of no height across the box's layout, as wide as the caption needs.
    void WidenForCaption() {
        auto* grid = qobject_cast<QGridLayout*>(box_.layout());
        if (!grid || widened_) {
            return;
        }
        widened_ = true;
        const QMargins margins = grid->contentsMargins();
        const int width = CaptionWidth(box_) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0, 1,
                      grid->columnCount());
    }

    QMessageBox& box_;
    bool widened_ = false;
};

}  // namespace

void FitMessageBox(QMessageBox& box) {
    // The system's message font of the platform the windows were made for.
    box.setFont(SongFont(12));
    new BoxFit(box);
    KeepCenteredAsFramed(box);
    // A Wayland compositor places the windows itself: told whose notice the box is, one that
    // places dialogs over their windows shows it over the window that asked for it.
    if (OnWayland()) {
        if (QWidget* window = ProgramWindow(box); window && window->windowHandle()) {
            box.winId();
            box.windowHandle()->setTransientParent(window->windowHandle());
        }
    }
}
