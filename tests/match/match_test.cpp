#include "match/match.h"

#include <QSysInfo>
#include <QtTest>
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "rules/move_message.h"
#include "tests/support/in_process_match.h"
#include "toolkit/core/exception_guard.h"

namespace {

const QString Waiting = QStringLiteral("等待对方连接");
const QString Occupied = QStringLiteral("此处已有棋子。");
const QString Locked = QStringLiteral("你已经落子。在对方没有落子之前，你不能继续行棋。");
const QString NotConnected = QStringLiteral("没有连接，不能行棋。");
const QString Won = QStringLiteral("恭喜你，你已经胜出！！！");
const QString Lost = QStringLiteral("你输了，请再接再厉！！！");
const QString Refused = QStringLiteral("服务器拒绝连接，程序即将关闭。");
const QString GuestConnected = QStringLiteral("已经连接，可以开始");
const QString Draw = QStringLiteral("双方同时落子，胜负难分，本局和棋！！！");
const QString SameCell = QStringLiteral("对方与你同时在此落子，以黑棋为准，请重新落子。");
// The name the peers' addresses look up to.
const QString PeerName = QStringLiteral("peer.example");

using Stone = FakeMatchWindow::Stone;
using Status = FakeMatchWindow::Status;

QString HostLine(const QString& event, const QString& name = PeerName) {
    return QStringLiteral("主机") + name + event;
}

// One of two copies that play each other in process: its window, its twin of the network and
// its match, and the connection on which it hears the other copy.
struct Copy {
    FakeMatchWindow window;
    DirectTransport network;
    Match match{window, network, GamePort};
    DirectPeer* link = nullptr;

    void Play(const Move& move) {
        Guard([&] { match.PlayLocalMove(move.column, move.row); });
    }
    // What this copy has sent and the other has not received yet arrives there, in one read.
    void SendTo(Copy& other) {
        const std::string bytes = link->TakeSent();
        if (!bytes.empty()) {
            other.link->Deliver(bytes);
        }
    }
};

// "column,row"
Move CellOf(const QString& text) {
    const QStringList numbers = text.split(',');
    return {numbers[0].toInt(), numbers[1].toInt()};
}

QChar Mark(CellValue value) {
    return value == Black ? 'B' : value == White ? 'W' : '.';
}

// One line per row: "B", "W" or "." for each column.
QStringList Picture(const Board& board) {
    QStringList rows;
    for (int row = 1; row <= Board::Size; ++row) {
        QString line;
        for (int column = 1; column <= Board::Size; ++column) {
            line += Mark(board.CellAt(column, row));
        }
        rows << line;
    }
    return rows;
}

// The board as the window shows it: each cell with the last stone drawn on it.
QStringList Picture(const FakeMatchWindow& window) {
    Board drawn;
    for (const FakeMatchWindow::Stone& stone : window.stones) {
        drawn.SetCell(stone.column, stone.row, stone.value);
    }
    return Picture(drawn);
}

// How the two crossing moves reach the other copies.
enum class Arrival { HostsFirst, GuestsFirst, UnderTheNotices };

}  // namespace

// Match play against peers played in process on the twin of the network: every event is
// delivered when the test says, so nothing waits and no port is used.
class MatchTest : public QObject, InProcessMatch {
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
    void bothOnTheSameCellLeaveTheHostsStone();
    void movesArriveWhateverTheReadsCutThem();
    void textThatIsNotAMoveIsReportedAndDropsTheRest();
    void movesOutsideTheBoardNeverReachIt();
    void movesNoPeerKeepingItsLockCouldSendAreRefused_data();
    void movesNoPeerKeepingItsLockCouldSendAreRefused();
    void afterOurFiveOnlyAMoveThatCrossedItIsApplied_data();
    void afterOurFiveOnlyAMoveThatCrossedItIsApplied();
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

