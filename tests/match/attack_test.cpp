#include <sys/resource.h>

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "match/match.h"
#include "match/socket_transport.h"
#include "tests/support/box_player.h"
#include "tests/support/fake_match_window.h"
#include "tests/support/gui_stall_meter.h"
#include "tests/support/loopback_match.h"
#include "tests/support/memory_meter.h"
#include "tests/support/peer_process.h"
#include "tests/support/wait_until_settled.h"
#include "toolkit/boxes/message_boxes.h"
#include "toolkit/core/application_title.h"
#include "toolkit/core/exception_guard.h"
#include "toolkit/network/system_sockets.h"

namespace {

using Stone = FakeMatchWindow::Stone;

const QString Lost = QStringLiteral("你输了，请再接再厉！！！");
const QString NotConnected = QStringLiteral("没有连接，不能行棋。");
const QString ResetReport = QStringLiteral("Asynchronous socket error 104.");
const QString Refused = QStringLiteral("连接失败");
const QString Gone = QStringLiteral("下线");
const QString BrokenOff = QStringLiteral("连接中断");
// How long the player of the slow attacks reads a box before dismissing it, and how long no box
// must have been up before that player, free to use the board again, makes a move.
constexpr int ReadingMilliseconds = 1000;

// What the player may meet under any attack: a window that answers within a second (loose
// enough for a loaded machine), a bounded memory, and never more than one box at a time,
// however many the attack brings. While an attack goes on each dismissal may bring the next
// box, standing for what came meanwhile; how many came is printed.
constexpr qint64 StallLimitMilliseconds = 1000;
constexpr std::size_t MemoryGrowthLimit = 64 * 1024 * 1024;
// How long the strangers' lines may take to settle after a flood.
constexpr int SettleMilliseconds = 20000;

// The fake window's records, with its notices shown as real boxes.
class BoxedMatchWindow : public FakeMatchWindow {
public:
    void ShowNotice(const QString& text) override {
        notices << text;
        ::ShowNotice(text);
    }
};

// One copy's match play on real sockets on loopback, as its player meets it: its notices and
// error reports are real boxes on the offscreen platform, which the player dismisses; from the
// start of the attack the stalls of the window and the growth of the memory are measured.
class AttackedCopy {
public:
    // Its player reads each box for that long before dismissing it.
    explicit AttackedCopy(int readingMilliseconds = 40) : player(readingMilliseconds) {}

    // On a port the system picks.
    void StartHost() {
        match_ = std::make_unique<Match>(window, sockets_, 0);
        Guard([this] { match_->FormShow(Role::Host); });
    }
    void StartGuest(int port) {
        match_ = std::make_unique<Match>(window, sockets_, port);
        client.SetHost(QStringLiteral("127.0.0.1"));
        Guard([this] { match_->FormShow(Role::Guest); });
    }
    int Port() const { return server.ListeningPort(); }
    void Play(int column, int row) {
        Guard([this, column, row] { match_->PlayLocalMove(column, row); });
    }
    bool WaitForStones(std::size_t count) {
        return QTest::qWaitFor([&] { return window.stones.size() >= count; }, 20000);
    }
    bool WaitForLines(std::size_t count) {
        return QTest::qWaitFor([&] { return window.statuses.size() >= count; }, 20000);
    }
    int CountLines(const QString& text) const {
        return static_cast<int>(window.StatusTexts().count(text));
    }
    // The strangers' lines of the events, all from the loopback address, listed or folded.
    int StrangersLines(const QStringList& events) const {
        QStringList lines;
        for (const QString& event : events) {
            lines << LoopbackHostLine(event);
        }
        return window.ListedOrFolded([&](const QString& line) { return lines.contains(line); });
    }

    void AttackStarts() {
        memory_.Restart();
        stalls_.Restart();
    }

