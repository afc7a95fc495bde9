#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/event_loop_caught_up.h"
#include "tests/support/loopback_match.h"
#include "tests/support/peer_process.h"

namespace {

using Stone = FakeMatchWindow::Stone;
using Reports = std::vector<std::string>;

const QString NotConnected = QStringLiteral("没有连接，不能行棋。");
const QString Lost = QStringLiteral("你输了，请再接再厉！！！");
const std::string ResetReport = "Asynchronous socket error 104";

}  // namespace

class AbruptEndTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // A refused peer that breaks off, whenever it does so, is listed and never reported: the
    // player has no business with it. The opponent's connection and the match are untouched
    // and the refused connection's object is freed.
    void refusedPeerThatBreaksOffIsListedNotReported_data();
    void refusedPeerThatBreaksOffIsListedNotReported();

    // A refused peer that left in an orderly way before the host took its connection is
    // refused and listed like any other, with its name read from the connection as it came;
    // the address of a connection already gone is no failure.
    void refusedPeerThatLeftBeforeTheHostTookItIsListedNotReported();

    // The opponent resets right after its winning move and one more: the five ends the game,
    // nothing after it is applied, and the break-off has its line and its report.
    void opponentResetRightAfterItsFiveIsListedAndReported();

    // A peer program killed mid-game: with nothing unread its system closes in an orderly
    // way, with a move unread it resets. The survivor goes on as its role says, and refuses
    // every later press.
    void survivorOfAKilledPeerGoesOnAsItsRoleSays_data();
    void survivorOfAKilledPeerGoesOnAsItsRoleSays();

private:
    // A host whose opponent, an in-process peer, has made a move that the host answered.
    void StartHostWithOpponent();

    std::unique_ptr<LoopbackMatch> copy;
    std::unique_ptr<RawPeer> opponent;
};

void AbruptEndTest::init() {
    copy = std::make_unique<LoopbackMatch>();
}

void AbruptEndTest::cleanup() {
    opponent.reset();
    copy.reset();
}

void AbruptEndTest::StartHostWithOpponent() {
    copy->StartHost();
    opponent = std::make_unique<RawPeer>("127.0.0.1", copy->Port());
    QVERIFY(copy->WaitForLines(2));
    QCOMPARE(copy->window.StatusTexts().back(), LoopbackHostLine(QStringLiteral("已经连接")));
    opponent->Send("0101");
    QVERIFY(copy->WaitForStones(1));
    copy->Play(10, 10);
    QCOMPARE(opponent->Read(4), std::string("1010"));
}

void AbruptEndTest::refusedPeerThatBreaksOffIsListedNotReported_data() {
    QTest::addColumn<QString>("how");
    // Refused, then the reset reaches the open connection.
    QTest::newRow("resets after reading its refusal") << "read";
    // As a port scan or a person's nc does: its close turns into a reset.
    QTest::newRow("closes with its refusal unread") << "unread";
    // Gone before the host took it: sending the refusal fails.
    QTest::newRow("resets before the host took it") << "early";
}

void AbruptEndTest::refusedPeerThatBreaksOffIsListedNotReported() {
    QFETCH(QString, how);
    StartHostWithOpponent();
    const QStringList linesBefore = copy->window.StatusTexts();
    const ConnectionId opponentSocket = copy->match.State().OpponentSocket;

    RawPeer latecomer("127.0.0.1", copy->Port());
    if (how == "read") {
        QCOMPARE(latecomer.Read(5), std::string("ERROR"));
    }
    if (how != "early") {
        QTRY_COMPARE(copy->server.ConnectionCount(), 2);  // refused: the word has been sent
    }
    if (how == "unread") {
        latecomer.Close();
    } else {
        latecomer.Reset();
    }
    const QStringList lines{LoopbackHostLine(QStringLiteral("连接失败")),
                            LoopbackHostLine(QStringLiteral("连接中断"))};
    QTRY_COMPARE(copy->window.StatusTexts(), linesBefore + lines);  // lines wait for the name
    QTRY_COMPARE(copy->server.ConnectionCount(), 1);
    QCOMPARE(copy->match.State().OpponentSocket, opponentSocket);

    // The match goes on: a move each way.
    opponent->Send("0202");
    QVERIFY(copy->WaitForStones(3));
    copy->Play(11, 11);
    QCOMPARE(opponent->Read(4), std::string("1111"));
    QCOMPARE(copy->window.notices, QStringList());
    QCOMPARE(copy->capture.reports, Reports{});
}

void AbruptEndTest::refusedPeerThatLeftBeforeTheHostTookItIsListedNotReported() {
    StartHostWithOpponent();
    const QStringList linesBefore = copy->window.StatusTexts();
    RawPeer("127.0.0.1", copy->Port()).Close();  // no event runs before it has gone
    const QStringList refusedAndGone = {LoopbackHostLine(QStringLiteral("连接失败")),
                                        LoopbackHostLine(QStringLiteral("下线"))};
    QTRY_COMPARE(copy->window.StatusTexts(), linesBefore + refusedAndGone);
    QTRY_COMPARE(copy->server.ConnectionCount(), 1);
    QCOMPARE(copy->capture.reports, Reports{});
}

