#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QAbstractButton;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QListView;
class QModelIndex;
class TServiceBrowser;
class FoundGamesModel;

// The games announced on the local network, offered in a list that drops down from the host
// field: as the player types, those that match; all of them under the empty field. The list
// drops by itself when a game is found while the field has the focus, and Down opens it; it
// closes when nothing matches, with Esc, and as the focus or a click goes elsewhere. It never
// takes the focus or the mouse from the dialog: the field keeps every key, and a click outside
// the list does what it does anywhere. Up, Down and the page keys move through the open list;
// picking a game with the mouse, or Enter on the highlighted one, fills the field with its
// target, and Enter then reaches the field as any Enter does. A name typed by hand stays as it
// is. The games are looked for only while joining is chosen and the field's window is shown.
// Lives as a child of the field.
class FoundGames : public QObject {
    Q_OBJECT

public:
    FoundGames(QLineEdit& field, QAbstractButton& joinChoice, const QString& serviceType,
               int gamePort);

    // The port the game in the field was announced on, while the field holds what picking it
    // put there; 0 for a name the player typed.
    int AnnouncedPort() const;

protected:
    // Sees the field's keys and focus, the window being shown, hidden and moved, and, while the
    // list is open, every press of the mouse.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeTheList();
    // Browses exactly while joining is chosen and the window is shown.
    void FollowTheDialog();
    void TextEdited(const QString& text);
    // Opens the list when it may: games match, the field has the focus, and the player has not
    // closed it since he last typed.
    void Offer();
    void Close();
    // Under the field, or above it where the screen ends, as wide as the widest line.
    void PlaceTheList();
    // A key in the field while the list is open; true when the list used it up.
    bool ListKey(const QKeyEvent& key);
    void MoveHighlight(int rows);
    void Pick(const QModelIndex& game);

    QLineEdit& field_;
    QAbstractButton& joinChoice_;
    const QString serviceType_;
    const int gamePort_;
    TServiceBrowser* browser_;
    // Null until joining is first chosen: the dialog's first frame has no part of them.
    FoundGamesModel* games_ = nullptr;
    QListView* list_ = nullptr;
    // Places the list once after a burst of games found and lost.
    QTimer placeLater_;
    // Esc, a pick or a click elsewhere closed the list: it stays closed until the player types
    // or presses Down.
    bool closedByPlayer_ = false;
    // The target and port of the game last picked.
    QString pickedTarget_;
    int pickedPort_ = 0;
};