    // Once every box has come and gone: what the player met, printed and checked.
    void CheckWhatThePlayerMet(const char* attack) {
        QVERIFY(player.WaitUntilAllDismissed());
        const qint64 stall = stalls_.WorstMilliseconds();
        const std::size_t growth = memory_.PeakGrowth();
        qInfo(
            "%s: %lld boxes shown, at most %d open at once; worst stall %lld ms; memory peaked "
            "%zu KiB above the start",
            attack, static_cast<long long>(player.Dismissed().size()), player.MostOpenAtOnce(),
            static_cast<long long>(stall), growth / 1024);
        QVERIFY2(player.MostOpenAtOnce() <= 1,
                 qPrintable(QString::number(player.MostOpenAtOnce())));
        QVERIFY2(stall < StallLimitMilliseconds, qPrintable(QString::number(stall)));
        QVERIFY2(growth < MemoryGrowthLimit, qPrintable(QString::number(growth)));
    }

    BoxedMatchWindow window;
    TServerSocket server;
    TClientSocket client;
    BoxPlayer player;

private:
    SocketTransport sockets_{server, client};
    std::unique_ptr<Match> match_;
    GuiStallMeter stalls_;
    MemoryMeter memory_;
};

QString Move(int column, int row) {
    return QStringLiteral("%1%2")
        .arg(column, 2, 10, QLatin1Char('0'))
        .arg(row, 2, 10, QLatin1Char('0'));
}

// A thread with an event loop of its own, which Qt gives a wake-up descriptor: what a paint
// or a lookup of Qt's own may need at any time.
bool ThreadWithEventLoopRuns() {
    QThread thread;
    thread.start();
    const bool running = QTest::qWaitFor([&] { return thread.isRunning(); }, 5000);
    thread.quit();
    return running && thread.wait(5000);
}

}  // namespace

// Attacks from peers that break every rule, against the real match on real sockets; each
// checks what the player meets, then that the match goes on with a move each way.
class AttackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetApplicationTitle(QStringLiteral("墨竹网络五子棋"));
        ReportErrorsInBoxes();
    }

    // Refused peers, one every 2 ms, that each read the refusal and reset, or close at once
    // without reading it, as a port scan does: no box about any of them.
    void refusedPeersFlood_data();
    void refusedPeersFlood();
    // A refused peer resets twice a second for 30 s while the player reads each box for a
    // second: no box about it comes, and the player makes moves throughout.
    void playerPlaysThroughARefusedPeerResettingTwiceASecond();
    // The opponent resets amid a flood of strangers that reset: its line comes where it happened
    // among the strangers' folded ones, and its report is the one box.
    void opponentResetAmidAFloodHasItsOwnLineAndTheOneReport();
    // The opponent, on either role, sends a message that is no move every 4 ms, or sixteen
    // megabytes of well-formed moves at once.
    void opponentFloods_data();
    void opponentFloods();
    // A refused peer streams half a gigabyte.
    void refusedPeerStreams();
    // A peer opens hundreds of connections and holds them, then lets them all go at once:
    // under a low descriptor limit, and with room to spare.
    void peerHoldsManyConnections_data();
    void peerHoldsManyConnections();
    // The opponent's move arrives right before its connection is reset: the move is played,
    // then the break-off reported; also when the move was the winning one.
    void resetRightAfterAMove_data();
    void resetRightAfterAMove();

private:
    // Starts the copy in its role and the opponent, a peer process, and plays a move each way.
    std::unique_ptr<PeerProcess> StartMatch(AttackedCopy& copy, bool guest);
};

std::unique_ptr<PeerProcess> AttackTest::StartMatch(AttackedCopy& copy, bool guest) {
    std::unique_ptr<PeerProcess> opponent;
    if (guest) {
        opponent = std::make_unique<PeerProcess>(QStringList{QStringLiteral("listen"), "0"});
        const int port = opponent->ListeningPort();
        if (port == 0) {
            return nullptr;
        }
        copy.StartGuest(port);
    } else {
        copy.StartHost();
        opponent = std::make_unique<PeerProcess>(
            QStringList{QStringLiteral("connect"), QString::number(copy.Port())});
    }
    if (opponent->NextLine() != QStringLiteral("connected") || !copy.WaitForLines(guest ? 1 : 2)) {
        return nullptr;
    }
    copy.Play(10, 10);
    if (opponent->Ask(QStringLiteral("read 4")) != QStringLiteral("read 1010") ||
        opponent->Ask(QStringLiteral("send 0101")) != QStringLiteral("sent") ||
        !copy.WaitForStones(2)) {
        return nullptr;
    }
    return opponent;
}

