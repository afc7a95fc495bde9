#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback_match.h"
#include "tests/support/memory_meter.h"
#include "tests/support/peer_process.h"

namespace {

using Stone = FakeMatchWindow::Stone;
using Status = FakeMatchWindow::Status;
using Reports = std::vector<std::string>;

const QString Lost = QStringLiteral("你输了，请再接再厉！！！");
const QString Refused = QStringLiteral("服务器拒绝连接，程序即将关闭。");

constexpr int Megabyte = 1024 * 1024;

// AddressSanitizer keeps freed blocks in quarantine, so there the resident size follows what
// was ever allocated rather than what is kept.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ResidentSizeMeansKept = false;
#else
constexpr bool ResidentSizeMeansKept = true;
#endif

// What a copy showed and reported.
struct Outcome {
    std::vector<Stone> stones;
    std::vector<Status> statuses;
    QStringList notices;
    int closeCount = 0;
    Reports reports;
    bool movePending = false;
};

}  // namespace

class HostileStreamTest : public QObject {
    Q_OBJECT

private slots:
    // A peer that sends one byte at a time, each byte its own read, gets exactly what it
    // would get by sending each step whole: the moves of a game, and the rejection word.
    void byteByByteIsTakenExactlyAsWhole_data();
    void byteByByteIsTakenExactlyAsWhole();

    // A megabyte of garbage neither crashes the copy nor stays in its memory: each read of
    // it is reported at most once and dropped, it changes nothing, and the next move that
    // comes on its own is applied.
    void megabyteOfGarbageIsDroppedAndForgotten_data();
    void megabyteOfGarbageIsDroppedAndForgotten();

private:
    // Plays the steps, on a fresh copy in the role, against an in-process peer. A step that
    // starts with '@' is a local move "@column,row"; any other is what the peer sends, in one
    // write or one byte per write.
    void Play(bool guest, const QStringList& steps, bool byteByByte, Outcome& outcome);
};

void HostileStreamTest::Play(bool guest, const QStringList& steps, bool byteByByte,
                             Outcome& outcome) {
    RawListener listener("127.0.0.1");
    LoopbackMatch copy(guest ? listener.Port() : 0);
    std::unique_ptr<RawPeer> peer;
    if (guest) {
        copy.StartGuest(QStringLiteral("127.0.0.1"));
        QTRY_VERIFY(listener.HasPending());
        peer = std::make_unique<RawPeer>(listener.Accept());
        QVERIFY(copy.WaitForLines(1));
    } else {
        copy.StartHost();
        peer = std::make_unique<RawPeer>("127.0.0.1", copy.Port());
        QVERIFY(copy.WaitForLines(2));
    }
    int reads = 0;
    for (const QString& step : steps) {
        if (step.startsWith('@')) {
            const QStringList cell = step.mid(1).split(',');
            copy.Play(cell[0].toInt(), cell[1].toInt());
            continue;
        }
        const std::string bytes = step.toStdString();
        const std::size_t writeSize = byteByByte ? 1 : bytes.size();
        for (std::size_t at = 0; at < bytes.size(); at += writeSize) {
            peer->Send(bytes.substr(at, writeSize));
            QVERIFY(copy.WaitForReads(++reads));
        }
    }
    QCOMPARE(copy.reads, reads);
    outcome = {copy.window.stones,     copy.window.statuses, copy.window.notices,
               copy.window.closeCount, copy.capture.reports, copy.match.State().MovePending};
}

void HostileStreamTest::byteByByteIsTakenExactlyAsWhole_data() {
    QTest::addColumn<bool>("guest");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("stones");
    // The opponent's five down column 1, two of its moves in one step: the first crossed our
    // move, the second answers it.
    const QStringList game{"@10,10", "01010102", "@10,11", "0103",
                           "@10,12", "0104",     "@10,13", "0105"};
    QTest::newRow("host's opponent sends a game") << false << game << QStringList{Lost} << 9;
    QTest::newRow("guest's host sends a game") << true << game << QStringList{Lost} << 9;
    QTest::newRow("guest's host sends the rejection word")
        << true << QStringList{"ERROR"} << QStringList{Refused} << 0;
}

void HostileStreamTest::byteByByteIsTakenExactlyAsWhole() {
    QFETCH(bool, guest);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, notices);
    QFETCH(int, stones);
    Outcome whole;
    Play(guest, steps, false, whole);
    Outcome trickled;
    Play(guest, steps, true, trickled);
    if (QTest::currentTestFailed()) {
        return;
    }

    QCOMPARE(whole.notices, notices);
    QCOMPARE(whole.closeCount, 1);
    QCOMPARE(whole.stones.size(), std::size_t(stones));
    QCOMPARE(whole.reports, Reports{});
    QCOMPARE(trickled.stones, whole.stones);
    QCOMPARE(trickled.statuses, whole.statuses);
    QCOMPARE(trickled.notices, whole.notices);
    QCOMPARE(trickled.closeCount, whole.closeCount);
    QCOMPARE(trickled.reports, whole.reports);
    QCOMPARE(trickled.movePending, whole.movePending);
}

