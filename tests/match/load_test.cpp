#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>
#include <string>
#include <vector>

#include "tests/support/loopback_match.h"
#include "tests/support/memory_meter.h"
#include "tests/support/peer_process.h"
#include "tests/support/wait_until_settled.h"

namespace {

using Stone = FakeMatchWindow::Stone;

constexpr int Waves = 10;
constexpr int WaveSize = 100;

constexpr int FloodConnections = 1000000;
constexpr int FloodSources = 16;
// What the flood may take before the test gives up on it; it takes a few seconds unloaded.
constexpr int FloodMilliseconds = 5 * 60 * 1000;
constexpr std::size_t FloodGrowthLimit = 64 * 1024 * 1024;
// How long the strangers' lines may take to settle after the flood.
constexpr int SettleMilliseconds = 60000;

}  // namespace

class LoadTest : public QObject {
    Q_OBJECT

private slots:
    // A host whose match is on refuses a thousand further connections, in waves of a hundred
    // open at once, each with "ERROR" and its two lines, listed or folded; the match goes on as
    // before, and once they have all closed the host holds no socket more than before them.
    void thousandRefusedConnectionsLeaveTheMatchAndTheDescriptorsAsTheyWere();
    // A million refused connections from many addresses, every other one closing by a reset:
    // the host grows by less than 64 MiB and reports none, every line of the game is listed,
    // and every stranger's line is listed or counted.
    void millionRefusedConnectionsLeaveTheMemoryBounded();
};

void LoadTest::thousandRefusedConnectionsLeaveTheMatchAndTheDescriptorsAsTheyWere() {
    QElapsedTimer clock;
    clock.start();
    LoopbackMatch host;
    host.StartHost();
    RawPeer opponent("127.0.0.1", host.Port());
    QVERIFY(host.WaitForLines(2));
    QCOMPARE(host.window.StatusTexts().back(), LoopbackHostLine(QStringLiteral("已经连接")));
    opponent.Send("0101");
    QVERIFY(host.WaitForStones(1));
    host.Play(10, 10);
    QCOMPARE(opponent.Read(4), std::string("1010"));
    const ConnectionId opponentSocket = host.match.State().OpponentSocket;
    const std::size_t linesBefore = host.window.statuses.size();
    const int socketsBefore = OpenSocketCount();

    const QStringList strangersLines{LoopbackHostLine(QStringLiteral("连接失败")),
                                     LoopbackHostLine(QStringLiteral("下线"))};
    const auto listedOrFolded = [&] {
        return host.window.ListedOrFolded(
            [&](const QString& line) { return strangersLines.contains(line); });
    };
    for (int wave = 1; wave <= Waves; ++wave) {
        std::vector<RawPeer> latecomers;
        latecomers.reserve(WaveSize);
        for (int i = 0; i < WaveSize; ++i) {
            latecomers.emplace_back("127.0.0.1", host.Port());
        }
        for (RawPeer& latecomer : latecomers) {
            QCOMPARE(latecomer.Read(5), std::string("ERROR"));
        }
        QCOMPARE(host.server.ConnectionCount(), WaveSize + 1);
        for (RawPeer& latecomer : latecomers) {
            latecomer.Send("0505");  // never taken as a move
        }
        latecomers.clear();  // each closes in an orderly way
        QTRY_COMPARE(host.server.ConnectionCount(), 1);
    }
    // Each line waits for its name, the count of the folded ones for the strangers' quiet.
    QTRY_COMPARE(listedOrFolded(), 2 * Waves * WaveSize);
    QCOMPARE(OpenSocketCount(), socketsBefore);
    QVERIFY(host.window.statuses.size() < linesBefore + std::size_t(StrangerLinesAtOnce) + 10);
    QCOMPARE(host.window.stones, (std::vector<Stone>{{1, 1, White}, {10, 10, Black}}));
    QCOMPARE(host.match.GetBoard().CellAt(5, 5), Empty);
    QCOMPARE(host.match.State().OpponentSocket, opponentSocket);

    // The match goes on: a move each way.
    opponent.Send("0202");
    QVERIFY(host.WaitForStones(3));
    QCOMPARE(host.window.stones.back(), (Stone{2, 2, White}));
    host.Play(11, 11);
    QCOMPARE(host.window.stones.back(), (Stone{11, 11, Black}));
    QCOMPARE(opponent.Read(4), std::string("1111"));
    QCOMPARE(host.window.notices, QStringList());
    QVERIFY(host.capture.reports.empty());
    qInfo("%d refused connections and the match around them took %lld ms", Waves * WaveSize,
          static_cast<long long>(clock.elapsed()));
}

void LoadTest::millionRefusedConnectionsLeaveTheMemoryBounded() {
    LoopbackMatch host;
    host.StartHost();
    RawPeer opponent("127.0.0.1", host.Port());
    QVERIFY(host.WaitForLines(2));
    opponent.Send("0101");
    QVERIFY(host.WaitForStones(1));
    host.Play(10, 10);
    QCOMPARE(opponent.Read(4), std::string("1010"));
    const QStringList gameBefore = host.window.StatusTexts();
    PeerProcess attacker(QStringLiteral(MATCH_TEST_ATTACKER), {QString::number(host.Port())});

    MemoryMeter memory;
    QElapsedTimer clock;
    clock.start();
    attacker.Tell(QStringLiteral("flood %1 %2").arg(FloodConnections).arg(FloodSources));
    const QString done = attacker.NextLine(FloodMilliseconds);
    const qint64 took = clock.elapsed();
    const std::size_t growth = memory.PeakGrowth();
    qInfo("%s of %d connections in %lld ms; memory peaked %zu KiB above the start, %zu lines",
          qPrintable(done), FloodConnections, static_cast<long long>(took), growth / 1024,
          host.window.statuses.size());
    QCOMPARE(done, QStringLiteral("done %1").arg(FloodConnections));
    QVERIFY2(growth < FloodGrowthLimit, qPrintable(QString::number(growth)));
    QVERIFY(host.capture.reports.empty());
    static const QRegularExpression strangers(QStringLiteral("^主机.*(连接失败|连接中断|下线)$"));
    const auto listedOrFolded = [&] {
        return host.window.ListedOrFolded(
            [&](const QString& line) { return strangers.match(line).hasMatch(); });
    };
    // Each has its refusal's line, listed or counted, and its leaving's, unless the host, holding
    // too many, closed it first: once the host has seen the last of them go, and they have been
    // quiet for a while.
    QVERIFY(WaitUntilSettled(listedOrFolded, SettleMilliseconds));
    const int accounted = listedOrFolded();
    qInfo("%d strangers' lines listed or counted", accounted);
    QVERIFY(accounted >= FloodConnections && accounted <= 2 * FloodConnections);

    // The game's lines, before the flood and after it: a move each way, the opponent's leaving.
    opponent.Send("0202");
    QVERIFY(host.WaitForStones(3));
    host.Play(11, 11);
    QCOMPARE(opponent.Read(4), std::string("1111"));
    opponent.Close();
    const QString gone = LoopbackHostLine(QStringLiteral("下线"));
    QTRY_COMPARE(host.window.StatusTexts().back(), gone);
    const QStringList lines = host.window.StatusTexts();
    QCOMPARE(lines.mid(0, gameBefore.size()), gameBefore);
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{"(2,2)", "(11,11)", gone}));
}

QTEST_GUILESS_MAIN(LoadTest)
#include "load_test.moc"