void AttackTest::refusedPeersFlood_data() {
    QTest::addColumn<QString>("flood");
    QTest::addColumn<QString>("done");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QStringList>("leaving");
    QTest::newRow("reading the refusal, then resetting")
        << "resets 600 2000"
        << "done 600" << 600 << QStringList{BrokenOff};
    // Closed with the refusal unread, or before the host took it: a reset either way, unless
    // the host read the close first.
    QTest::newRow("closing at once, the refusal unread")
        << "closes 300 2000"
        << "done" << 300 << QStringList{Gone, BrokenOff};
}

void AttackTest::refusedPeersFlood() {
    QFETCH(QString, flood);
    QFETCH(QString, done);
    QFETCH(int, connections);
    QFETCH(QStringList, leaving);
    AttackedCopy copy;
    std::unique_ptr<PeerProcess> opponent = StartMatch(copy, false);
    QVERIFY(opponent);
    PeerProcess attacker(QStringLiteral(MATCH_TEST_ATTACKER), {QString::number(copy.Port())});

    copy.AttackStarts();
    QCOMPARE(attacker.Ask(flood), done);
    // Each is refused and leaves: two lines, listed or folded; none is lost.
    const QStringList events = QStringList{Refused} + leaving;
    QVERIFY(WaitUntilSettled([&] { return copy.StrangersLines(events); }, SettleMilliseconds));
    copy.CheckWhatThePlayerMet(qPrintable(QTest::currentDataTag()));
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(copy.player.Dismissed(), QStringList());
    QCOMPARE(copy.StrangersLines(events), 2 * connections);

    copy.Play(11, 11);
    QCOMPARE(opponent->Ask(QStringLiteral("read 4")), QStringLiteral("read 1111"));
    QCOMPARE(opponent->Ask(QStringLiteral("send 0202")), QStringLiteral("sent"));
    QVERIFY(copy.WaitForStones(4));
    QCOMPARE(copy.window.stones.back(), (Stone{2, 2, White}));
}

void AttackTest::playerPlaysThroughARefusedPeerResettingTwiceASecond() {
    constexpr int Resets = 60;
    AttackedCopy copy(ReadingMilliseconds);
    std::unique_ptr<PeerProcess> opponent = StartMatch(copy, false);
    QVERIFY(opponent);
    PeerProcess attacker(QStringLiteral(MATCH_TEST_ATTACKER), {QString::number(copy.Port())});

    copy.AttackStarts();
    QElapsedTimer flood;
    flood.start();
    attacker.Tell(QStringLiteral("resets %1 500000").arg(Resets));
    // Moves each way, ours on every other column of every other row but the tenth, as the
    // player finds the board free of boxes; the opponent answers each below it. No five.
    constexpr int Rows[] = {2, 4, 6, 8, 12, 14, 16, 18};
    int moves = 0;
    while (!attacker.HasLine() && flood.elapsed() < 3 * Resets * 500 && moves < 9 * 8) {
        if (!copy.player.WaitUntilAllDismissed(2 * ReadingMilliseconds)) {
            continue;
        }
        const int column = 2 + 2 * (moves % 9);
        const int row = Rows[moves / 9];
        copy.Play(column, row);
        QCOMPARE(opponent->Ask(QStringLiteral("read 4")),
                 QStringLiteral("read ") + Move(column, row));
        QCOMPARE(opponent->Ask(QStringLiteral("send ") + Move(column, row + 1)),
                 QStringLiteral("sent"));
        QVERIFY(copy.WaitForStones(std::size_t(4 + 2 * moves)));
        ++moves;
        QTest::qWait(ReadingMilliseconds / 2);  // the player thinks
    }
    const qint64 took = flood.elapsed();
    const QString done = attacker.NextLine(3 * Resets * 500);
    const qint64 boxes = copy.player.Dismissed().size();
    qInfo("%d moves each way during the %lld ms of the flood; %lld boxes, %lld a minute", moves,
          static_cast<long long>(took), static_cast<long long>(boxes),
          static_cast<long long>(boxes * 60000 / std::max<qint64>(took, 1)));
    copy.CheckWhatThePlayerMet("refused peer resetting twice a second");
    QCOMPARE(done, QStringLiteral("done %1").arg(Resets));
    QCOMPARE(copy.player.Dismissed(), QStringList());
    QVERIFY2(moves >= 10, qPrintable(QString::number(moves)));
}