void AbruptEndTest::opponentResetRightAfterItsFiveIsListedAndReported() {
    StartHostWithOpponent();
    opponent->Send("0102");
    QVERIFY(copy->WaitForStones(3));
    copy->Play(10, 12);
    opponent->Send("0103");
    QVERIFY(copy->WaitForStones(5));
    copy->Play(10, 14);
    opponent->Send("0104");
    QVERIFY(copy->WaitForStones(7));
    copy->Play(10, 16);
    // The five, and one more move in the same read, which comes after the end; then the
    // reset, before the host has read any of it.
    opponent->Send(
        "0105"
        "1919");
    opponent->Reset();
    QVERIFY(copy->WaitForReports(1));
    QCOMPARE(copy->capture.reports, Reports{ResetReport});
    QCOMPARE(copy->window.notices, QStringList{Lost});
    QCOMPARE(copy->window.closeCount, 1);
    QCOMPARE(copy->window.stones.back(), (Stone{1, 5, White}));
    QTRY_COMPARE(
        copy->window.StatusTexts().mid(copy->window.statuses.size() - 2),
        (QStringList{QStringLiteral("(1,5)"), LoopbackHostLine(QStringLiteral("连接中断"))}));
    QCOMPARE(copy->match.State().OpponentSocket, NoConnection);
    QTRY_COMPARE(copy->server.ConnectionCount(), 0);
    // The game is over: a press changes nothing while the window waits to close.
    copy->Play(12, 12);
    QCOMPARE(copy->window.notices, QStringList{Lost});
    QCOMPARE(copy->window.stones.back(), (Stone{1, 5, White}));
}

void AbruptEndTest::survivorOfAKilledPeerGoesOnAsItsRoleSays_data() {
    QTest::addColumn<bool>("survivorIsHost");
    QTest::addColumn<bool>("peerReadsTheSurvivorsMove");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("linesAfter");
    const QStringList gone{LoopbackHostLine(QStringLiteral("下线"))};
    const QStringList reset{QString::fromStdString(ResetReport)};
    QTest::newRow("guest killed, orderly close") << true << true << QStringList() << gone;
    QTest::newRow("guest killed, reset")
        << true << false << reset << QStringList{LoopbackHostLine(QStringLiteral("连接中断"))};
    QTest::newRow("host killed, orderly close") << false << true << QStringList() << QStringList();
    QTest::newRow("host killed, reset")
        << false << false << reset << QStringList{QStringLiteral("主机连接中断")};
}

void AbruptEndTest::survivorOfAKilledPeerGoesOnAsItsRoleSays() {
    QFETCH(bool, survivorIsHost);
    QFETCH(bool, peerReadsTheSurvivorsMove);
    QFETCH(QStringList, reports);
    QFETCH(QStringList, linesAfter);
    std::unique_ptr<PeerProcess> peer;
    if (survivorIsHost) {
        copy->StartHost();
        peer = std::make_unique<PeerProcess>(
            QStringList{QStringLiteral("connect"), QString::number(copy->Port())});
    } else {
        peer = std::make_unique<PeerProcess>(QStringList{QStringLiteral("listen"), "0"});
        const int port = peer->ListeningPort();
        QVERIFY(port != 0);
        copy.reset();  // its report capture goes first
        copy = std::make_unique<LoopbackMatch>(port);
        copy->StartGuest(QStringLiteral("127.0.0.1"));
    }
    QCOMPARE(peer->NextLine(), QStringLiteral("connected"));
    QVERIFY(copy->WaitForLines(survivorIsHost ? 2 : 1));

    // Mid-game, the lock off: the peer has not read, or has, the survivor's move.
    QCOMPARE(peer->Ask(QStringLiteral("send 0303")), QStringLiteral("sent"));
    QVERIFY(copy->WaitForStones(1));
    copy->Play(4, 4);
    if (peerReadsTheSurvivorsMove) {
        QCOMPARE(peer->Ask(QStringLiteral("read 4")), QStringLiteral("read 0404"));
    }
    QCOMPARE(peer->Ask(QStringLiteral("send 0505")), QStringLiteral("sent"));
    QVERIFY(copy->WaitForStones(3));
    QVERIFY(!copy->match.State().MovePending);
    const QStringList linesBefore = copy->window.StatusTexts();
    const std::vector<Stone> stones = copy->window.stones;
    peer->Kill();

    if (survivorIsHost) {
        QTRY_COMPARE(copy->match.State().OpponentSocket, NoConnection);
        QTRY_COMPARE(copy->server.ConnectionCount(), 0);
    } else {
        QTRY_VERIFY(!copy->client.Socket().Connected());
    }
    QVERIFY(EventLoopCaughtUp());  // anything more the end would bring
    QStringList reported;
    for (const std::string& report : copy->capture.reports) {
        reported << QString::fromStdString(report);
    }
    QCOMPARE(reported, reports);
    QCOMPARE(copy->window.StatusTexts(), linesBefore + linesAfter);
    QCOMPARE(copy->window.notices, QStringList());

    copy->Play(6, 6);
    QCOMPARE(copy->window.notices, QStringList{NotConnected});
    QCOMPARE(copy->window.stones, stones);
    if (survivorIsHost) {
        // Still in a match for its newcomers: they are refused.
        RawPeer newcomer("127.0.0.1", copy->Port());
        QCOMPARE(newcomer.Read(5), std::string("ERROR"));
    }
}

QTEST_GUILESS_MAIN(AbruptEndTest)
#include "abrupt_end_test.moc"
