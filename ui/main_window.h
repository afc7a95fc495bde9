#pragma once

#include <QWidget>

#include "match/match.h"
#include "match/match_transport.h"
#include "match/match_window.h"
#include "match/socket_transport.h"
#include "toolkit/network/client_socket.h"
#include "toolkit/network/server_socket.h"
#include "toolkit/widgets/list_view.h"
#include "ui/board_image.h"

class QCloseEvent;
class QEvent;
class QShowEvent;

// The window the game is played in: the board picture on the left, the status list on the
// right. It holds the two socket components and the match played through them on GamePort.
class TfrmMain : public QWidget, public MatchWindow {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    // Plays through the transport instead of its socket components (for tests).
    explicit TfrmMain(MatchTransport& transport, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Whether the player creates a game (host) or joins one (guest). Set by the start-up dialog
    // before the window is first shown.
    Role Mode = Role::Host;

    TServerSocket sockServer;
    TClientSocket sockClient;

    // MatchWindow
    void DrawStone(int column, int row, CellValue value) override;
    void AddStatus(const QString& text, StatusIcon icon) override;
    void ShowNotice(const QString& text) override;
    void CloseWindow() override;

signals:
    // The window was closed: the program ends.
    void Closed();

protected:
    // The polish, before the window is first shown or rendered, makes its controls and draws them.
    bool event(QEvent* event) override;
    // The first showing starts the match.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmMain(MatchTransport* transport, QWidget* parent);

    // Makes the two controls; the window's polish goes on to them.
    void MakeControls();
    // Paints the empty board; runs once, when the window is polished, before it is first shown
    // or rendered and before any stone.
    void FormCreate();
    // Hands a press inside the 19 x 19 cells to match play; any button counts.
    void imgChessBoardMouseDown(Qt::MouseButton button, int x, int y);

    // Children of the window, which deletes them; made when it is polished.
    TListView* lsvState = nullptr;
    TBoardImage* imgChessBoard = nullptr;
    // The status icons, indexed by StatusIcon; lsvState shows them.
    TImageList imlChess{16, 16};

    SocketTransport sockets_{sockServer, sockClient};
    Match match_;
    bool shown_ = false;
};