void AttackTest::opponentResetAmidAFloodHasItsOwnLineAndTheOneReport() {
    AttackedCopy copy;
    std::unique_ptr<PeerProcess> opponent = StartMatch(copy, false);
    QVERIFY(opponent);
    PeerProcess attacker(QStringLiteral(MATCH_TEST_ATTACKER), {QString::number(copy.Port())});

    copy.AttackStarts();
    attacker.Tell(QStringLiteral("resets 600 2000"));
    const QStringList events{Refused, BrokenOff};
    // Once they come too fast to be listed: folded, with no room left.
    QVERIFY(QTest::qWaitFor([&] { return copy.StrangersLines(events) > 2 * StrangerLinesAtOnce; },
                            20000));
    copy.Play(11, 11);  // left unread: the opponent's end is a reset
    opponent->Kill();
    QCOMPARE(attacker.NextLine(60000), QStringLiteral("done 600"));
    QVERIFY(WaitUntilSettled([&] { return copy.StrangersLines(events); }, SettleMilliseconds));
    copy.CheckWhatThePlayerMet("the opponent reset amid a flood of resets");
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(copy.player.Dismissed(), QStringList{ResetReport});
    // Behind our move, none of the strangers' lines is listed but in a count, and the first
    // line that is no count is the opponent's.
    const QStringList lines = copy.window.StatusTexts();
    const qsizetype move = lines.indexOf(QStringLiteral("(11,11)"));
    QVERIFY(move > 0);
    QStringList after = lines.mid(move + 1);
    after.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("另有")); });
    QCOMPARE(after, QStringList{LoopbackHostLine(BrokenOff)});
    // Every stranger's line, and the opponent's, listed or counted.
    QCOMPARE(copy.StrangersLines(events), 2 * 600 + 1);
}

void AttackTest::opponentFloods_data() {
    QTest::addColumn<bool>("guest");
    QTest::addColumn<QString>("flood");
    QTest::addColumn<int>("movesTaken");
    QTest::addColumn<QStringList>("reports");
    const QString garbage = QStringLiteral("flood zzzz 500 4000");
    const QStringList notAMove{QStringLiteral("'zz' is not a valid integer value.")};
    // The first answers our move; a peer keeping its turn lock could send one more, but not
    // onto its own stone, and none after that.
    const QString moves = QStringLiteral("flood 0303 4000000 0");
    const QStringList refusedMoves{
        QStringLiteral("Received move (3,3) lands on the sender's own stone."),
        QStringLiteral("Received move (3,3) is out of turn."),
        QStringLiteral("Received move (30,30) is outside the board.")};
    QTest::newRow("garbage to the host") << false << garbage << 0 << notAMove;
    QTest::newRow("garbage to the guest") << true << garbage << 0 << notAMove;
    QTest::newRow("moves to the host") << false << moves << 1 << refusedMoves;
    QTest::newRow("moves to the guest") << true << moves << 1 << refusedMoves;
}

