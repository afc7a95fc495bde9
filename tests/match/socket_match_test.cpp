// Match play on the real socket components on loopback, for what only real sockets show: the
// connections and their bytes, the peers' names looked up, and the system's own failures.
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>
#include <string>
#include <vector>

#include "tests/support/loopback_match.h"

namespace {

using Stone = FakeMatchWindow::Stone;
using Status = FakeMatchWindow::Status;

const QString NotConnected = QStringLiteral("没有连接，不能行棋。");
const QString GuestConnected = QStringLiteral("已经连接，可以开始");

}  // namespace

class SocketMatchTest : public QObject {
    Q_OBJECT

private slots:
    // A host and a guest, each on its socket components, play a move each way; a latecomer gets
    // the rejection word on the wire, and the host lists it and its leaving under its name.
    void hostAndGuestPlayOverLoopback();
    // A stranger who connects first and leaves before anyone has moved, in an orderly way or by
    // a reset, frees the seat: the guest that comes next is the opponent, and the game is played
    // to a five.
    void strangerWhoLeavesFirstLeavesTheSeatToTheGuest_data();
    void strangerWhoLeavesFirstLeavesTheSeatToTheGuest();
    // The port in use: the system's bind error, no line, no announcement.
    void portInUseIsReportedAndNothingListens();
    // The waiting host is announced on the port it listens on, until its opponent comes.
    void hostIsAnnouncedOnItsListeningPort();
    void guestConnectionFailuresAreReported_data();
    void guestConnectionFailuresAreReported();
};

void SocketMatchTest::hostAndGuestPlayOverLoopback() {
    LoopbackMatch host;
    host.StartHost();
    QCOMPARE(host.capture.reports, std::vector<std::string>{});
    LoopbackMatch guest(host.Port());
    guest.StartGuest(QStringLiteral("localhost"));
    QVERIFY(guest.WaitForLines(1));
    QCOMPARE(guest.window.statuses, (std::vector<Status>{{GuestConnected, NetworkIcon}}));
    QVERIFY(host.WaitForLines(2));
    QCOMPARE(host.window.statuses.back(),
             (Status{LoopbackHostLine(QStringLiteral("已经连接")), NetworkIcon}));

    RawPeer latecomer("127.0.0.1", host.Port());
    QCOMPARE(latecomer.Read(5), std::string("ERROR"));
    QTRY_COMPARE(host.window.statuses.back(),
                 (Status{LoopbackHostLine(QStringLiteral("连接失败")), NetworkIcon}));
    QVERIFY(host.sockets.Connected(host.match.State().OpponentSocket));
    latecomer.Close();
    QTRY_COMPARE(host.window.statuses.size(), std::size_t(4));
    QCOMPARE(host.window.statuses.back(),
             (Status{LoopbackHostLine(QStringLiteral("下线")), NetworkIcon}));

    host.Play(3, 15);
    QVERIFY(guest.WaitForStones(1));
    QCOMPARE(guest.window.stones, (std::vector<Stone>{{3, 15, Black}}));
    guest.Play(10, 1);
    QVERIFY(host.WaitForStones(2));
    QCOMPARE(host.window.stones.back(), (Stone{10, 1, White}));
    QCOMPARE(host.window.statuses.back(), (Status{QStringLiteral("(10,1)"), WhiteStoneIcon}));
    QCOMPARE(host.capture.reports, std::vector<std::string>{});
    QCOMPARE(guest.capture.reports, std::vector<std::string>{});
    QCOMPARE(host.window.notices, QStringList());
    QCOMPARE(guest.window.notices, QStringList());
}

void SocketMatchTest::strangerWhoLeavesFirstLeavesTheSeatToTheGuest_data() {
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("leaving");
    QTest::newRow("closes") << false << QStringLiteral("下线");
    QTest::newRow("resets") << true << QStringLiteral("连接中断");
}

void SocketMatchTest::strangerWhoLeavesFirstLeavesTheSeatToTheGuest() {
    QFETCH(bool, reset);
    QFETCH(QString, leaving);
    LoopbackMatch host;
    host.StartHost();
    RawPeer stranger("127.0.0.1", host.Port());
    QTRY_COMPARE(host.server.ConnectionCount(), 1);
    if (reset) {
        stranger.Reset();
    } else {
        stranger.Close();
    }
    QTRY_COMPARE(
        host.window.StatusTexts(),
        (QStringList{QStringLiteral("等待对方连接"), LoopbackHostLine(QStringLiteral("已经连接")),
                     LoopbackHostLine(leaving)}));
    QTRY_COMPARE(host.server.ConnectionCount(), 0);

    LoopbackMatch guest(host.Port());
    guest.StartGuest(QStringLiteral("localhost"));
    QVERIFY(host.WaitForLines(4));
    QCOMPARE(host.window.StatusTexts().back(), LoopbackHostLine(QStringLiteral("已经连接")));
    // The host along row 1, the guest along row 3, each move waited for on the other side.
    for (int column = 1; column <= 5; ++column) {
        host.Play(column, 1);
        QVERIFY(guest.WaitForStones(std::size_t(2 * column - 1)));
        if (column < 5) {
            guest.Play(column, 3);
            QVERIFY(host.WaitForStones(std::size_t(2 * column)));
        }
    }
    QCOMPARE(host.window.notices, QStringList{QStringLiteral("恭喜你，你已经胜出！！！")});
    QCOMPARE(guest.window.notices, QStringList{QStringLiteral("你输了，请再接再厉！！！")});
    QCOMPARE(host.window.closeCount, 1);
    QCOMPARE(guest.window.closeCount, 1);
    QCOMPARE(host.capture.reports, std::vector<std::string>{});
    QCOMPARE(guest.capture.reports, std::vector<std::string>{});
}

void SocketMatchTest::portInUseIsReportedAndNothingListens() {
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::Any, 0));
    LoopbackMatch host(squatter.serverPort());
    host.StartHost();
    QCOMPARE(host.capture.reports,
             std::vector<std::string>{
                 "Windows socket error: Address already in use (98), on API 'bind'"});
    QVERIFY(host.window.statuses.empty());
    QVERIFY(!host.server.Active());
    QVERIFY(!host.sockets.Announcer().Announcing());
}

void SocketMatchTest::hostIsAnnouncedOnItsListeningPort() {
    LoopbackMatch host;
    QVERIFY(!host.sockets.Announcer().Announcing());
    host.StartHost();
    QVERIFY(host.sockets.Announcer().Announcing());
    RawPeer opponent("127.0.0.1", host.Port());
    QTRY_VERIFY(host.match.State().Connected);
    QVERIFY(!host.sockets.Announcer().Announcing());
}

void SocketMatchTest::guestConnectionFailuresAreReported_data() {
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

void SocketMatchTest::guestConnectionFailuresAreReported() {
    QFETCH(QString, hostName);
    QFETCH(QString, errorPattern);
    LoopbackMatch guest(UnusedPort("127.0.0.1"));
    guest.StartGuest(hostName);
    QVERIFY(guest.WaitForReports(1));
    QCOMPARE(guest.capture.reports.size(), std::size_t(1));
    const QString report = QString::fromStdString(guest.capture.reports.front());
    QVERIFY2(QRegularExpression(errorPattern).match(report).hasMatch(), qPrintable(report));
    QVERIFY(guest.window.statuses.empty());
    // Cut off: a press changes nothing.
    guest.Play(1, 1);
    QCOMPARE(guest.window.notices, QStringList{NotConnected});
}

QTEST_GUILESS_MAIN(SocketMatchTest)
#include "socket_match_test.moc"
