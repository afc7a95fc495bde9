#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QCompleter;
class QEvent;
class QLineEdit;
class QStandardItemModel;
class TServiceBrowser;
struct FoundService;

// The games announced on the local network, offered in the host field's own drop-down: as
// the player types, those that match; when a game is found or the text is cleared while the
// field is empty and has the focus, all of them; Down opens the list for the text there is.
// Picking one fills the field with what the connection will resolve; a name typed by hand
// stays as it is. Enter in the open list picks the highlighted game, if any, and then
// reaches the field as any Enter does. The games are looked for only while joining is
// chosen and the field's window is shown. Lives as a child of the field.
class FoundGames : public QObject {
    Q_OBJECT

public:
    FoundGames(QLineEdit& field, QAbstractButton& joinChoice, const QString& serviceType);

protected:
    // Sees the field's Down, the list's Enter and the window being shown and hidden.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeTheList();
    // Browses exactly while joining is chosen and the window is shown.
    void FollowTheDialog();
    void GameFound(const FoundService& game);
    void GameLost(const QString& key);
    // The game's row in the list, or -1.
    int RowOf(const QString& key) const;
    // Shows the whole list under the empty field that has the focus, when there is a game.
    void OfferAll();
    // Shows the games that match the field's text, when the field has the focus.
    void OfferMatches();
    // The list is at least as wide as its longest line.
    void FitTheList();
    // Enter in the open list: its highlighted game goes into the field, then the key.
    void ListEnter(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    QLineEdit& field_;
    QAbstractButton& joinChoice_;
    const QString serviceType_;
    TServiceBrowser* browser_;
    // Null until joining is first chosen.
    QStandardItemModel* games_ = nullptr;
    QCompleter* completer_ = nullptr;
};
