#include "match/match.h"

#include <QSysInfo>
#include <QtTest>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/direct_transport.h"
#include "tests/support/fake_match_window.h"
#include "toolkit/core/exception_guard.h"

namespace {

const QString kWaiting = QStringLiteral("等待对方连接");
const QString kOccupied = QStringLiteral("此处已有棋子。");
const QString kLocked = QStringLiteral("你已经落子。在对方没有落子之前，你不能继续行棋。");
const QString kNotConnected = QStringLiteral("没有连接，不能行棋。");
const QString kWon = QStringLiteral("恭喜你，你已经胜出！！！");
const QString kLost = QStringLiteral("你输了，请再接再厉！！！");
const QString kRefused = QStringLiteral("服务器拒绝连接，程序即将关闭。");
const QString kGuestConnected = QStringLiteral("已经连接，可以开始");
// The name the peers' addresses look up to.
const QString kPeerName = QStringLiteral("peer.example");

using Stone = FakeMatchWindow::Stone;
using Status = FakeMatchWindow::Status;

QString HostLine(const QString& event, const QString& name = kPeerName) {
    return QStringLiteral("主机") + name + event;
}

}  // namespace

// Match play against peers played in process on the twin of the network: every event is
// delivered when the test says, so nothing waits and no port is used.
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
    void hostsLinesKeepTheOrderOfTheirEventsWhileTheNamesComeLate();
    void hostIsAnnouncedOnlyWhileItWaits();
    void onlyAListeningHostIsAnnounced();

    // The guest
    void guestPlaysAgainstAHost();
    void guestRefusesMovesWhileNotConnected();
    void guestTakesTheRejectionWordOnlyWhenExact();
    void guestAppliesAMoveWhileItsNoticeIsUp();

private:
    void StartHost();
    // Starts a host and connects an opponent to it.
    void StartHostWithOpponent();
    void StartGuest();
    // Four stones each, answered in turn: ours along row 1, the opponent's along row 2.
    void PlayFourEach();
    void Play(int column, int row) {
        Guard([&] { match->PlayLocalMove(column, row); });
    }

    FakeMatchWindow window;
    QStringList errors;
    std::unique_ptr<DirectTransport> network;
    std::unique_ptr<Match> match;
    // The host's opponent, or the guest's host.
    QPointer<DirectConnection> opponent;
};

void MatchTest::init() {
    window = FakeMatchWindow();
    errors.clear();
    SetExceptionHandler(
        [this](const std::string& message) { errors << QString::fromStdString(message); });
    network = std::make_unique<DirectTransport>();
    match = std::make_unique<Match>(window, *network, GamePort);
}

void MatchTest::cleanup() {
    match.reset();
    network.reset();
    SetExceptionHandler(nullptr);
}

void MatchTest::StartHost() {
    Guard([&] { match->FormShow(0); });
    QCOMPARE(errors, QStringList());
    QCOMPARE(network->listenedPort, GamePort);
    QCOMPARE(window.statuses, (std::vector<Status>{{kWaiting, WaitingIcon}}));
}

void MatchTest::StartHostWithOpponent() {
    StartHost();
    opponent = network->Accept(kPeerName);
    QCOMPARE(window.statuses.size(), std::size_t(2));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("已经连接")), NetworkIcon}));
    QVERIFY(match->State().Connected);
}

void MatchTest::PlayFourEach() {
    for (int column = 1; column <= 4; ++column) {
        Play(column, 1);
        opponent->Deliver((QByteArray::number(column).rightJustified(2, '0') + "02").toStdString());
        QCOMPARE(window.stones.size(), std::size_t(2 * column));
    }
}

void MatchTest::StartGuest() {
    Guard([&] { match->FormShow(1); });
    QCOMPARE(network->connectedPort, GamePort);
    opponent = &network->Host();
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
    StartHostWithOpponent();

    QPointer<DirectConnection> latecomer = network->Accept(kPeerName);
    QCOMPARE(latecomer->Sent(), std::string("ERROR"));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("连接失败")), NetworkIcon}));
    QCOMPARE(match->State().OpponentSocket->Connected(), true);

    latecomer->PeerCloses();
    QCOMPARE(window.statuses.size(), std::size_t(4));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("下线")), NetworkIcon}));
    QVERIFY(latecomer.isNull());  // freed once closed

    // The match goes on with the first opponent.
    Play(10, 10);
    QCOMPARE(opponent->Sent(), std::string("1010"));
    QCOMPARE(opponent->Sent().find("ERROR"), std::string::npos);
    QCOMPARE(errors, QStringList());
}

