#include "match/match.h"

#include <sys/socket.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/match/fake_match_window.h"
#include "toolkit/exception_guard.h"

namespace {

const QString kWaiting = QStringLiteral("等待对方连接");
const QString kOccupied = QStringLiteral("此处已有棋子。");
const QString kLocked = QStringLiteral("你已经落子。在对方没有落子之前，你不能继续行棋。");
const QString kNotConnected = QStringLiteral("没有连接，不能行棋。");
const QString kWon = QStringLiteral("恭喜你，你已经胜出！！！");
const QString kLost = QStringLiteral("你输了，请再接再厉！！！");
const QString kRefused = QStringLiteral("服务器拒绝连接，程序即将关闭。");
const QString kGuestConnected = QStringLiteral("已经连接，可以开始");

using Stone = FakeMatchWindow::Stone;
using Status = FakeMatchWindow::Status;

// The name the system gives the loopback address, as the host's lines show it.
QString LoopbackName() {
    static const QString name = [] {
        QString found = QHostInfo::fromName(QStringLiteral("127.0.0.1")).hostName();
        return found == QStringLiteral("127.0.0.1") ? QString() : found;
    }();
    return name;
}

QString HostLine(const QString& event) {
    return QStringLiteral("主机") + LoopbackName() + event;
}

// A scripted opponent: a plain socket that records what it receives.
class Peer : public QObject {
public:
    Peer() {
        connect(&socket, &QTcpSocket::readyRead, this, [this] { received += socket.readAll(); });
    }
    bool ConnectTo(const QHostAddress& address) {
        socket.connectToHost(address, GamePort);
        return QTest::qWaitFor(
            [this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void Send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // A reset instead of an orderly close.
    void Reset() {
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        struct linger abrupt = {1, 0};
        ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        socket.abort();
    }

    QTcpSocket socket;
    QByteArray received;
};

}  // namespace

class MatchTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The host
    void hostRefusesMovesUntilAnOpponentHasConnected();
    void hostTakesTheFirstConnectionAndRefusesEveryLaterOne();
    void textOnARefusedConnectionIsNeverAMove();
    void hostRefusesNewcomersAfterTheOpponentLeft();
    void hostMovesAndReceivesUnderTheTurnLock();
    void occupiedCellIsRefusedBeforeTheLock();
    void eitherSideMayMoveFirstAndBothAtOnce();
    void bothOnTheSameCellLeaveTheOpponentsStone();
    void movesArriveWhateverTheReadsCutThem();
    void textThatIsNotAMoveIsReportedAndDropsTheRest();
    void movesOutsideTheBoardNeverReachIt();
    void movesNoPeerKeepingItsLockCouldSendAreRefused_data();
    void movesNoPeerKeepingItsLockCouldSendAreRefused();
    void nothingReceivedIsAppliedOnceTheGameIsWon();
    void hostWinsAndTheWindowCloses();
    void hostLosesAndTheWindowCloses();
    void opponentResetIsReportedAndLeavesNoDanglingSocket();
    void portInUseIsReportedAndNothingListens();
    void hostIsAnnouncedOnlyWhileItWaits();
    void onlyAListeningHostIsAnnounced();

    // The guest
    void guestPlaysAgainstAHost();
    void guestRefusesMovesWhileNotConnected();
    void guestTakesTheRejectionWordOnlyWhenExact();
    void guestAppliesAMoveWhileItsNoticeIsUp();
    void guestConnectionFailuresAreReported_data();
    void guestConnectionFailuresAreReported();

private:
    void StartHost();
    // Starts a host and connects an opponent to it.
    void StartHostWithOpponent(Peer& opponent);
    void StartGuest(const QString& hostName);
    // Four stones each, answered in turn: ours along row 1, the opponent's along row 2.
    void PlayFourEach(Peer& opponent);
    void Play(int column, int row) {
        Guard([&] { match->PlayLocalMove(column, row); });
    }
    bool WaitForStones(std::size_t count) {
        return QTest::qWaitFor([&] { return window.stones.size() >= count; });
    }
    bool WaitForErrors(int count) {
        return QTest::qWaitFor([&] { return errors.size() >= count; });
    }

    FakeMatchWindow window;
    QStringList errors;
    std::unique_ptr<TServerSocket> server;
    std::unique_ptr<TClientSocket> client;
    std::unique_ptr<Match> match;
};

void MatchTest::init() {
    window = FakeMatchWindow();
    errors.clear();
    SetExceptionHandler(
        [this](const std::string& message) { errors << QString::fromStdString(message); });
    server = std::make_unique<TServerSocket>();
    client = std::make_unique<TClientSocket>();
    match = std::make_unique<Match>(window, *server, *client);
}

void MatchTest::cleanup() {
    match.reset();
    client.reset();
    server.reset();
    SetExceptionHandler(nullptr);
}

void MatchTest::StartHost() {
    Guard([&] { match->FormShow(0); });
    QCOMPARE(errors, QStringList());
    QCOMPARE(window.statuses, (std::vector<Status>{{kWaiting, WaitingIcon}}));
}

void MatchTest::StartHostWithOpponent(Peer& opponent) {
    StartHost();
    QVERIFY(opponent.ConnectTo(QHostAddress::LocalHost));
    QTRY_COMPARE(window.statuses.size(), std::size_t(2));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("已经连接")), NetworkIcon}));
    QVERIFY(match->State().Connected);
}