void AttackTest::opponentFloods() {
    QFETCH(bool, guest);
    QFETCH(QString, flood);
    QFETCH(int, movesTaken);
    QFETCH(QStringList, reports);
    AttackedCopy copy;
    std::unique_ptr<PeerProcess> opponent = StartMatch(copy, guest);
    QVERIFY(opponent);
    copy.Play(11, 11);
    QCOMPARE(opponent->Ask(QStringLiteral("read 4")), QStringLiteral("read 1111"));

    copy.AttackStarts();
    QCOMPARE(opponent->Ask(flood), QStringLiteral("sent"));
    copy.CheckWhatThePlayerMet(qPrintable(QTest::currentDataTag()));
    if (QTest::currentTestFailed()) {
        return;
    }
    const CellValue theirs = guest ? Black : White;
    QCOMPARE(copy.window.stones.size(), std::size_t(3 + movesTaken));
    QVERIFY(!copy.player.Dismissed().isEmpty());
    for (const QString& text : copy.player.Dismissed()) {
        QVERIFY2(std::any_of(reports.begin(), reports.end(),
                             [&](const QString& report) { return text.startsWith(report); }),
                 qPrintable(text));
    }

    QCOMPARE(opponent->Ask(QStringLiteral("send 0202")), QStringLiteral("sent"));
    QVERIFY(copy.WaitForStones(std::size_t(4 + movesTaken)));
    QCOMPARE(copy.window.stones.back(), (Stone{2, 2, theirs}));
    copy.Play(12, 12);
    QCOMPARE(opponent->Ask(QStringLiteral("read 4")), QStringLiteral("read 1212"));
}

void AttackTest::refusedPeerStreams() {
    AttackedCopy copy;
    std::unique_ptr<PeerProcess> opponent = StartMatch(copy, false);
    QVERIFY(opponent);
    PeerProcess streamer({QStringLiteral("connect"), QString::number(copy.Port())});
    QCOMPARE(streamer.NextLine(), QStringLiteral("connected"));
    QVERIFY(copy.WaitForLines(5));

    copy.AttackStarts();
    QCOMPARE(streamer.Ask(QStringLiteral("garbage %1").arg(512 * 1024 * 1024)),
             QStringLiteral("sent"));
    copy.CheckWhatThePlayerMet("refused peer streaming 512 MiB");
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(copy.player.Dismissed(), QStringList());

    copy.Play(11, 11);
    QCOMPARE(opponent->Ask(QStringLiteral("read 4")), QStringLiteral("read 1111"));
    QCOMPARE(opponent->Ask(QStringLiteral("send 0202")), QStringLiteral("sent"));
    QVERIFY(copy.WaitForStones(4));
}

void AttackTest::peerHoldsManyConnections_data() {
    QTest::addColumn<int>("room");
    // Descriptors left beyond the reserve: accepting stops long before the refusals' bound.
    QTest::newRow("under a low descriptor limit") << 40;
    // The bound closes the oldest refusals, so that every newcomer is told.
    QTest::newRow("with room to spare") << 4096;
}

void AttackTest::peerHoldsManyConnections() {
    QFETCH(int, room);
    constexpr int Held = 300;
    AttackedCopy copy;
    std::unique_ptr<PeerProcess> opponent = StartMatch(copy, false);
    QVERIFY(opponent);
    PeerProcess attacker(QStringLiteral(MATCH_TEST_ATTACKER), {QString::number(copy.Port())});
    rlimit original{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit scarce = original;
    scarce.rlim_cur = static_cast<rlim_t>(OpenDescriptorCount() + DescriptorReserve + room);
    QVERIFY(scarce.rlim_cur <= original.rlim_max);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &scarce), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{original};

    copy.AttackStarts();
    QCOMPARE(attacker.Ask(QStringLiteral("open %1").arg(Held)), QStringLiteral("held"));
    const auto refusedLines = [&] { return copy.StrangersLines({Refused}); };
    if (room > Held) {
        QTRY_COMPARE_WITH_TIMEOUT(refusedLines(), Held, 20000);
    } else {
        QVERIFY(WaitUntilSettled(refusedLines, SettleMilliseconds));
    }
    const int held = copy.server.ConnectionCount() - 1;
    const int free = FreeDescriptors(DescriptorReserve);
    qInfo("%d connections held open at once, %d descriptors free", held, free);
    QVERIFY(held <= int(HeldRefusalLimit));
    QVERIFY(free >= DescriptorReserve - 2);
    QVERIFY(ThreadWithEventLoopRuns());

    // The match goes on while they are held.
    copy.Play(11, 11);
    QCOMPARE(opponent->Ask(QStringLiteral("read 4")), QStringLiteral("read 1111"));
    QCOMPARE(opponent->Ask(QStringLiteral("send 0202")), QStringLiteral("sent"));
    QVERIFY(copy.WaitForStones(4));

    const QString released = attacker.Ask(QStringLiteral("release"));
    QCOMPARE(released, QStringLiteral("released %1").arg(room > Held ? Held : held));
    // Accepting resumes: what waited is taken and let go, and newcomers are refused again.
    QTRY_COMPARE_WITH_TIMEOUT(copy.server.ConnectionCount(), 1, 20000);
    RawPeer newcomer("127.0.0.1", copy.Port());
    QCOMPARE(newcomer.Read(5), std::string("ERROR"));
    copy.CheckWhatThePlayerMet(room > Held ? "held connections, room to spare"
                                           : "held connections, low descriptor limit");
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(copy.player.Dismissed(), QStringList());
    copy.Play(12, 12);
    QCOMPARE(opponent->Ask(QStringLiteral("read 4")), QStringLiteral("read 1212"));
}