void MatchTest::textOnARefusedConnectionIsNeverAMove() {
    StartHostWithOpponent();
    DirectConnection* latecomer = network->Accept(kPeerName);
    QCOMPARE(latecomer->Sent(), std::string("ERROR"));
    QVERIFY(latecomer->Dropping());

    latecomer->Deliver("0707");
    opponent->Deliver("0808");
    QCOMPARE(window.stones, (std::vector<Stone>{{8, 8, White}}));
    QCOMPARE(match->GetBoard().CellAt(7, 7), Empty);
}

void MatchTest::hostRefusesNewcomersAfterTheOpponentLeft() {
    StartHostWithOpponent();
    Play(1, 1);  // the game is on: the opponent holds its seat until the end
    opponent->PeerCloses();
    QCOMPARE(window.statuses.size(), std::size_t(4));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("下线")), NetworkIcon}));
    QVERIFY(match->State().OpponentSocket.isNull());
    QVERIFY(match->State().Connected);
    QCOMPARE(window.notices, QStringList());

    // No one would receive the stone, nor answer the one before it.
    Play(4, 4);
    QCOMPARE(window.notices, QStringList{kNotConnected});
    QCOMPARE(window.stones.size(), std::size_t(1));

    DirectConnection* newcomer = network->Accept(kPeerName);
    QCOMPARE(newcomer->Sent(), std::string("ERROR"));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("连接失败")), NetworkIcon}));
    newcomer->Deliver("0505");
    QCOMPARE(window.stones.size(), std::size_t(1));
}

void MatchTest::hostMovesAndReceivesUnderTheTurnLock() {
    StartHostWithOpponent();

    Play(3, 15);
    QCOMPARE(window.stones, (std::vector<Stone>{{3, 15, Black}}));
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(3,15)"), BlackStoneIcon}));
    QCOMPARE(match->GetBoard().CellAt(3, 15), Black);
    QVERIFY(match->State().MovePending);
    QCOMPARE(opponent->Sent(), std::string("0315"));

    Play(4, 4);
    QCOMPARE(window.notices, QStringList{kLocked});
    QCOMPARE(window.stones.size(), std::size_t(1));

    opponent->Deliver("1001");
    QCOMPARE(window.stones.size(), std::size_t(2));
    QCOMPARE(window.stones.back(), (Stone{10, 1, White}));
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(10,1)"), WhiteStoneIcon}));
    QCOMPARE(match->GetBoard().CellAt(10, 1), White);
    QVERIFY(!match->State().MovePending);

    Play(4, 4);
    QCOMPARE(window.stones.back(), (Stone{4, 4, Black}));
    QCOMPARE(opponent->Sent(), std::string("03150404"));
    QCOMPARE(errors, QStringList());
}

void MatchTest::occupiedCellIsRefusedBeforeTheLock() {
    StartHostWithOpponent();
    Play(5, 5);
    Play(5, 5);
    QCOMPARE(window.notices, QStringList{kOccupied});
    Play(6, 6);
    QCOMPARE(window.notices, (QStringList{kOccupied, kLocked}));

    // A full board is no end: every cell just answers that it is taken.
    opponent->Deliver("0606");
    QCOMPARE(window.stones.size(), std::size_t(2));
    Play(6, 6);
    QCOMPARE(window.notices.back(), kOccupied);
}

void MatchTest::eitherSideMayMoveFirstAndBothAtOnce() {
    StartHostWithOpponent();
    // The opponent moves first.
    opponent->Deliver("0102");
    QCOMPARE(window.stones.size(), std::size_t(1));
    Play(9, 9);
    opponent->Deliver("0103");
    QCOMPARE(window.stones.size(), std::size_t(3));
    // Both move before either has the other's move.
    Play(9, 10);
    opponent->Deliver("0104");
    QCOMPARE(window.stones.size(), std::size_t(5));
    QVERIFY(!match->State().MovePending);
    Play(9, 11);
    QCOMPARE(window.stones.back(), (Stone{9, 11, Black}));
    QCOMPARE(window.notices, QStringList());
    QCOMPARE(errors, QStringList());
}