void MatchTest::PlayFourEach(Peer& opponent) {
    for (int column = 1; column <= 4; ++column) {
        Play(column, 1);
        opponent.Send(QByteArray::number(column).rightJustified(2, '0') + "02");
        QVERIFY(WaitForStones(std::size_t(2 * column)));
    }
}

void MatchTest::StartGuest(const QString& hostName) {
    client->SetHost(hostName);
    Guard([&] { match->FormShow(1); });
}

void MatchTest::hostRefusesMovesUntilAnOpponentHasConnected() {
    StartHost();
    Play(3, 3);
    QCOMPARE(window.notices, QStringList{kNotConnected});
    QVERIFY(window.stones.empty());
    QCOMPARE(window.statuses.size(), std::size_t(1));
    QCOMPARE(match->GetBoard().CellAt(3, 3), Empty);
    QVERIFY(!match->State().MovePending);
}

void MatchTest::hostTakesTheFirstConnectionAndRefusesEveryLaterOne() {
    Peer opponent;
    StartHostWithOpponent(opponent);

    Peer latecomer;
    QVERIFY(latecomer.ConnectTo(QHostAddress::LocalHost));
    QTRY_COMPARE(latecomer.received, QByteArray("ERROR"));
    // The line waits for the latecomer's name.
    QTRY_COMPARE(window.statuses.back(),
                 (Status{HostLine(QStringLiteral("连接失败")), NetworkIcon}));
    QCOMPARE(match->State().OpponentSocket->Connected(), true);

    latecomer.socket.disconnectFromHost();
    QTRY_COMPARE(window.statuses.size(), std::size_t(4));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("下线")), NetworkIcon}));

    // The match goes on with the first opponent.
    Play(10, 10);
    QTRY_COMPARE(opponent.received, QByteArray("1010"));
    QCOMPARE(opponent.received.contains("ERROR"), false);
    QCOMPARE(errors, QStringList());
}

void MatchTest::textOnARefusedConnectionIsNeverAMove() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    Peer latecomer;
    QVERIFY(latecomer.ConnectTo(QHostAddress::LocalHost));
    QTRY_COMPARE(latecomer.received, QByteArray("ERROR"));

    latecomer.Send("0707");
    opponent.Send("0808");
    QVERIFY(WaitForStones(1));
    QTest::qWait(50);
    QCOMPARE(window.stones, (std::vector<Stone>{{8, 8, White}}));
    QCOMPARE(match->GetBoard().CellAt(7, 7), Empty);
}

