#include <QElapsedTimer>
#include <QtTest>
#include <string>
#include <vector>

#include "tests/support/loopback_match.h"

namespace {

using Stone = FakeMatchWindow::Stone;

constexpr int kWaves = 10;
constexpr int kWaveSize = 100;

}  // namespace

class LoadTest : public QObject {
    Q_OBJECT

private slots:
    // A host whose match is on refuses a thousand further connections, in waves of a hundred
    // open at once, each with "ERROR" and its two lines; the match goes on as before, and
    // once they have all closed the host holds no socket more than before them.
    void thousandRefusedConnectionsLeaveTheMatchAndTheDescriptorsAsTheyWere();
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
    const MatchConnection* opponentSocket = host.match.State().OpponentSocket.data();
    const std::size_t linesBefore = host.window.statuses.size();
    const int socketsBefore = OpenSocketCount();

    const QString refused = LoopbackHostLine(QStringLiteral("连接失败"));
    const QString gone = LoopbackHostLine(QStringLiteral("下线"));
    for (int wave = 1; wave <= kWaves; ++wave) {
        std::vector<RawPeer> latecomers;
        latecomers.reserve(kWaveSize);
        for (int i = 0; i < kWaveSize; ++i) {
            latecomers.emplace_back("127.0.0.1", host.Port());
        }
        for (RawPeer& latecomer : latecomers) {
            QCOMPARE(latecomer.Read(5), std::string("ERROR"));
        }
        QCOMPARE(host.server.ConnectionCount(), kWaveSize + 1);
        QTRY_COMPARE(host.CountLines(refused), wave * kWaveSize);  // each waits for its name
        for (RawPeer& latecomer : latecomers) {
            latecomer.Send("0505");  // never taken as a move
        }
        latecomers.clear();  // each closes in an orderly way
        QTRY_COMPARE(host.CountLines(gone), wave * kWaveSize);
    }
    QTRY_COMPARE(host.server.ConnectionCount(), 1);
    QCOMPARE(OpenSocketCount(), socketsBefore);
    QCOMPARE(host.window.statuses.size(), linesBefore + 2 * kWaves * kWaveSize);
    QCOMPARE(host.window.stones, (std::vector<Stone>{{1, 1, White}, {10, 10, Black}}));
    QCOMPARE(host.match.GetBoard().CellAt(5, 5), Empty);
    QCOMPARE(host.match.State().OpponentSocket.data(), opponentSocket);

    // The match goes on: a move each way.
    opponent.Send("0202");
    QVERIFY(host.WaitForStones(3));
    QCOMPARE(host.window.stones.back(), (Stone{2, 2, White}));
    host.Play(11, 11);
    QCOMPARE(host.window.stones.back(), (Stone{11, 11, Black}));
    QCOMPARE(opponent.Read(4), std::string("1111"));
    QCOMPARE(host.window.notices, QStringList());
    QVERIFY(host.capture.reports.empty());
    qInfo("%d refused connections and the match around them took %lld ms", kWaves * kWaveSize,
          static_cast<long long>(clock.elapsed()));
}

QTEST_GUILESS_MAIN(LoadTest)
#include "load_test.moc"