void MatchTest::bothOnTheSameCellLeaveTheOpponentsStone() {
    StartHostWithOpponent();
    Play(5, 5);
    opponent->Deliver("0505");
    QCOMPARE(window.stones, (std::vector<Stone>{{5, 5, Black}, {5, 5, White}}));
    QCOMPARE(match->GetBoard().CellAt(5, 5), White);
    QVERIFY(!match->State().MovePending);
}

void MatchTest::movesArriveWhateverTheReadsCutThem() {
    StartHostWithOpponent();
    // Two moves in one read: the first crossed ours, the second answers it.
    Play(10, 10);
    opponent->Deliver("03121901");
    QCOMPARE(window.stones, (std::vector<Stone>{{10, 10, Black}, {3, 12, White}, {19, 1, White}}));

    Play(10, 11);
    opponent->Deliver("07");  // one move split over two reads
    QCOMPARE(window.stones.size(), std::size_t(4));
    opponent->Deliver("0816");
    QCOMPARE(window.stones.size(), std::size_t(5));
    QCOMPARE(window.stones.back(), (Stone{7, 8, White}));
    Play(10, 12);
    opponent->Deliver("01");
    QCOMPARE(window.stones.size(), std::size_t(7));
    QCOMPARE(window.stones.back(), (Stone{16, 1, White}));
    QCOMPARE(errors, QStringList());
}

void MatchTest::textThatIsNotAMoveIsReportedAndDropsTheRest() {
    StartHostWithOpponent();
    Play(2, 2);
    opponent->Deliver("AB120303");
    QCOMPARE(errors, QStringList{QStringLiteral("'AB' is not a valid integer value")});
    QCOMPARE(window.stones.size(), std::size_t(1));
    QCOMPARE(window.statuses.size(), std::size_t(3));
    QVERIFY(match->State().MovePending);  // the lock stays as it was

    // What comes later is read afresh.
    opponent->Deliver("0404");
    QCOMPARE(window.stones.size(), std::size_t(2));
    QCOMPARE(window.stones.back(), (Stone{4, 4, White}));
    QCOMPARE(errors.size(), 1);
}

void MatchTest::movesOutsideTheBoardNeverReachIt() {
    StartHostWithOpponent();
    const std::vector<std::string> outside = {"2020", "0000", "-1-1", "0120"};
    const QStringList expected = {
        QStringLiteral("Received move (20,20) is outside the board"),
        QStringLiteral("Received move (0,0) is outside the board"),
        QStringLiteral("Received move (-1,-1) is outside the board"),
        QStringLiteral("Received move (1,20) is outside the board"),
    };
    for (const std::string& move : outside) {
        opponent->Deliver(move);
    }
    QCOMPARE(errors, expected);
    QVERIFY(window.stones.empty());
    QCOMPARE(window.statuses.size(), std::size_t(2));
}

void MatchTest::movesNoPeerKeepingItsLockCouldSendAreRefused_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<std::vector<Stone>>("received");
    QTest::addColumn<QStringList>("reported");
    // A step "@column,row" is a local move; any other is one read from the opponent.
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
    StartHostWithOpponent();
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
        opponent->Deliver(step.toStdString());
        QVERIFY(window.stones.size() + std::size_t(errors.size()) > seen);
    }
    QCOMPARE(receivedStones(), received);
    QCOMPARE(errors, reported);
    QCOMPARE(window.notices, QStringList());

    // The match goes on.
    if (!match->State().MovePending) {
        Play(18, 18);
    }
    const std::size_t stones = window.stones.size();
    opponent->Deliver("1717");
    QCOMPARE(window.stones.size(), stones + 1);
    QCOMPARE(window.stones.back(), (Stone{17, 17, White}));
    QCOMPARE(errors, reported);
}

void MatchTest::nothingReceivedIsAppliedOnceTheGameIsWon() {
    StartHostWithOpponent();
    PlayFourEach();
    if (QTest::currentTestFailed()) {
        return;
    }
    // The opponent's move crosses the winning one and arrives while the notice is up.
    window.whileNoticeIsUp = [&] { opponent->Deliver("0502"); };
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
    StartHostWithOpponent();
    // The winning move goes out before the notice.
    std::string sentBeforeTheNotice;
    window.whileNoticeIsUp = [&] { sentBeforeTheNotice = opponent->Sent(); };
    PlayFourEach();
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(window.closeCount, 0);
    Play(5, 1);
    QCOMPARE(window.notices, QStringList{kWon});
    QCOMPARE(window.closeCount, 1);
    QVERIFY(match->State().MovePending);
    QVERIFY(sentBeforeTheNotice.ends_with("0501"));
}