void MatchTest::hostRefusesNewcomersAfterTheOpponentLeft() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    opponent.socket.disconnectFromHost();
    QTRY_COMPARE(window.statuses.size(), std::size_t(3));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("下线")), NetworkIcon}));
    QVERIFY(match->State().OpponentSocket.isNull());
    QVERIFY(match->State().Connected);
    QCOMPARE(window.notices, QStringList());

    // No one would receive the stone.
    Play(4, 4);
    QCOMPARE(window.notices, QStringList{kNotConnected});
    QVERIFY(window.stones.empty());

    Peer newcomer;
    QVERIFY(newcomer.ConnectTo(QHostAddress::LocalHost));
    QTRY_COMPARE(newcomer.received, QByteArray("ERROR"));
    QTRY_COMPARE(window.statuses.back(),
                 (Status{HostLine(QStringLiteral("连接失败")), NetworkIcon}));
    newcomer.Send("0505");
    QTest::qWait(50);
    QVERIFY(window.stones.empty());
}

void MatchTest::hostMovesAndReceivesUnderTheTurnLock() {
    Peer opponent;
    StartHostWithOpponent(opponent);

    Play(3, 15);
    QCOMPARE(window.stones, (std::vector<Stone>{{3, 15, Black}}));
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(3,15)"), BlackStoneIcon}));
    QCOMPARE(match->GetBoard().CellAt(3, 15), Black);
    QVERIFY(match->State().MovePending);
    QTRY_COMPARE(opponent.received, QByteArray("0315"));

    Play(4, 4);
    QCOMPARE(window.notices, QStringList{kLocked});
    QCOMPARE(window.stones.size(), std::size_t(1));

    opponent.Send("1001");
    QVERIFY(WaitForStones(2));
    QCOMPARE(window.stones.back(), (Stone{10, 1, White}));
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(10,1)"), WhiteStoneIcon}));
    QCOMPARE(match->GetBoard().CellAt(10, 1), White);
    QVERIFY(!match->State().MovePending);

    Play(4, 4);
    QCOMPARE(window.stones.back(), (Stone{4, 4, Black}));
    QTRY_COMPARE(opponent.received, QByteArray("03150404"));
    QCOMPARE(errors, QStringList());
}

void MatchTest::occupiedCellIsRefusedBeforeTheLock() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    Play(5, 5);
    Play(5, 5);
    QCOMPARE(window.notices, QStringList{kOccupied});
    Play(6, 6);
    QCOMPARE(window.notices, (QStringList{kOccupied, kLocked}));

    // A full board is no end: every cell just answers that it is taken.
    opponent.Send("0606");
    QVERIFY(WaitForStones(2));
    Play(6, 6);
    QCOMPARE(window.notices.back(), kOccupied);
}

void MatchTest::eitherSideMayMoveFirstAndBothAtOnce() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    // The opponent moves first.
    opponent.Send("0102");
    QVERIFY(WaitForStones(1));
    Play(9, 9);
    opponent.Send("0103");
    QVERIFY(WaitForStones(3));
    // Both move before either has the other's move.
    Play(9, 10);
    opponent.Send("0104");
    QVERIFY(WaitForStones(5));
    QVERIFY(!match->State().MovePending);
    Play(9, 11);
    QCOMPARE(window.stones.back(), (Stone{9, 11, Black}));
    QCOMPARE(window.notices, QStringList());
    QCOMPARE(errors, QStringList());
}

void MatchTest::bothOnTheSameCellLeaveTheOpponentsStone() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    Play(5, 5);
    opponent.Send("0505");
    QVERIFY(WaitForStones(2));
    QCOMPARE(window.stones, (std::vector<Stone>{{5, 5, Black}, {5, 5, White}}));
    QCOMPARE(match->GetBoard().CellAt(5, 5), White);
    QVERIFY(!match->State().MovePending);
}

