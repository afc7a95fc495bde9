#include "ui/found_games.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "toolkit/core/exception_guard.h"
#include "toolkit/discovery/service_browser.h"
#include "ui/found_games_model.h"

namespace {

// The lines the open list shows at once; a scroll bar reaches the others.
constexpr int VisibleLines = 7;

}  // namespace

FoundGames::FoundGames(QLineEdit& field, QAbstractButton& joinChoice, const QString& serviceType,
                       int gamePort)
    : QObject(&field),
      field_(field),
      joinChoice_(joinChoice),
      serviceType_(serviceType),
      gamePort_(gamePort),
      browser_(new TServiceBrowser(this)) {
    browser_->setObjectName(QStringLiteral("gameBrowser"));
    // Only while browsing, and so once the list has been made.
    browser_->OnFound = [this](const FoundService& game) { games_->Found(game); };
    browser_->OnLost = [this](const QString& key) { games_->Lost(key); };

    field_.installEventFilter(this);
    field_.window()->installEventFilter(this);
    connect(&joinChoice_, &QAbstractButton::toggled, this,
            [this] { Guard([this] { FollowTheDialog(); }); });
    connect(&field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { Guard([&] { TextEdited(text); }); });
    placeLater_.setSingleShot(true);
    placeLater_.setInterval(0);
    connect(&placeLater_, &QTimer::timeout, this, [this] {
        Guard([this] {
            if (list_->isVisible()) {
                PlaceTheList();
            }
        });
    });
    // Made while joining is chosen and the window shown, it browses from the start.
    Guard([this] { FollowTheDialog(); });
}

int FoundGames::AnnouncedPort() const {
    return !pickedTarget_.isEmpty() && field_.text() == pickedTarget_ ? pickedPort_ : 0;
}

void FoundGames::MakeTheList() {
    games_ = new FoundGamesModel(QFontMetrics(field_.font()), gamePort_, this);
    list_ = new QListView(&field_);
    list_->setObjectName(QStringLiteral("foundGamesList"));
    // A window of its own that neither takes the focus nor holds the mouse, as a tool tip does.
    list_->setWindowFlags(Qt::ToolTip | Qt::WindowDoesNotAcceptFocus);
    list_->setAttribute(Qt::WA_ShowWithoutActivating);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFont(field_.font());
    // The lines read left to right, whatever their names hold; one too wide for the list loses
    // its beginning, never its target.
    list_->setLayoutDirection(Qt::LeftToRight);
    list_->setTextElideMode(Qt::ElideLeft);
    // Every line is one line high: the list is laid out without measuring each.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMouseTracking(true);
    list_->setModel(games_);
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& game) { Guard([&] { Pick(game); }); });
    connect(games_, &QAbstractItemModel::rowsInserted, this, [this] {
        Guard([this] {
            Offer();
            placeLater_.start();
        });
    });
    const auto fewer = [this] {
        Guard([this] {
            if (games_->rowCount() == 0) {
                Close();
            } else {
                placeLater_.start();
            }
        });
    };
    connect(games_, &QAbstractItemModel::rowsRemoved, this, fewer);
    connect(games_, &QAbstractItemModel::modelReset, this, fewer);
}

void FoundGames::FollowTheDialog() {
    if (joinChoice_.isChecked() && field_.window()->isVisible()) {
        if (list_ == nullptr) {
            MakeTheList();
        }
        browser_->Start(serviceType_);
        return;
    }
    browser_->Stop();
    if (list_ != nullptr) {
        Close();
        games_->Clear();
    }
}

void FoundGames::TextEdited(const QString& text) {
    pickedTarget_.clear();
    closedByPlayer_ = false;
    if (games_ == nullptr) {
        return;
    }
    games_->SetFilter(text);
    Offer();
}

