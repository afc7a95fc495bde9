// Match play under a name server that never answers, as on a network whose name server is
// down: every lookup of a name or an address that the hosts file does not know waits until the
// resolver gives up, ten seconds here.
//
// The test makes such a network for itself: as root it moves into a private mount namespace and
// puts its own resolver settings, hosts file and name service order over the system's, naming
// a server on a loopback address whose socket it holds and never reads. Without root it reports
// itself skipped (exit code 77).
//
// Run with the argument "copy host" or "copy guest" it is instead one copy of the program that
// starts a match whose lookup cannot end, and returns from main at once.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gui_stall_meter.h"
#include "tests/support/loopback_match.h"
#include "toolkit/network/peer_name.h"

namespace {

constexpr int Skipped = 77;
constexpr char NameServer[] = "127.0.0.9";
// A name that only a name server could know.
constexpr char UnknownHost[] = "gomoku-peer.example";

// A connection to the port from a loopback address that the hosts file does not name, so
// that its reverse lookup goes to the name server.
RawPeer ConnectFrom(const char* local, int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, local, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (descriptor < 0 || bind(descriptor, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(descriptor, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        std::perror("connect");
        std::abort();
    }
    return RawPeer(descriptor);
}

// Lays file over target for this mount namespace only.
bool Cover(const char* target, const std::string& contents, const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / std::filesystem::path(target).filename();
    std::ofstream(file) << contents;
    return mount(file.c_str(), target, nullptr, MS_BIND, nullptr) == 0;
}

// The network whose name server never answers; empty text when it is made, else why not.
std::string MakeSilentNetwork(int& silentServer) {
    if (geteuid() != 0) {
        return "a private mount namespace needs root";
    }
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("no private mount namespace: ") + std::strerror(errno);
    }
    silentServer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    inet_pton(AF_INET, NameServer, &address.sin_addr);
    if (silentServer < 0 ||
        bind(silentServer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return std::string("no name server socket: ") + std::strerror(errno);
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("silent-name-server-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const bool covered =
        Cover("/etc/resolv.conf",
              std::string("nameserver ") + NameServer + "\noptions timeout:5 attempts:2\n",
              folder) &&
        Cover("/etc/hosts", "127.0.0.1 localhost\n", folder) &&
        Cover("/etc/nsswitch.conf", "hosts: files dns\n", folder);
    std::filesystem::remove_all(folder);  // the mounts keep what they show
    return covered ? "" : std::string("cannot cover the resolver's files: ") + std::strerror(errno);
}

// One copy of the program whose match waits for a lookup that cannot end; it returns at once.
int RunCopyWithALookupPending(int argc, char** argv, const std::string& role) {
    QApplication application(argc, argv);
    LoopbackMatch copy;
    std::unique_ptr<RawPeer> peer;
    if (role == "host") {
        copy.StartHost();
        peer = std::make_unique<RawPeer>(ConnectFrom("127.0.0.2", copy.Port()));
        if (!QTest::qWaitFor([&] { return copy.server.ConnectionCount() == 1; }, 20000)) {
            return 1;
        }
    } else {
        copy.StartGuest(QString::fromLatin1(UnknownHost));
    }
    std::puts("looking up");
    return 0;
}

}  // namespace

class SilentNameServerTest : public QObject {
    Q_OBJECT

private slots:
    // A latecomer whose name comes at once, from the hosts file, after an opponent whose name
    // waits for the name server: the latecomer is refused at once, and its line comes after the
    // opponent's, once the opponent's lookup has given up. First, while every background thread
    // is free to look its name up.
    void linesKeepTheOrderOfTheirEventsWhateverTheirNamesTake();

    // The host looks up each peer's name in the background: the window answers throughout,
    // the opponent's move is applied at once, latecomers are refused at once, and the lines,
    // the opponent's move line among them, come in the order of their events once the lookups
    // have given up, with no name.
    void hostGoesOnWhileTheNamesAreLookedUp();

    // Closing the window ends the program at once, whatever lookup is pending.
    void programEndsAtOnceWhileALookupIsPending_data();
    void programEndsAtOnceWhileALookupIsPending();
};

void SilentNameServerTest::linesKeepTheOrderOfTheirEventsWhateverTheirNamesTake() {
    LoopbackMatch copy;
    GuiStallMeter stalls;
    copy.StartHost();
    RawPeer opponent = ConnectFrom("127.0.0.2", copy.Port());
    QTRY_COMPARE(copy.server.ConnectionCount(), 1);
    QElapsedTimer clock;
    clock.start();
    RawPeer latecomer("127.0.0.1", copy.Port());
    QCOMPARE(latecomer.Read(5), std::string("ERROR"));
    const qint64 refused = clock.elapsed();
    const QStringList listedAtTheRefusal = copy.window.StatusTexts();

    const QStringList lines{QStringLiteral("等待对方连接"), QStringLiteral("主机已经连接"),
                            QStringLiteral("主机localhost连接失败")};
    QVERIFY(copy.WaitForLines(std::size_t(lines.size())));
    qInfo("latecomer refused after %lld ms, the lines listed after %lld ms; worst stall %lld ms",
          static_cast<long long>(refused), static_cast<long long>(clock.elapsed()),
          static_cast<long long>(stalls.WorstMilliseconds()));
    QCOMPARE(listedAtTheRefusal, QStringList{QStringLiteral("等待对方连接")});
    QCOMPARE(copy.window.StatusTexts(), lines);
    QVERIFY(refused < 1000);
    QVERIFY(stalls.WorstMilliseconds() < 1000);
    QVERIFY(copy.capture.reports.empty());
}

void SilentNameServerTest::hostGoesOnWhileTheNamesAreLookedUp() {
    LoopbackMatch copy;
    GuiStallMeter stalls;
    copy.StartHost();
    QElapsedTimer clock;
    clock.start();
    RawPeer opponent = ConnectFrom("127.0.0.2", copy.Port());
    opponent.Send("0101");
    QVERIFY(copy.WaitForStones(1));
    const qint64 moveApplied = clock.elapsed();
    RawPeer first = ConnectFrom("127.0.0.3", copy.Port());
    RawPeer second = ConnectFrom("127.0.0.4", copy.Port());
    QCOMPARE(first.Read(5), std::string("ERROR"));
    QCOMPARE(second.Read(5), std::string("ERROR"));
    const qint64 latecomersRefused = clock.elapsed();
    first.Close();

    // The stone did not wait for the opponent's name, but its line follows the opponent's
    // "已经连接"; the latecomers' lines follow in the order of their events.
    const QStringList lines{QStringLiteral("等待对方连接"), QStringLiteral("主机已经连接"),
                            QStringLiteral("(1,1)"),        QStringLiteral("主机连接失败"),
                            QStringLiteral("主机连接失败"), QStringLiteral("主机下线")};
    QVERIFY(copy.WaitForLines(std::size_t(lines.size())));
    const qint64 linesListed = clock.elapsed();
    const QStringList listed = copy.window.StatusTexts();
    // The name is kept: the opponent's leaving needs no lookup of its own.
    opponent.Close();
    QVERIFY(copy.WaitForLines(std::size_t(lines.size() + 1)));
    const qint64 leavingListed = clock.elapsed() - linesListed;

    qInfo(
        "move applied after %lld ms, latecomers refused after %lld ms, lines listed after "
        "%lld ms, the opponent's leaving %lld ms after; worst stall %lld ms",
        static_cast<long long>(moveApplied), static_cast<long long>(latecomersRefused),
        static_cast<long long>(linesListed), static_cast<long long>(leavingListed),
        static_cast<long long>(stalls.WorstMilliseconds()));
    QCOMPARE(listed, lines);
    QVERIFY(stalls.WorstMilliseconds() < 1000);
    QVERIFY(moveApplied < 1000);
    QVERIFY(latecomersRefused < 1000);
    QVERIFY(linesListed >= PeerNameLookupMilliseconds - 100);
    QVERIFY(linesListed < PeerNameLookupMilliseconds + 2000);
    QVERIFY(leavingListed < 1000);
    QCOMPARE(copy.window.StatusTexts().back(), QStringLiteral("主机下线"));
    QVERIFY(copy.capture.reports.empty());
}

void SilentNameServerTest::programEndsAtOnceWhileALookupIsPending_data() {
    QTest::addColumn<QString>("role");
    QTest::newRow("host, looking up its opponent's name") << "host";
    QTest::newRow("guest, looking up the host's name") << "guest";
}

void SilentNameServerTest::programEndsAtOnceWhileALookupIsPending() {
    QFETCH(QString, role);
    QProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    copy.start(QCoreApplication::applicationFilePath(), {QStringLiteral("copy"), role});
    QVERIFY(copy.waitForFinished(30000));
    const qint64 lifetime = clock.elapsed();
    qInfo("the %s's program ended %lld ms after it started", qPrintable(role),
          static_cast<long long>(lifetime));
    QCOMPARE(copy.readAllStandardOutput(), QByteArray("looking up\n"));
    QCOMPARE(copy.exitCode(), 0);
    QVERIFY(lifetime < 3000);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "copy") {
        return RunCopyWithALookupPending(1, argv, argv[2]);
    }
    int silentServer = -1;
    const std::string unavailable = MakeSilentNetwork(silentServer);
    if (!unavailable.empty()) {
        std::printf("SKIP: %s\n", unavailable.c_str());
        return Skipped;
    }
    QApplication application(argc, argv);
    SilentNameServerTest test;
    const int status = QTest::qExec(&test, argc, argv);
    close(silentServer);
    return status;
}

#include "silent_name_server_test.moc"