void MatchTest::movesArriveWhateverTheReadsCutThem() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    // Two moves in one write: the first crossed ours, the second answers it.
    Play(10, 10);
    opponent.Send("03121901");
    QVERIFY(WaitForStones(3));
    QCOMPARE(window.stones, (std::vector<Stone>{{10, 10, Black}, {3, 12, White}, {19, 1, White}}));

    Play(10, 11);
    opponent.Send("07");  // one move split over two writes
    QTest::qWait(50);
    QCOMPARE(window.stones.size(), std::size_t(4));
    opponent.Send("0816");
    QVERIFY(WaitForStones(5));
    QCOMPARE(window.stones.back(), (Stone{7, 8, White}));
    QTest::qWait(50);
    QCOMPARE(window.stones.size(), std::size_t(5));
    Play(10, 12);
    opponent.Send("01");
    QVERIFY(WaitForStones(7));
    QCOMPARE(window.stones.back(), (Stone{16, 1, White}));
    QCOMPARE(errors, QStringList());
}

void MatchTest::textThatIsNotAMoveIsReportedAndDropsTheRest() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    Play(2, 2);
    opponent.Send("AB120303");
    QVERIFY(WaitForErrors(1));
    QCOMPARE(errors, QStringList{QStringLiteral("'AB' is not a valid integer value")});
    QCOMPARE(window.stones.size(), std::size_t(1));
    QCOMPARE(window.statuses.size(), std::size_t(3));
    QVERIFY(match->State().MovePending);  // the lock stays as it was

    // What comes later is read afresh.
    opponent.Send("0404");
    QVERIFY(WaitForStones(2));
    QCOMPARE(window.stones.back(), (Stone{4, 4, White}));
    QCOMPARE(errors.size(), 1);
}

void MatchTest::movesOutsideTheBoardNeverReachIt() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    const QList<QByteArray> outside = {"2020", "0000", "-1-1", "0120"};
    const QStringList expected = {
        QStringLiteral("Received move (20,20) is outside the board"),
        QStringLiteral("Received move (0,0) is outside the board"),
        QStringLiteral("Received move (-1,-1) is outside the board"),
        QStringLiteral("Received move (1,20) is outside the board"),
    };
    for (int i = 0; i < outside.size(); ++i) {
        opponent.Send(outside[i]);
        QVERIFY(WaitForErrors(i + 1));
    }
    QCOMPARE(errors, expected);
    QVERIFY(window.stones.empty());
    QCOMPARE(window.statuses.size(), std::size_t(2));
}

void MatchTest::movesNoPeerKeepingItsLockCouldSendAreRefused_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<std::vector<Stone>>("received");
    QTest::addColumn<QStringList>("reported");
    // A step "@column,row" is a local move; any other is one write of the opponent.
    QTest::newRow("a second move before ours")
        << QStringList{"0101", "0102"} << std::vector<Stone>{{1, 1, White}}
        << QStringList{QStringLiteral("Received move (1,2) is out of turn")};
    QTest::newRow("the rest of that read is dropped")
        << QStringList{"010101020103"} << std::vector<Stone>{{1, 1, White}}
        << QStringList{QStringLiteral("Received move (1,2) is out of turn")};
    QTest::newRow("one crossing ours and one answering it, but not a third")
        << QStringList{"@9,9", "010101020103"} << std::vector<Stone>{{1, 1, White}, {1, 2, White}}
        << QStringList{QStringLiteral("Received move (1,3) is out of turn")};
    QTest::newRow("a move onto one of its own stones")
        << QStringList{"0101", "@9,9", "0101"} << std::vector<Stone>{{1, 1, White}}
        << QStringList{QStringLiteral("Received move (1,1) lands on the sender's own stone")};
}