    // A host and a guest, each playing its opponent's moves as the other sends them
    void crossingMovesLeaveBothCopiesAlike_data();
    void crossingMovesLeaveBothCopiesAlike();

private:
    void StartHost();
    // Starts a host and connects an opponent to it.
    void StartHostWithOpponent();
    void StartGuest();
    // Four stones each, answered in turn: ours along row 1, the opponent's along row 2.
    void PlayFourEach();
    // Each step "@column,row" is a local move; any other is one read from the opponent.
    void PlaySteps(const QStringList& steps);
    void Play(int column, int row) {
        Guard([&] { match->PlayLocalMove(column, row); });
    }

    // The host's opponent, or the guest's host.
    DirectPeer* opponent = nullptr;
};

void MatchTest::init() {
    MakeMatch();
}

void MatchTest::cleanup() {
    FreeMatch();
}

void MatchTest::StartHost() {
    Guard([&] { match->FormShow(Role::Host); });
    QCOMPARE(errors, QStringList());
    QCOMPARE(network->listenedPort, GamePort);
    QCOMPARE(window.statuses, (std::vector<Status>{{Waiting, WaitingIcon}}));
}

void MatchTest::StartHostWithOpponent() {
    StartHost();
    opponent = &network->Accept(PeerName);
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

void MatchTest::PlaySteps(const QStringList& steps) {
    for (const QString& step : steps) {
        if (step.startsWith('@')) {
            const QStringList cell = step.mid(1).split(',');
            Play(cell[0].toInt(), cell[1].toInt());
            continue;
        }
        // Each read is taken as a move, or reported.
        const int seen = match->State().ReceivedMoves + int(errors.size());
        opponent->Deliver(step.toStdString());
        QVERIFY(match->State().ReceivedMoves + int(errors.size()) > seen);
    }
}

void MatchTest::StartGuest() {
    Guard([&] { match->FormShow(Role::Guest); });
    QCOMPARE(network->connectedPort, GamePort);
    opponent = &network->Host();
}

void MatchTest::hostRefusesMovesUntilAnOpponentHasConnected() {
    StartHost();
    Play(3, 3);
    QCOMPARE(window.notices, QStringList{NotConnected});
    QVERIFY(window.stones.empty());
    QCOMPARE(window.statuses.size(), std::size_t(1));
    QCOMPARE(match->GetBoard().CellAt(3, 3), Empty);
    QVERIFY(!match->State().MovePending);
}

void MatchTest::hostTakesTheFirstConnectionAndRefusesEveryLaterOne() {
    StartHostWithOpponent();

    DirectPeer& latecomer = network->Accept(PeerName);
    QCOMPARE(latecomer.Sent(), std::string("ERROR"));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("连接失败")), NetworkIcon}));
    QCOMPARE(match->State().OpponentSocket, opponent->Id());
    QVERIFY(opponent->Connected());

    latecomer.PeerCloses();
    QCOMPARE(window.statuses.size(), std::size_t(4));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("下线")), NetworkIcon}));

    // The match goes on with the first opponent.
    Play(10, 10);
    QCOMPARE(opponent->Sent(), std::string("1010"));
    QCOMPARE(opponent->Sent().find("ERROR"), std::string::npos);
    QCOMPARE(errors, QStringList());
}

void MatchTest::textOnARefusedConnectionIsNeverAMove() {
    StartHostWithOpponent();
    DirectPeer& latecomer = network->Accept(PeerName);
    QCOMPARE(latecomer.Sent(), std::string("ERROR"));

    latecomer.Deliver("0707");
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
    QCOMPARE(match->State().OpponentSocket, NoConnection);
    QVERIFY(match->State().Connected);
    QCOMPARE(window.notices, QStringList());

    // No one would receive the stone, nor answer the one before it.
    Play(4, 4);
    QCOMPARE(window.notices, QStringList{NotConnected});
    QCOMPARE(window.stones.size(), std::size_t(1));

    DirectPeer& newcomer = network->Accept(PeerName);
    QCOMPARE(newcomer.Sent(), std::string("ERROR"));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("连接失败")), NetworkIcon}));
    newcomer.Deliver("0505");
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
    QCOMPARE(window.notices, QStringList{Locked});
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
    QCOMPARE(window.notices, QStringList{Occupied});
    Play(6, 6);
    QCOMPARE(window.notices, (QStringList{Occupied, Locked}));

    // A full board is no end: every cell just answers that it is taken.
    opponent->Deliver("0606");
    QCOMPARE(window.stones.size(), std::size_t(2));
    Play(6, 6);
    QCOMPARE(window.notices.back(), Occupied);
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