void MatchTest::hostLosesAndTheWindowCloses() {
    StartHostWithOpponent();
    // The opponent's five, diagonal down to the left, ending in the lower left corner; each
    // of its moves is answered.
    const std::vector<std::string> fourMoves = {"0515", "0416", "0317", "0218"};
    for (std::size_t i = 0; i < fourMoves.size(); ++i) {
        opponent->Deliver(fourMoves[i]);
        QCOMPARE(window.stones.size(), 2 * i + 1);
        Play(10, 2 + 2 * int(i));
    }
    QCOMPARE(window.notices, QStringList());
    opponent->Deliver("0119");
    QCOMPARE(window.stones.size(), std::size_t(9));
    QCOMPARE(window.notices, QStringList{kLost});
    QCOMPARE(window.closeCount, 1);
}

void MatchTest::opponentResetIsReportedAndLeavesNoDanglingSocket() {
    StartHostWithOpponent();
    opponent->Deliver("0101");
    opponent->BreaksOff(104);
    QCOMPARE(errors, QStringList{QStringLiteral("Asynchronous socket error 104")});
    QVERIFY(match->State().OpponentSocket.isNull());
    // Not the "gone" line of an orderly close, but one of its own.
    QCOMPARE(window.statuses.size(), std::size_t(4));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("连接中断")), NetworkIcon}));
    Play(3, 3);
    QCOMPARE(window.notices, QStringList{kNotConnected});
}

void MatchTest::portInUseIsReportedAndNothingListens() {
    network->listenFailure = "Windows socket error: Address already in use (98), on API 'bind'";
    Guard([&] { match->FormShow(0); });
    QCOMPARE(errors, QStringList{QStringLiteral(
                         "Windows socket error: Address already in use (98), on API 'bind'")});
    QVERIFY(window.statuses.empty());
}

// The names come late, from lookups in the background, and here in the reverse order of their
// connections: the board never waits for them, and the lines keep the order of their events,
// each waiting with those behind it until its name is known.
void MatchTest::hostsLinesKeepTheOrderOfTheirEventsWhileTheNamesComeLate() {
    StartHost();
    opponent = network->Accept(QString(), false);
    QVERIFY(match->State().Connected);
    opponent->Deliver("0101");
    QCOMPARE(window.stones, (std::vector<Stone>{{1, 1, White}}));
    Play(2, 2);
    QCOMPARE(opponent->Sent(), std::string("0202"));
    DirectConnection* latecomer = network->Accept(QString(), false);
    QCOMPARE(latecomer->Sent(), std::string("ERROR"));
    latecomer->PeerCloses();
    QCOMPARE(window.StatusTexts(), QStringList{kWaiting});

    latecomer->NameFound(QStringLiteral("late.example"));
    QCOMPARE(window.StatusTexts(), QStringList{kWaiting});
    opponent->NameFound(kPeerName);
    QCOMPARE(
        window.statuses,
        (std::vector<Status>{{kWaiting, WaitingIcon},
                             {HostLine(QStringLiteral("已经连接")), NetworkIcon},
                             {QStringLiteral("(1,1)"), WhiteStoneIcon},
                             {QStringLiteral("(2,2)"), BlackStoneIcon},
                             {HostLine(QStringLiteral("连接失败"), "late.example"), NetworkIcon},
                             {HostLine(QStringLiteral("下线"), "late.example"), NetworkIcon}}));
    // Once known, the name makes nothing wait.
    opponent->Deliver("0303");
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(3,3)"), WhiteStoneIcon}));
    QCOMPARE(errors, QStringList());
}

// Announced on the local network from the start of listening until the opponent is
// accepted; nobody else is offered the game afterwards.
void MatchTest::hostIsAnnouncedOnlyWhileItWaits() {
    QVERIFY(!network->announcing);
    StartHost();
    QVERIFY(network->announcing);
    QCOMPARE(network->announcedName, QSysInfo::machineHostName());
    network->Accept(kPeerName);
    QVERIFY(match->State().Connected);
    QVERIFY(!network->announcing);

    DirectConnection* latecomer = network->Accept(kPeerName);
    QCOMPARE(latecomer->Sent(), std::string("ERROR"));
    QVERIFY(!network->announcing);
}