void MatchTest::movesNoPeerKeepingItsLockCouldSendAreRefused() {
    QFETCH(QStringList, steps);
    QFETCH(std::vector<Stone>, received);
    QFETCH(QStringList, reported);
    Peer opponent;
    StartHostWithOpponent(opponent);
    const auto receivedStones = [&] {
        std::vector<Stone> white;
        std::copy_if(window.stones.begin(), window.stones.end(), std::back_inserter(white),
                     [](const Stone& stone) { return stone.value == White; });
        return white;
    };
    for (const QString& step : steps) {
        if (step.startsWith('@')) {
            const QStringList cell = step.mid(1).split(',');
            Play(cell[0].toInt(), cell[1].toInt());
            continue;
        }
        const std::size_t seen = window.stones.size() + std::size_t(errors.size());
        opponent.Send(step.toLatin1());
        QTRY_VERIFY(window.stones.size() + std::size_t(errors.size()) > seen);
        QTest::qWait(20);  // the rest of the write, should it be taken
    }
    QCOMPARE(receivedStones(), received);
    QCOMPARE(errors, reported);
    QCOMPARE(window.notices, QStringList());

    // The match goes on.
    if (!match->State().MovePending) {
        Play(18, 18);
    }
    opponent.Send("1717");
    QVERIFY(WaitForStones(window.stones.size() + 1));
    QCOMPARE(window.stones.back(), (Stone{17, 17, White}));
    QCOMPARE(errors, reported);
}

void MatchTest::nothingReceivedIsAppliedOnceTheGameIsWon() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    PlayFourEach(opponent);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The opponent's move crosses the winning one and arrives while the notice is up.
    window.whileNoticeIsUp = [&] {
        opponent.Send("0502");
        QTest::qWait(50);
    };
    Play(5, 1);
    QCOMPARE(window.notices, QStringList{kWon});
    QCOMPARE(window.closeCount, 1);
    QCOMPARE(window.stones.size(), std::size_t(9));
    QCOMPARE(match->GetBoard().CellAt(5, 2), Empty);
    // Nor does a press change anything while the window waits to close.
    Play(6, 6);
    QCOMPARE(window.notices, QStringList{kWon});
    QCOMPARE(window.stones.size(), std::size_t(9));
    QCOMPARE(errors, QStringList());
}

void MatchTest::hostWinsAndTheWindowCloses() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    PlayFourEach(opponent);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(window.closeCount, 0);
    Play(5, 1);
    QCOMPARE(window.notices, QStringList{kWon});
    QCOMPARE(window.closeCount, 1);
    QVERIFY(match->State().MovePending);
    // The winning move went out before the notice.
    QTRY_VERIFY(opponent.received.endsWith("0501"));
}

void MatchTest::hostLosesAndTheWindowCloses() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    // The opponent's five, diagonal down to the left, ending in the lower left corner; each
    // of its moves is answered.
    const QList<QByteArray> fourMoves = {"0515", "0416", "0317", "0218"};
    for (int i = 0; i < fourMoves.size(); ++i) {
        opponent.Send(fourMoves[i]);
        QVERIFY(WaitForStones(std::size_t(2 * i + 1)));
        Play(10, 2 + 2 * i);
    }
    QCOMPARE(window.notices, QStringList());
    opponent.Send("0119");
    QVERIFY(WaitForStones(9));
    QCOMPARE(window.notices, QStringList{kLost});
    QCOMPARE(window.closeCount, 1);
}

void MatchTest::opponentResetIsReportedAndLeavesNoDanglingSocket() {
    Peer opponent;
    StartHostWithOpponent(opponent);
    opponent.Reset();
    QVERIFY(WaitForErrors(1));
    QCOMPARE(errors, QStringList{QStringLiteral("Asynchronous socket error 104")});
    QTRY_VERIFY(match->State().OpponentSocket.isNull());
    QCOMPARE(window.statuses.size(), std::size_t(2));  // no "gone" line for a reset
    Play(3, 3);
    QCOMPARE(window.notices, QStringList{kNotConnected});
}

void MatchTest::portInUseIsReportedAndNothingListens() {
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::Any, GamePort));
    Guard([&] { match->FormShow(0); });
    QCOMPARE(errors, QStringList{QStringLiteral(
                         "Windows socket error: Address already in use (98), on API 'bind'")});
    QVERIFY(window.statuses.empty());
}

