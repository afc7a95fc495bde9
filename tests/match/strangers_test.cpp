#include <QElapsedTimer>
#include <QtTest>
#include <string>
#include <vector>

#include "match/match.h"
#include "tests/support/in_process_match.h"
#include "toolkit/core/exception_guard.h"

namespace {

const QString Waiting = QStringLiteral("等待对方连接");
const QString NotConnected = QStringLiteral("没有连接，不能行棋。");
const QString ResetReport = QStringLiteral("Asynchronous socket error 104");
const QString PeerName = QStringLiteral("peer.example");
const QString StrangerName = QStringLiteral("stranger.example");

using Status = FakeMatchWindow::Status;

QString HostLine(const QString& event, const QString& name = PeerName) {
    return QStringLiteral("主机") + name + event;
}

QString FoldedLine(int count) {
    return QStringLiteral("另有%1条记录未列出").arg(count);
}

}  // namespace

// Connections that are not the game's, as match play meets them on the twin of the network: a
// stranger who sat down and left before anyone moved frees the seat, a stranger's failure is
// never reported, and strangers' lines fold under a flood while the game's never do.
class StrangersTest : public QObject, InProcessMatch {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void strangerWhoLeavesBeforeTheFirstMoveFreesTheSeat_data();
    void strangerWhoLeavesBeforeTheFirstMoveFreesTheSeat();
    void refusedConnectionsFailureIsListedNotReported();
    void guestsHostBreakingOffIsReportedOnALineOfItsOwn();

    // A flood of refused connections: the first strangers' lines are listed, the rest counted,
    // and the count stands before the game's next line, or once they are quiet.
    void strangersLinesFoldUnderAFloodAndTheGamesNever();
    void foldedCountIsListedOnceTheStrangersAreQuiet();
    // A flood of strangers who each sit down and leave: the opponent's "已经连接", folded
    // among theirs, comes before its first move.
    void opponentsLineFoldedInAFloodComesBeforeTheFirstMove();

private:
    void StartHost();
    void Play(int column, int row) {
        Guard([&] { match->PlayLocalMove(column, row); });
    }
    // Refused connections that close, in an orderly way or by a reset, one after the other.
    void RefusedCome(int count);
    int CountLines(const QString& text) const { return int(window.StatusTexts().count(text)); }

};

void StrangersTest::init() {
    MakeMatch();
}

void StrangersTest::cleanup() {
    FreeMatch();
}

void StrangersTest::StartHost() {
    Guard([&] { match->FormShow(Role::Host); });
    QCOMPARE(window.StatusTexts(), QStringList{Waiting});
}

void StrangersTest::RefusedCome(int count) {
    for (int i = 0; i < count; ++i) {
        DirectPeer& latecomer = network->Accept(StrangerName);
        QCOMPARE(latecomer.Sent(), std::string("ERROR"));
        if (i % 2 == 0) {
            latecomer.PeerCloses();
        } else {
            latecomer.BreaksOff(104);
        }
    }
}

void StrangersTest::strangerWhoLeavesBeforeTheFirstMoveFreesTheSeat_data() {
    QTest::addColumn<bool>("breaksOff");
    QTest::addColumn<QString>("leaving");
    QTest::newRow("closes") << false << QStringLiteral("下线");
    QTest::newRow("breaks off") << true << QStringLiteral("连接中断");
}

void StrangersTest::strangerWhoLeavesBeforeTheFirstMoveFreesTheSeat() {
    QFETCH(bool, breaksOff);
    QFETCH(QString, leaving);
    StartHost();
    DirectPeer& stranger = network->Accept(StrangerName);
    QVERIFY(match->State().Connected);
    QVERIFY(!network->announcing);
    if (breaksOff) {
        stranger.BreaksOff(104);
    } else {
        stranger.PeerCloses();
    }
    QCOMPARE(window.StatusTexts(), (QStringList{Waiting, HostLine("已经连接", StrangerName),
                                                HostLine(leaving, StrangerName)}));
    QCOMPARE(errors, QStringList());
    QVERIFY(!match->State().Connected);
    QVERIFY(network->announcing);
    Play(3, 3);
    QCOMPARE(window.notices, QStringList{NotConnected});

    // The next connection is the opponent, and once a move is made it holds its seat: it
    // is the opponent until the end, and a newcomer is refused.
    DirectPeer& guest = network->Accept(PeerName);
    QCOMPARE(guest.Sent(), std::string());
    QCOMPARE(window.statuses.back(), (Status{HostLine("已经连接"), NetworkIcon}));
    QVERIFY(!network->announcing);
    Play(10, 10);
    QCOMPARE(guest.TakeSent(), std::string("1010"));
    guest.Deliver("0909");
    QCOMPARE(window.StatusTexts().back(), QStringLiteral("(9,9)"));
    guest.PeerCloses();
    QCOMPARE(window.StatusTexts().back(), HostLine("下线"));
    QVERIFY(match->State().Connected);
    QCOMPARE(network->Accept(PeerName).Sent(), std::string("ERROR"));
    QCOMPARE(errors, QStringList());
}