void AttackTest::resetRightAfterAMove_data() {
    QTest::addColumn<bool>("guest");
    QTest::addColumn<bool>("winning");
    QTest::newRow("host, a move") << false << false;
    QTest::newRow("host, the winning move") << false << true;
    QTest::newRow("guest, a move") << true << false;
    QTest::newRow("guest, the winning move") << true << true;
}

void AttackTest::resetRightAfterAMove() {
    QFETCH(bool, guest);
    QFETCH(bool, winning);
    AttackedCopy copy;
    RawListener listener("127.0.0.1");
    std::unique_ptr<RawPeer> opponent;
    if (guest) {
        copy.StartGuest(listener.Port());
        QTRY_VERIFY(listener.HasPending());
        opponent = std::make_unique<RawPeer>(listener.Accept());
        QVERIFY(copy.WaitForLines(1));
    } else {
        copy.StartHost();
        opponent = std::make_unique<RawPeer>("127.0.0.1", copy.Port());
        QVERIFY(copy.WaitForLines(2));
    }
    // Four of the opponent's stones down column 1, each answered.
    const int theirMoves = winning ? 4 : 0;
    for (int row = 1; row <= theirMoves; ++row) {
        opponent->Send(Move(1, row).toStdString());
        QVERIFY(copy.WaitForStones(std::size_t(2 * row - 1)));
        copy.Play(10, 2 * row);
        QCOMPARE(opponent->Read(4), Move(10, 2 * row).toStdString());
    }
    const std::size_t stonesBefore = copy.window.stones.size();

    copy.AttackStarts();
    // No event runs between the two: both wait when the copy next reads.
    opponent->Send(Move(1, 5).toStdString());
    opponent->Reset();
    (void)copy.WaitForStones(stonesBefore + 1);
    copy.CheckWhatThePlayerMet(qPrintable(QTest::currentDataTag()));
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(copy.player.Dismissed(),
             winning ? (QStringList{Lost, ResetReport}) : QStringList{ResetReport});
    const CellValue theirs = guest ? Black : White;
    QCOMPARE(copy.window.stones.size(), stonesBefore + 1);
    QCOMPARE(copy.window.stones.back(), (Stone{1, 5, theirs}));
    // The move's line, then the break-off's own.
    const QStringList lines = copy.window.StatusTexts();
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{QStringLiteral("(1,5)"), guest ? QStringLiteral("主机") + BrokenOff
                                                         : LoopbackHostLine(BrokenOff)}));
    QCOMPARE(copy.window.closeCount, winning ? 1 : 0);

    // The survivor goes on as its role says: no one would get a move, and the host still
    // refuses newcomers.
    if (!winning) {
        copy.Play(12, 12);
        QVERIFY(copy.player.WaitUntilAllDismissed());
        QCOMPARE(copy.player.Dismissed().back(), NotConnected);
    }
    if (!guest) {
        RawPeer newcomer("127.0.0.1", copy.Port());
        QCOMPARE(newcomer.Read(5), std::string("ERROR"));
    }
}

QTEST_MAIN(AttackTest)
#include "attack_test.moc"