// Announced on the local network from the start of listening until the opponent is
// accepted; nobody else is offered the game afterwards.
void MatchTest::hostIsAnnouncedOnlyWhileItWaits() {
    QVERIFY(!match->Announcer().Announcing());
    StartHost();
    QVERIFY(match->Announcer().Announcing());
    Peer opponent;
    QVERIFY(opponent.ConnectTo(QHostAddress::LocalHost));
    QTRY_VERIFY(match->State().Connected);
    QVERIFY(!match->Announcer().Announcing());

    Peer latecomer;
    QVERIFY(latecomer.ConnectTo(QHostAddress::LocalHost));
    QTRY_COMPARE(latecomer.received, QByteArray("ERROR"));
    QVERIFY(!match->Announcer().Announcing());
}

void MatchTest::onlyAListeningHostIsAnnounced() {
    {
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::Any, GamePort));
        Guard([&] { match->FormShow(0); });
        QCOMPARE(errors.size(), 1);
        QVERIFY(!match->Announcer().Announcing());
    }
    TServerSocket guestServer;
    TClientSocket guestClient;
    Match guest(window, guestServer, guestClient);
    guestClient.SetHost(QStringLiteral("localhost"));
    Guard([&] { guest.FormShow(1); });
    QVERIFY(!guest.Announcer().Announcing());
}

void MatchTest::guestPlaysAgainstAHost() {
    QTcpServer host;
    QVERIFY(host.listen(QHostAddress::Any, GamePort));
    StartGuest(QStringLiteral("localhost"));
    QVERIFY(window.statuses.empty());  // nothing until the connection stands
    QTRY_VERIFY(host.hasPendingConnections());
    std::unique_ptr<QTcpSocket> link(host.nextPendingConnection());
    const std::vector<Status> connected{{kGuestConnected, NetworkIcon}};
    QTRY_COMPARE(window.statuses, connected);

    Play(3, 15);
    QCOMPARE(window.stones, (std::vector<Stone>{{3, 15, White}}));
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(3,15)"), WhiteStoneIcon}));
    QTRY_COMPARE(link->bytesAvailable(), qint64(4));
    QCOMPARE(link->readAll(), QByteArray("0315"));

    link->write("1009");
    QVERIFY(WaitForStones(2));
    QCOMPARE(window.stones.back(), (Stone{10, 9, Black}));
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(10,9)"), BlackStoneIcon}));
    QVERIFY(!match->State().MovePending);

    // The host's program ends: the guest shows nothing, and refuses a move no one would get.
    link.reset();
    QTRY_VERIFY(!client->Socket().Connected());
    QCOMPARE(window.notices, QStringList());
    Play(1, 1);
    QCOMPARE(window.notices, QStringList{kNotConnected});
    QCOMPARE(window.stones.size(), std::size_t(2));
    QCOMPARE(errors, QStringList());
}

void MatchTest::guestRefusesMovesWhileNotConnected() {
    QTcpServer host;
    QVERIFY(host.listen(QHostAddress::Any, GamePort));
    host.pauseAccepting();
    StartGuest(QStringLiteral("127.0.0.1"));
    Play(2, 2);  // still connecting
    QCOMPARE(window.notices, QStringList{kNotConnected});
    QVERIFY(window.stones.empty());
    QVERIFY(!match->State().MovePending);
}