void StrangersTest::refusedConnectionsFailureIsListedNotReported() {
    StartHost();
    DirectPeer& opponent = network->Accept(PeerName);
    Play(1, 1);
    network->Accept(StrangerName).BreaksOff(104);
    QCOMPARE(errors, QStringList());
    QCOMPARE(window.StatusTexts().mid(3),
             (QStringList{HostLine("连接失败", StrangerName), HostLine("连接中断", StrangerName)}));
    opponent.Deliver("0202");
    QCOMPARE(window.stones.size(), std::size_t(2));
    QCOMPARE(match->State().OpponentSocket, opponent.Id());
}

void StrangersTest::guestsHostBreakingOffIsReportedOnALineOfItsOwn() {
    Guard([&] { match->FormShow(Role::Guest); });
    DirectPeer& host = network->Establish();
    host.Deliver("0101");
    host.BreaksOff(104);
    QCOMPARE(errors, QStringList{ResetReport});
    QCOMPARE(window.StatusTexts(),
             (QStringList{QStringLiteral("已经连接，可以开始"), QStringLiteral("(1,1)"),
                          QStringLiteral("主机连接中断")}));
    Play(2, 2);
    QCOMPARE(window.notices, QStringList{NotConnected});
}

void StrangersTest::strangersLinesFoldUnderAFloodAndTheGamesNever() {
    constexpr int Refused = 120;
    StartHost();
    DirectPeer& opponent = network->Accept(PeerName);
    opponent.Deliver("0101");
    RefusedCome(Refused);
    // Room for the first lines; the rest wait to be counted.
    const int listed = StrangerLinesAtOnce - 1;  // the opponent's "已经连接" took room too
    QCOMPARE(window.statuses.size(), std::size_t(3 + listed));
    QCOMPARE(errors, QStringList());

    Play(10, 10);
    const QStringList lines = window.StatusTexts();
    QCOMPARE(lines.size(), 3 + listed + 2);
    QCOMPARE(lines[lines.size() - 2], FoldedLine(2 * Refused - listed));
    QCOMPARE(lines.back(), QStringLiteral("(10,10)"));
    // The opponent's end is the game's own line, however many strangers came.
    opponent.BreaksOff(104);
    QCOMPARE(window.StatusTexts().back(), HostLine("连接中断"));
    QCOMPARE(errors, QStringList{ResetReport});
}

void StrangersTest::foldedCountIsListedOnceTheStrangersAreQuiet() {
    StartHost();
    DirectPeer& opponent = network->Accept(PeerName);
    opponent.Deliver("0101");
    RefusedCome(StrangerLinesAtOnce);
    const std::size_t listed = window.statuses.size();
    QTest::qWait(FoldedQuietMilliseconds / 2);  // a while of quiet, but not a whole one
    RefusedCome(1);  // not quiet yet: the count waits a whole while after these lines
    QElapsedTimer sinceTheLast;
    sinceTheLast.start();
    QTRY_COMPARE(window.statuses.size(), listed + 1);
    // A coarse timer may fire a little early.
    QVERIFY2(sinceTheLast.elapsed() >= FoldedQuietMilliseconds * 9 / 10,
             qPrintable(QString::number(sinceTheLast.elapsed())));
    QCOMPARE(window.statuses.back(), (Status{FoldedLine(StrangerLinesAtOnce + 3), NetworkIcon}));
}

void StrangersTest::opponentsLineFoldedInAFloodComesBeforeTheFirstMove() {
    constexpr int Strangers = 120;
    StartHost();
    for (int i = 0; i < Strangers; ++i) {
        network->Accept(StrangerName).PeerCloses();
    }
    QCOMPARE(window.statuses.size(), std::size_t(1 + StrangerLinesAtOnce));
    QVERIFY(!match->State().Connected);

    DirectPeer& guest = network->Accept(PeerName);
    QCOMPARE(guest.Sent(), std::string());
    QCOMPARE(window.statuses.size(), std::size_t(1 + StrangerLinesAtOnce));
    guest.Deliver("0101");
    QCOMPARE(window.StatusTexts().mid(1 + StrangerLinesAtOnce),
             (QStringList{FoldedLine(2 * Strangers - StrangerLinesAtOnce), HostLine("已经连接"),
                          QStringLiteral("(1,1)")}));
    QCOMPARE(CountLines(HostLine("已经连接", StrangerName)), StrangerLinesAtOnce / 2);
    QCOMPARE(errors, QStringList());
}

QTEST_GUILESS_MAIN(StrangersTest)
#include "strangers_test.moc"