void FoundGames::Offer() {
    if (list_ == nullptr || list_->isVisible() || closedByPlayer_ || !browser_->Browsing() ||
        games_->rowCount() == 0 || !field_.isVisible() || !field_.hasFocus()) {
        return;
    }
    // Every press of the mouse in the dialog reaches its window first.
    if (QWindow* window = field_.window()->windowHandle()) {
        window->installEventFilter(this);
    }
    list_->setCurrentIndex({});
    list_->scrollToTop();
    PlaceTheList();
    list_->show();
}

void FoundGames::Close() {
    if (list_ == nullptr || !list_->isVisible()) {
        return;
    }
    placeLater_.stop();
    list_->hide();
}

void FoundGames::PlaceTheList() {
    const int rows = std::min(games_->rowCount(), VisibleLines);
    if (rows == 0) {
        return;
    }
    const QStyle& style = *list_->style();
    const int frame = 2 * list_->frameWidth();
    int width = games_->WidestLine() + frame +
                2 * (style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
    if (games_->rowCount() > VisibleLines) {
        width += style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    }
    width = std::max(width, field_.width());
    const int height = rows * list_->sizeHintForRow(0) + frame;
    const QRect screen = field_.screen()->availableGeometry();
    QPoint at = field_.mapToGlobal(QPoint(0, field_.height()));
    if (at.y() + height > screen.bottom() + 1) {
        at.setY(field_.mapToGlobal(QPoint(0, 0)).y() - height);
    }
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - width)));
    const QRect place(at, QSize(width, height));
    if (list_->geometry() != place) {
        list_->setGeometry(place);
    }
}

bool FoundGames::ListKey(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Down:
            MoveHighlight(1);
            return true;
        case Qt::Key_Up:
            MoveHighlight(-1);
            return true;
        case Qt::Key_PageDown:
            MoveHighlight(VisibleLines);
            return true;
        case Qt::Key_PageUp:
            MoveHighlight(-VisibleLines);
            return true;
        case Qt::Key_Escape:
            closedByPlayer_ = true;
            Close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (const QModelIndex highlighted = list_->currentIndex(); highlighted.isValid()) {
                Pick(highlighted);
            } else {
                Close();
            }
            return false;
        default:
            return false;
    }
}

void FoundGames::MoveHighlight(int rows) {
    const int last = games_->rowCount() - 1;
    const QModelIndex current = list_->currentIndex();
    const int row =
        current.isValid() ? std::clamp(current.row() + rows, 0, last) : (rows > 0 ? 0 : last);
    list_->setCurrentIndex(games_->index(row));
}

void FoundGames::Pick(const QModelIndex& game) {
    pickedTarget_ = game.data(FoundGamesModel::TargetRole).toString();
    pickedPort_ = game.data(FoundGamesModel::PortRole).toInt();
    closedByPlayer_ = true;
    Close();
    field_.setText(pickedTarget_);
}

bool FoundGames::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == &field_) {
        if (type == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            bool used = false;
            Guard([&] {
                if (list_ != nullptr && list_->isVisible()) {
                    used = ListKey(key);
                } else if (key.key() == Qt::Key_Down) {
                    // The drop-down's own key, while the list is closed.
                    closedByPlayer_ = false;
                    Offer();
                }
            });
            return used;
        }
        if (type == QEvent::FocusOut) {
            Guard([this] { Close(); });
        }
    } else if (watched == field_.window()) {
        if (type == QEvent::Show || type == QEvent::Hide) {
            Guard([this] { FollowTheDialog(); });
        } else if (type == QEvent::Move && list_ != nullptr) {
            placeLater_.start();
        }
    } else if (type == QEvent::MouseButtonPress && watched == field_.window()->windowHandle()) {
        // A press anywhere in the dialog is outside the list, which is a window of its own; it
        // goes on to what was pressed.
        Guard([this] {
            if (list_ != nullptr && list_->isVisible()) {
                closedByPlayer_ = true;
                Close();
            }
        });
    }
    return QObject::eventFilter(watched, event);
}