void MatchTest::guestTakesTheRejectionWordOnlyWhenExact() {
    struct Case {
        std::vector<QByteArray> writes;
        QStringList notices;
        QStringList errors;
    };
    const std::vector<Case> cases = {
        {{"ERROR"}, {kRefused}, {}},
        {{"ER", "ROR"}, {kRefused}, {}},
        {{"ERRO", "R"}, {kRefused}, {}},
        {{"ERRORX"}, {}, {QStringLiteral("'ER' is not a valid integer value")}},
        {{"error"}, {}, {QStringLiteral("'er' is not a valid integer value")}},
        {{"0312ERROR"}, {kRefused}, {}},
    };
    for (const Case& test : cases) {
        cleanup();
        init();
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::Any, GamePort));
        StartGuest(QStringLiteral("localhost"));
        QTRY_VERIFY(host.hasPendingConnections());
        std::unique_ptr<QTcpSocket> link(host.nextPendingConnection());
        QTRY_COMPARE(window.statuses.size(), std::size_t(1));
        for (const QByteArray& bytes : test.writes) {
            link->write(bytes);
            link->flush();
            QTest::qWait(30);
        }
        QTest::qWait(50);
        QCOMPARE(window.notices, test.notices);
        QCOMPARE(errors, test.errors);
        QCOMPARE(window.closeCount, test.notices.isEmpty() ? 0 : 1);
    }
}

void MatchTest::guestAppliesAMoveWhileItsNoticeIsUp() {
    QTcpServer host;
    QVERIFY(host.listen(QHostAddress::Any, GamePort));
    StartGuest(QStringLiteral("localhost"));
    QTRY_VERIFY(host.hasPendingConnections());
    std::unique_ptr<QTcpSocket> link(host.nextPendingConnection());
    QTRY_COMPARE(window.statuses.size(), std::size_t(1));

    // A refusal notice is up when the host's move arrives: the move is applied in full.
    Play(10, 10);
    window.whileNoticeIsUp = [&] {
        link->write("0101");
        QVERIFY(WaitForStones(2));
    };
    Play(11, 11);
    QCOMPARE(window.notices, QStringList{kLocked});
    QCOMPARE(window.stones.back(), (Stone{1, 1, Black}));
    QVERIFY(!match->State().MovePending);

    // Once the game is over, a move that arrives while the losing notice is up is not
    // applied: only the one end notice shows, and the window closes once it is dismissed.
    for (const QByteArray& move : {QByteArray("0102"), QByteArray("0103"), QByteArray("0104")}) {
        Play(11, 11 + int(window.stones.size()));
        link->write(move);
        QVERIFY(WaitForStones(window.stones.size() + 1));
    }
    QCOMPARE(window.stones.size(), std::size_t(8));
    Play(12, 12);
    window.whileNoticeIsUp = [&] {
        QCOMPARE(window.closeCount, 0);
        link->write("1919");
        QVERIFY(QTest::qWaitFor([&] { return link->bytesToWrite() == 0; }));
        QTest::qWait(50);
    };
    link->write("0105");
    QTRY_COMPARE(window.closeCount, 1);
    QCOMPARE(window.notices, (QStringList{kLocked, kLost}));
    QCOMPARE(window.stones.size(), std::size_t(10));
    QCOMPARE(window.stones.back(), (Stone{1, 5, Black}));
    QCOMPARE(match->GetBoard().CellAt(19, 19), Empty);
    QCOMPARE(errors, QStringList());
}

void MatchTest::guestConnectionFailuresAreReported_data() {
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("errorPattern");
    QTest::newRow("empty name") << QString() << QStringLiteral("^No address specified$");
    // The system's text and code depend on its resolver (no such name, or no resolver).
    QTest::newRow("name that does not resolve")
        << QStringLiteral("no-such-host.invalid")
        << QStringLiteral("^Windows socket error: .+ \\(-\\d+\\), on API 'ASync Lookup'$");
    QTest::newRow("no one listening")
        << QStringLiteral("127.0.0.1") << QStringLiteral("^Asynchronous socket error 111$");
}

void MatchTest::guestConnectionFailuresAreReported() {
    QFETCH(QString, hostName);
    QFETCH(QString, errorPattern);
    StartGuest(hostName);
    QVERIFY(WaitForErrors(1));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(QRegularExpression(errorPattern).match(errors.front()).hasMatch(),
             qPrintable(errors.front()));
    QVERIFY(window.statuses.empty());
    // Cut off: a press changes nothing.
    Play(1, 1);
    QCOMPARE(window.notices, QStringList{kNotConnected});
}

QTEST_GUILESS_MAIN(MatchTest)
#include "match_test.moc"