void MatchTest::onlyAListeningHostIsAnnounced() {
    network->listenFailure = "Windows socket error: Address already in use (98), on API 'bind'";
    Guard([&] { match->FormShow(0); });
    QCOMPARE(errors.size(), 1);
    QVERIFY(!network->announcing);

    DirectTransport guestsNetwork;
    Match guest(window, guestsNetwork, GamePort);
    Guard([&] { guest.FormShow(1); });
    QVERIFY(!guestsNetwork.announcing);
}

void MatchTest::guestPlaysAgainstAHost() {
    StartGuest();
    QVERIFY(window.statuses.empty());  // nothing until the connection stands
    network->Establish();
    const std::vector<Status> connected{{kGuestConnected, NetworkIcon}};
    QCOMPARE(window.statuses, connected);

    Play(3, 15);
    QCOMPARE(window.stones, (std::vector<Stone>{{3, 15, White}}));
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(3,15)"), WhiteStoneIcon}));
    QCOMPARE(opponent->TakeSent(), std::string("0315"));

    opponent->Deliver("1009");
    QCOMPARE(window.stones.size(), std::size_t(2));
    QCOMPARE(window.stones.back(), (Stone{10, 9, Black}));
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(10,9)"), BlackStoneIcon}));
    QVERIFY(!match->State().MovePending);

    // The host's program ends: the guest shows nothing, and refuses a move no one would get.
    opponent->PeerCloses();
    QVERIFY(!network->ClientConnection().Connected());
    QCOMPARE(window.notices, QStringList());
    Play(1, 1);
    QCOMPARE(window.notices, QStringList{kNotConnected});
    QCOMPARE(window.stones.size(), std::size_t(2));
    QCOMPARE(errors, QStringList());
}

void MatchTest::guestRefusesMovesWhileNotConnected() {
    StartGuest();
    Play(2, 2);  // still connecting
    QCOMPARE(window.notices, QStringList{kNotConnected});
    QVERIFY(window.stones.empty());
    QVERIFY(!match->State().MovePending);
}

void MatchTest::guestTakesTheRejectionWordOnlyWhenExact() {
    struct Case {
        std::vector<std::string> reads;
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
        StartGuest();
        network->Establish();
        QCOMPARE(window.statuses.size(), std::size_t(1));
        for (const std::string& bytes : test.reads) {
            opponent->Deliver(bytes);
        }
        QCOMPARE(window.notices, test.notices);
        QCOMPARE(errors, test.errors);
        QCOMPARE(window.closeCount, test.notices.isEmpty() ? 0 : 1);
    }
}

void MatchTest::guestAppliesAMoveWhileItsNoticeIsUp() {
    StartGuest();
    network->Establish();
    QCOMPARE(window.statuses.size(), std::size_t(1));

    // A refusal notice is up when the host's move arrives: the move is applied in full.
    Play(10, 10);
    window.whileNoticeIsUp = [&] {
        opponent->Deliver("0101");
        QCOMPARE(window.stones.size(), std::size_t(2));
    };
    Play(11, 11);
    QCOMPARE(window.notices, QStringList{kLocked});
    QCOMPARE(window.stones.back(), (Stone{1, 1, Black}));
    QVERIFY(!match->State().MovePending);

    // Once the game is over, a move that arrives while the losing notice is up is not
    // applied: only the one end notice shows, and the window closes once it is dismissed.
    for (const std::string move : {"0102", "0103", "0104"}) {
        Play(11, 11 + int(window.stones.size()));
        const std::size_t stones = window.stones.size();
        opponent->Deliver(move);
        QCOMPARE(window.stones.size(), stones + 1);
    }
    QCOMPARE(window.stones.size(), std::size_t(8));
    Play(12, 12);
    window.whileNoticeIsUp = [&] {
        QCOMPARE(window.closeCount, 0);
        opponent->Deliver("1919");
    };
    opponent->Deliver("0105");
    QCOMPARE(window.closeCount, 1);
    QCOMPARE(window.notices, (QStringList{kLocked, kLost}));
    QCOMPARE(window.stones.size(), std::size_t(10));
    QCOMPARE(window.stones.back(), (Stone{1, 5, Black}));
    QCOMPARE(match->GetBoard().CellAt(19, 19), Empty);
    QCOMPARE(errors, QStringList());
}

QTEST_GUILESS_MAIN(MatchTest)
#include "match_test.moc"
