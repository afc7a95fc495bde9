#include "toolkit/boxes/message_box_fit.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/song_face.h"
#include "toolkit/widgets/window_frame.h"

namespace {

// The width that the caption takes in a title bar: its text in the title font that the window
// system reports, beside the four squares that a title bar holds besides it (the window icon
// and the minimise, maximise and close boxes; a window manager may draw them all), each about
// as wide as the bar is high.
int CaptionWidth(const QMessageBox& box) {
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const int bar = std::max(ExpectedFrameMargins(box).top(), title.height());
    return title.horizontalAdvance(box.windowTitle()) + 4 * bar;
}

// The screen the player looks at: the one that holds the program's active window, or else one
// of its visible windows.
QScreen* ProgramScreen(const QWidget& box) {
    if (const QWidget* active = QApplication::activeWindow(); active && active != &box) {
        return active->screen();
    }
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &box && window->isVisible()) {
            return window->screen();
        }
    }
    return QGuiApplication::primaryScreen();
}

// QMessageBox measures itself for its text when it is shown, after its position was chosen
// from the size it had before: the box is widened before it measures and centred each time its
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
                CentreFrameOn(box_, ProgramScreen(box_)->availableGeometry());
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
    // The system's message face of the platform the windows were made for.
    box.setFont(SongFace(12));
    new BoxFit(box);
    KeepCentredAsFramed(box);
}