void HostileStreamTest::megabyteOfGarbageIsDroppedAndForgotten_data() {
    QTest::addColumn<bool>("guest");
    QTest::addColumn<bool>("fromRefusedPeer");
    // Sent at once it comes in a read or a few; in pieces each piece is read apart.
    QTest::addColumn<int>("pieces");
    // What the resident size may grow by: about the buffers of one read, never the megabyte
    // kept whole or copied over and over.
    QTest::addColumn<int>("growthLimit");
    const int atOnce = 4 * Megabyte;
    const int inPieces = Megabyte / 2;
    QTest::newRow("from the host's opponent, at once") << false << false << 1 << atOnce;
    QTest::newRow("from the host's opponent, in 16 pieces") << false << false << 16 << inPieces;
    QTest::newRow("from a peer the host refused, at once") << false << true << 1 << atOnce;
    QTest::newRow("from the guest's host, at once") << true << false << 1 << atOnce;
    QTest::newRow("from the guest's host, in 16 pieces") << true << false << 16 << inPieces;
}

void HostileStreamTest::megabyteOfGarbageIsDroppedAndForgotten() {
    QFETCH(bool, guest);
    QFETCH(bool, fromRefusedPeer);
    QFETCH(int, pieces);
    QFETCH(int, growthLimit);
    std::unique_ptr<RawPeer> opponent;
    std::unique_ptr<PeerProcess> sender;
    int guestsPort = 0;
    if (guest) {
        sender = std::make_unique<PeerProcess>(QStringList{QStringLiteral("listen"), "0"});
        guestsPort = sender->ListeningPort();
        QVERIFY(guestsPort != 0);
    }
    LoopbackMatch copy(guestsPort);
    if (guest) {
        copy.StartGuest(QStringLiteral("127.0.0.1"));
    } else {
        copy.StartHost();
        if (fromRefusedPeer) {
            opponent = std::make_unique<RawPeer>("127.0.0.1", copy.Port());
            QVERIFY(copy.WaitForLines(2));
        }
        sender = std::make_unique<PeerProcess>(
            QStringList{QStringLiteral("connect"), QString::number(copy.Port())});
    }
    QCOMPARE(sender->NextLine(), QStringLiteral("connected"));
    QVERIFY(copy.WaitForLines(guest ? 1 : (fromRefusedPeer ? 3 : 2)));
    copy.Play(10, 10);  // the lock is on, and must stay so
    if (opponent) {
        QCOMPARE(opponent->Read(4), std::string("1010"));
    }
    const std::vector<Status> statuses = copy.window.statuses;
    const int readsBefore = copy.reads;
    const std::size_t residentBefore = ResidentBytes();

    for (int piece = 0; piece < pieces; ++piece) {
        QCOMPARE(sender->Ask(QStringLiteral("garbage %1").arg(Megabyte / pieces)),
                 QStringLiteral("sent"));
        QVERIFY(copy.WaitUntilAllRead());
    }
    const std::size_t residentAfter = ResidentBytes();
    const int garbageReads = copy.reads - readsBefore;
    qInfo("a megabyte of garbage came in %d reads; resident size grew by %zu KiB", garbageReads,
          (residentAfter > residentBefore ? residentAfter - residentBefore : 0) / 1024);
    QVERIFY2(!ResidentSizeMeansKept || residentAfter < residentBefore + std::size_t(growthLimit),
             qPrintable(QStringLiteral("resident size grew from %1 to %2 bytes")
                            .arg(residentBefore)
                            .arg(residentAfter)));
    QCOMPARE(copy.window.statuses, statuses);
    QCOMPARE(copy.window.stones, (std::vector<Stone>{{10, 10, guest ? White : Black}}));
    QVERIFY(copy.match.State().MovePending);
    QCOMPARE(copy.window.notices, QStringList());
    if (fromRefusedPeer) {
        QCOMPARE(copy.capture.reports, Reports{});
        // The match goes on with the opponent.
        opponent->Send("0909");
    } else {
        QVERIFY(copy.capture.reports.size() >= std::size_t(pieces));
        QVERIFY(copy.capture.reports.size() <= std::size_t(garbageReads));
        for (const std::string& report : copy.capture.reports) {
            QVERIFY2(report.starts_with('\'') && report.ends_with("' is not a valid integer value"),
                     report.c_str());
        }
        // A last bad message clears any short rest of the garbage; what comes after it on
        // its own is read afresh.
        const std::size_t reportsBefore = copy.capture.reports.size();
        QCOMPARE(sender->Ask(QStringLiteral("send zzzz")), QStringLiteral("sent"));
        QVERIFY(copy.WaitUntilAllRead());
        QCOMPARE(copy.capture.reports.size(), reportsBefore + 1);
        QCOMPARE(sender->Ask(QStringLiteral("send 0909")), QStringLiteral("sent"));
    }
    QVERIFY(copy.WaitForStones(2));
    QCOMPARE(copy.window.stones.back(), (Stone{9, 9, guest ? Black : White}));
    QVERIFY(!copy.match.State().MovePending);
}

QTEST_GUILESS_MAIN(HostileStreamTest)
#include "hostile_stream_test.moc"
