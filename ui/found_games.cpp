#include "ui/found_games.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <algorithm>

#include "toolkit/core/exception_guard.h"
#include "toolkit/discovery/service_browser.h"

namespace {

enum GameRole : int {
    // What the field is filled with.
    TargetRole = Qt::UserRole + 1,
    // What the typed text is looked for in: the game's name and its target.
    MatchRole,
    KeyRole,
};

// The target alone where it begins with the game's name (a host's ".local" name under the
// machine's name), otherwise both.
QString LineOf(const FoundService& game) {
    if (game.target.startsWith(game.name, Qt::CaseInsensitive)) {
        return game.target;
    }
    return game.name + QStringLiteral(" (") + game.target + QStringLiteral(")");
}

// Fills the field with the target, whatever the list shows.
class GameCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;

    QString pathFromIndex(const QModelIndex& index) const override {
        return index.data(TargetRole).toString();
    }
};

}  // namespace

FoundGames::FoundGames(QLineEdit& field, QAbstractButton& joinChoice, const QString& serviceType)
    : QObject(&field),
      field_(field),
      joinChoice_(joinChoice),
      serviceType_(serviceType),
      browser_(new TServiceBrowser(this)) {
    browser_->setObjectName(QStringLiteral("gameBrowser"));
    browser_->OnFound = [this](const FoundService& game) { GameFound(game); };
    browser_->OnLost = [this](const QString& key) { GameLost(key); };

    field_.installEventFilter(this);
    field_.window()->installEventFilter(this);
    connect(&joinChoice_, &QAbstractButton::toggled, this,
            [this] { Guard([this] { FollowTheDialog(); }); });
    connect(&field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) {
            Guard([this] { OfferAll(); });
        }
    });
}

// Made when joining is first chosen: the dialog's first frame has no part of it.
void FoundGames::MakeTheList() {
    games_ = new QStandardItemModel(this);
    completer_ = new GameCompleter(games_, this);
    completer_->setCompletionRole(MatchRole);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    field_.setCompleter(completer_);
    QAbstractItemView* list = completer_->popup();
    list->setFont(field_.font());
    // After the completer's own filter, so that this one sees the list's keys first.
    list->installEventFilter(this);
}

void FoundGames::FollowTheDialog() {
    if (joinChoice_.isChecked() && field_.window()->isVisible()) {
        if (completer_ == nullptr) {
            MakeTheList();
        }
        browser_->Start(serviceType_);
        return;
    }
    browser_->Stop();
    if (completer_ != nullptr) {
        completer_->popup()->hide();
        games_->clear();
    }
}

void FoundGames::GameFound(const FoundService& game) {
    auto* item = new QStandardItem(LineOf(game));
    item->setData(game.target, TargetRole);
    item->setData(game.name + QLatin1Char(' ') + game.target, MatchRole);
    item->setData(game.key, KeyRole);
    item->setEditable(false);
    if (const int listed = RowOf(game.key); listed >= 0) {
        games_->setItem(listed, item);  // a better target for a game listed already
        FitTheList();
        return;
    }
    // In the order of their lines, so that the list does not reshuffle as games come.
    int row = 0;
    while (row < games_->rowCount() &&
           QString::localeAwareCompare(games_->item(row)->text(), item->text()) < 0) {
        ++row;
    }
    games_->insertRow(row, item);
    FitTheList();
    OfferAll();
}

void FoundGames::GameLost(const QString& key) {
    if (const int row = RowOf(key); row >= 0) {
        games_->removeRow(row);
    }
    if (games_->rowCount() == 0) {
        completer_->popup()->hide();
    }
}

int FoundGames::RowOf(const QString& key) const {
    for (int row = 0; row < games_->rowCount(); ++row) {
        if (games_->item(row)->data(KeyRole).toString() == key) {
            return row;
        }
    }
    return -1;
}

void FoundGames::OfferAll() {
    if (field_.text().isEmpty()) {
        OfferMatches();
    }
}

void FoundGames::OfferMatches() {
    // Only while browsing, and so once the list has been made.
    if (!browser_->Browsing() || games_->rowCount() == 0 || !field_.hasFocus() ||
        completer_->popup()->isVisible()) {
        return;
    }
    completer_->setCompletionPrefix(field_.text());
    completer_->complete();
}

void FoundGames::FitTheList() {
    QAbstractItemView* list = completer_->popup();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int row = 0; row < games_->rowCount(); ++row) {
        widest = std::max(widest, metrics.horizontalAdvance(games_->item(row)->text()));
    }
    // The line's margins, the frame and, once the lines outnumber the list's, a scroll bar.
    int margins = 8 + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (games_->rowCount() > completer_->maxVisibleItems()) {
        margins += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    list->setMinimumWidth(std::max(field_.width(), widest + margins));
}

void FoundGames::ListEnter(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QAbstractItemView* list = completer_->popup();
    const QModelIndex highlighted = list->currentIndex();
    if (highlighted.isValid()) {
        field_.setText(highlighted.data(TargetRole).toString());
    }
    list->hide();
    QKeyEvent enter(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&field_, &enter);
}

bool FoundGames::eventFilter(QObject* watched, QEvent* event) {
    if (completer_ != nullptr && watched == completer_->popup() &&
        event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Guard([&] { ListEnter(key->key(), key->modifiers(), key->text()); });
            return true;
        }
    } else if (watched == &field_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        // The drop-down's own key, while the list is closed.
        Guard([this] { OfferMatches(); });
    } else if (watched == field_.window() &&
               (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        Guard([this] { FollowTheDialog(); });
    }
    return QObject::eventFilter(watched, event);
}