// Each copy had placed its stone before the other's arrived; both keep the host's.
void MatchTest::bothOnTheSameCellLeaveTheHostsStone() {
    // The host keeps its stone and lists nothing more; the opponent's move counts as played.
    StartHostWithOpponent();
    Play(5, 5);
    opponent->Deliver("0505");
    QCOMPARE(window.stones, (std::vector<Stone>{{5, 5, Black}}));
    QCOMPARE(match->GetBoard().CellAt(5, 5), Black);
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(5,5)"), BlackStoneIcon}));
    QCOMPARE(window.notices, QStringList());
    QVERIFY(!match->State().MovePending);

    // The guest draws the host's stone over its own, says so on a line and in a notice, and may
    // move again.
    cleanup();
    init();
    StartGuest();
    network->Establish();
    Play(5, 5);
    opponent->Deliver("0505");
    QCOMPARE(window.stones, (std::vector<Stone>{{5, 5, White}, {5, 5, Black}}));
    QCOMPARE(match->GetBoard().CellAt(5, 5), Black);
    QCOMPARE(window.statuses.back(), (Status{QStringLiteral("(5,5)双方同时落子"), BlackStoneIcon}));
    QCOMPARE(window.notices, QStringList{SameCell});
    QVERIFY(!match->State().MovePending);
    QCOMPARE(window.closeCount, 0);
    QCOMPARE(errors, QStringList());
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
    // It had not seen our stone there: the move crossed ours, and counts though ours stands.
    QTest::newRow("a move onto our stone counts as its move")
        << QStringList{"@9,9", "0909", "0101", "0102"} << std::vector<Stone>{{1, 1, White}}
        << QStringList{QStringLiteral("Received move (1,2) is out of turn")};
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
    PlaySteps(steps);
    if (QTest::currentTestFailed()) {
        return;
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

void MatchTest::afterOurFiveOnlyAMoveThatCrossedItIsApplied_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("underTheNotice");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<std::vector<Stone>>("applied");
    // Ours along row 1, the opponent's along row 2; our fifth stone, (5,1), makes five.
    const QStringList weLead{"@1,1", "0102", "@2,1", "0202", "@3,1", "0302", "@4,1", "0402"};
    const QStringList theyLead{"0102", "@1,1", "0202", "@2,1", "0302",
                               "@3,1", "0402", "@4,1", "0602"};
    for (const bool underTheNotice : {true, false}) {
        const char* when = underTheNotice ? "under the notice" : "after it";
        // The opponent had our four stones only when it moved.
        QTest::addRow("the move that crossed ours, and nothing after it, %s", when)
            << weLead << underTheNotice << QStringList{"0902", "1002"}
            << std::vector<Stone>{{9, 2, White}};
        QTest::addRow("the same in one read, %s", when)
            << weLead << underTheNotice << QStringList{"09021002"}
            << std::vector<Stone>{{9, 2, White}};
        // Its lock held it until our fifth arrived: nothing it sends can have crossed that.
        QTest::addRow("none when the opponent was a move ahead, %s", when)
            << theyLead << underTheNotice << QStringList{"0702"} << std::vector<Stone>{};
    }
}

void MatchTest::afterOurFiveOnlyAMoveThatCrossedItIsApplied() {
    QFETCH(QStringList, steps);
    QFETCH(bool, underTheNotice);
    QFETCH(QStringList, reads);
    QFETCH(std::vector<Stone>, applied);
    StartHostWithOpponent();
    PlaySteps(steps);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(window.stones.size(), std::size_t(steps.size()));
    const auto deliver = [&] {
        for (const QString& read : reads) {
            opponent->Deliver(read.toStdString());
        }
    };
    if (underTheNotice) {
        window.whileNoticeIsUp = deliver;
    }
    Play(5, 1);
    if (!underTheNotice) {
        deliver();
    }
    QCOMPARE(window.notices, QStringList{Won});
    QCOMPARE(window.closeCount, 1);
    const std::vector<Stone> afterTheFive(window.stones.begin() + qsizetype(steps.size()) + 1,
                                          window.stones.end());
    QCOMPARE(afterTheFive, applied);
    // Nor does a press change anything while the window waits to close.
    Play(6, 6);
    QCOMPARE(window.notices, QStringList{Won});
    QCOMPARE(match->GetBoard().CellAt(6, 6), Empty);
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
    QCOMPARE(window.notices, QStringList{Won});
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
    QCOMPARE(window.notices, QStringList{Lost});
    QCOMPARE(window.closeCount, 1);
}

void MatchTest::opponentResetIsReportedAndLeavesNoDanglingSocket() {
    StartHostWithOpponent();
    opponent->Deliver("0101");
    opponent->BreaksOff(104);
    QCOMPARE(errors, QStringList{QStringLiteral("Asynchronous socket error 104")});
    QCOMPARE(match->State().OpponentSocket, NoConnection);
    // Not the "gone" line of an orderly close, but one of its own.
    QCOMPARE(window.statuses.size(), std::size_t(4));
    QCOMPARE(window.statuses.back(), (Status{HostLine(QStringLiteral("连接中断")), NetworkIcon}));
    Play(3, 3);
    QCOMPARE(window.notices, QStringList{NotConnected});
}

void MatchTest::portInUseIsReportedAndNothingListens() {
    network->listenFailure = "Windows socket error: Address already in use (98), on API 'bind'";
    Guard([&] { match->FormShow(Role::Host); });
    QCOMPARE(errors, QStringList{QStringLiteral(
                         "Windows socket error: Address already in use (98), on API 'bind'")});
    QVERIFY(window.statuses.empty());
}

// The names come late, from lookups in the background, and here in the reverse order of their
// connections: the board never waits for them, and the lines keep the order of their events,
// each waiting with those behind it until its name is known.
void MatchTest::hostsLinesKeepTheOrderOfTheirEventsWhileTheNamesComeLate() {
    StartHost();
    opponent = &network->Accept(QString(), false);
    QVERIFY(match->State().Connected);
    opponent->Deliver("0101");
    QCOMPARE(window.stones, (std::vector<Stone>{{1, 1, White}}));
    Play(2, 2);
    QCOMPARE(opponent->Sent(), std::string("0202"));
    DirectPeer& latecomer = network->Accept(QString(), false);
    QCOMPARE(latecomer.Sent(), std::string("ERROR"));
    latecomer.PeerCloses();
    QCOMPARE(window.StatusTexts(), QStringList{Waiting});

    latecomer.NameFound(QStringLiteral("late.example"));
    QCOMPARE(window.StatusTexts(), QStringList{Waiting});
    opponent->NameFound(PeerName);
    QCOMPARE(
        window.statuses,
        (std::vector<Status>{{Waiting, WaitingIcon},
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
    network->Accept(PeerName);
    QVERIFY(match->State().Connected);
    QVERIFY(!network->announcing);

    QCOMPARE(network->Accept(PeerName).Sent(), std::string("ERROR"));
    QVERIFY(!network->announcing);
}

void MatchTest::onlyAListeningHostIsAnnounced() {
    network->listenFailure = "Windows socket error: Address already in use (98), on API 'bind'";
    Guard([&] { match->FormShow(Role::Host); });
    QCOMPARE(errors.size(), 1);
    QVERIFY(!network->announcing);

    DirectTransport guestsNetwork;
    Match guest(window, guestsNetwork, GamePort);
    Guard([&] { guest.FormShow(Role::Guest); });
    QVERIFY(!guestsNetwork.announcing);
}

void MatchTest::guestPlaysAgainstAHost() {
    StartGuest();
    QVERIFY(window.statuses.empty());  // nothing until the connection stands
    network->Establish();
    const std::vector<Status> connected{{GuestConnected, NetworkIcon}};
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
    QVERIFY(!opponent->Connected());
    QCOMPARE(window.notices, QStringList());
    Play(1, 1);
    QCOMPARE(window.notices, QStringList{NotConnected});
    QCOMPARE(window.stones.size(), std::size_t(2));
    QCOMPARE(errors, QStringList());
}

void MatchTest::guestRefusesMovesWhileNotConnected() {
    StartGuest();
    Play(2, 2);  // still connecting
    QCOMPARE(window.notices, QStringList{NotConnected});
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
        {{"ERROR"}, {Refused}, {}},
        {{"ER", "ROR"}, {Refused}, {}},
        {{"ERRO", "R"}, {Refused}, {}},
        {{"ERRORX"}, {}, {QStringLiteral("'ER' is not a valid integer value")}},
        {{"error"}, {}, {QStringLiteral("'er' is not a valid integer value")}},
        {{"0312ERROR"}, {Refused}, {}},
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
    QCOMPARE(window.notices, QStringList{Locked});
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
    QCOMPARE(window.notices, (QStringList{Locked, Lost}));
    QCOMPARE(window.stones.size(), std::size_t(10));
    QCOMPARE(window.stones.back(), (Stone{1, 5, Black}));
    QCOMPARE(match->GetBoard().CellAt(19, 19), Empty);
    QCOMPARE(errors, QStringList());
}

void MatchTest::crossingMovesLeaveBothCopiesAlike_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("hostMove");
    QTest::addColumn<QString>("guestMove");
    QTest::addColumn<Arrival>("arrival");
    QTest::addColumn<QStringList>("hostNotices");
    QTest::addColumn<QStringList>("guestNotices");
    // Each lock lets its player move again before the other only while all their moves have
    // crossed: the setup is rounds "host's cell/guest's cell" in which both move at once.
    // Black along row 1, white along row 2: (5,1) makes black's five, (5,2) white's.
    const QStringList fourEach{"1,1/1,2", "2,1/2,2", "3,1/3,2", "4,1/4,2"};
    // Black along row 1, white down column 5: (5,1) makes both fives.
    const QStringList crossedLines{"1,1/5,2", "2,1/5,3", "3,1/5,4", "4,1/5,5"};
    const QStringList none;
    const QStringList won{Won};
    const QStringList lost{Lost};
    const QStringList drawn{Draw};
    const QStringList wonThenDrawn{Won, Draw};
    const auto rows = [](const char* name, const QStringList& setup, const char* hostMove,
                         const char* guestMove, const QStringList& hostNotices,
                         const QStringList& guestNotices) {
        const std::pair<Arrival, const char*> arrivals[] = {
            {Arrival::HostsFirst, "the host's move arrives first"},
            {Arrival::GuestsFirst, "the guest's move arrives first"},
            {Arrival::UnderTheNotices, "each arrives while the notice of a press is up"}};
        for (const auto& [arrival, how] : arrivals) {
            QTest::addRow("%s; %s", name, how) << setup << QString(hostMove) << QString(guestMove)
                                               << arrival << hostNotices << guestNotices;
        }
    };
    rows("different cells", fourEach, "10,10", "11,11", none, none);
    rows("the same cell", fourEach, "10,10", "10,10", none, QStringList{SameCell});
    rows("the same cell at the start", none, "10,10", "10,10", none, QStringList{SameCell});
    rows("the same cell, which would make white's five", fourEach, "5,2", "5,2", drawn,
         wonThenDrawn);
    rows("the same cell, which makes black's five", fourEach, "5,1", "5,1", won, lost);
    rows("the same cell, which makes both fives", crossedLines, "5,1", "5,1", wonThenDrawn,
         wonThenDrawn);
    rows("black's five and a white move", fourEach, "5,1", "10,10", won, lost);
    rows("white's five and a black move", fourEach, "10,10", "5,2", lost, won);
    rows("both fives", fourEach, "5,1", "5,2", wonThenDrawn, wonThenDrawn);
}

// Both players move before either has the other's move: the two copies end with one board and
// one outcome, whatever order the moves arrive in.
void MatchTest::crossingMovesLeaveBothCopiesAlike() {
    QFETCH(QStringList, setup);
    QFETCH(QString, hostMove);
    QFETCH(QString, guestMove);
    QFETCH(Arrival, arrival);
    QFETCH(QStringList, hostNotices);
    QFETCH(QStringList, guestNotices);
    // Only the end of the game brings the host a notice.
    const bool over = !hostNotices.isEmpty();
    Copy host;
    Copy guest;
    Guard([&] { host.match.FormShow(Role::Host); });
    host.link = &host.network.Accept(PeerName);
    Guard([&] { guest.match.FormShow(Role::Guest); });
    guest.link = &guest.network.Establish();
    for (const QString& round : setup) {
        host.Play(CellOf(round.section('/', 0, 0)));
        guest.Play(CellOf(round.section('/', 1, 1)));
        host.SendTo(guest);
        guest.SendTo(host);
    }
    QCOMPARE(host.window.stones.size(), std::size_t(2 * setup.size()));
    QCOMPARE(Picture(host.match.GetBoard()), Picture(guest.match.GetBoard()));

    const Move hostCell = CellOf(hostMove);
    const Move guestCell = CellOf(guestMove);
    switch (arrival) {
        case Arrival::HostsFirst:
            host.Play(hostCell);
            guest.Play(guestCell);
            host.SendTo(guest);
            guest.SendTo(host);
            break;
        case Arrival::GuestsFirst:
            host.Play(hostCell);
            guest.Play(guestCell);
            guest.SendTo(host);
            host.SendTo(guest);
            break;
        case Arrival::UnderTheNotices:
            // The guest presses while the host's notice is up, and each move arrives while the
            // notice of the receiver's own press is still up.
            guest.window.whileNoticeIsUp = [&] { host.SendTo(guest); };
            host.window.whileNoticeIsUp = [&] {
                guest.Play(guestCell);
                guest.SendTo(host);
            };
            host.Play(hostCell);
            for (Copy* copy : {&host, &guest}) {
                if (copy->window.whileNoticeIsUp) {
                    std::exchange(copy->window.whileNoticeIsUp, nullptr)();
                }
            }
            break;
    }
    QCOMPARE(errors, QStringList());
    QCOMPARE(Picture(host.match.GetBoard()), Picture(guest.match.GetBoard()));
    QCOMPARE(Picture(host.window), Picture(host.match.GetBoard()));
    QCOMPARE(Picture(guest.window), Picture(guest.match.GetBoard()));
    QCOMPARE(host.match.GetBoard().CellAt(hostCell.column, hostCell.row), Black);
    QCOMPARE(host.match.GetBoard().CellAt(guestCell.column, guestCell.row),
             hostMove == guestMove ? Black : White);
    QCOMPARE(host.window.notices, hostNotices);
    QCOMPARE(guest.window.notices, guestNotices);
    QCOMPARE(host.window.closeCount, over ? 1 : 0);
    QCOMPARE(guest.window.closeCount, over ? 1 : 0);

    if (over) {
        // Whatever comes later is not applied, and the game ends once.
        host.link->Deliver("1919");
        guest.link->Deliver("1919");
        QCOMPARE(host.match.GetBoard().CellAt(19, 19), Empty);
        QCOMPARE(guest.match.GetBoard().CellAt(19, 19), Empty);
        QCOMPARE(host.window.notices, hostNotices);
        QCOMPARE(guest.window.notices, guestNotices);
        QCOMPARE(host.window.closeCount + guest.window.closeCount, 2);
    } else {
        // Both may move again, and their moves may cross again.
        host.Play({15, 15});
        guest.Play({16, 16});
        host.SendTo(guest);
        guest.SendTo(host);
        QCOMPARE(Picture(host.match.GetBoard()), Picture(guest.match.GetBoard()));
        QCOMPARE(guest.match.GetBoard().CellAt(15, 15), Black);
        QCOMPARE(host.match.GetBoard().CellAt(16, 16), White);
        QCOMPARE(host.window.notices, hostNotices);
        QCOMPARE(guest.window.notices, guestNotices);
    }
    QCOMPARE(errors, QStringList());
}

QTEST_GUILESS_MAIN(MatchTest)
#include "match_test.moc"
