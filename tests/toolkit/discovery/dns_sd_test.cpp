// The DNS-SD components against avahi-daemon. Run inside the test network (dns_sd_rig_test.sh),
// the cases that need a daemon talk to the host's own; the hung-bus case needs none and runs
// on its own in a process whose system bus address leads to a bus that never answers.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QtTest>
#include <map>
#include <memory>
#include <vector>

#include "tests/support/report_capture.h"
#include "toolkit/discovery/service_announcer.h"
#include "toolkit/discovery/service_browser.h"

namespace {

constexpr int Wait = 20000;
const QString Type = QStringLiteral("_mozhu-gomoku._tcp");

// A browse that keeps what is found now and what was lost.
struct Browse {
    Browse() {
        browser.OnFound = [this](const FoundService& service) {
            now[service.key] = service;
            reports.push_back(service.name);
        };
        browser.OnLost = [this](const QString& key) {
            if (now.contains(key)) {
                lost.push_back(now.at(key).name);
                now.erase(key);
            }
        };
        browser.Start(Type);
    }

    // The service with the name, if it is found now.
    const FoundService* Now(const QString& name) const {
        for (const auto& [key, service] : now) {
            if (service.name == name) {
                return &service;
            }
        }
        return nullptr;
    }

    bool Lost(const QString& name) const { return lost.contains(name); }

    TServiceBrowser browser;
    std::map<QString, FoundService> now;
    QStringList lost;
    QStringList reports;  // the names, once for each report
};

// Cases that need the test network's daemon are skipped outside it.
bool InRig() {
    return qEnvironmentVariableIsSet("GOMOKU_RIG_RESPONDER_START");
}

void RunRigCommand(const char* variable) {
    QCOMPARE(QProcess::execute(QStringLiteral("sh"),
                               {QStringLiteral("-c"), qEnvironmentVariable(variable)}),
             0);
}

// A system bus that takes connections and never says a word: every call of the client
// library on it blocks until its own time limit, 25 s.
class HungBus {
public:
    explicit HungBus(const QByteArray& path) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        ::unlink(address.sun_path);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0) {
            qFatal("cannot listen on %s", path.constData());
        }
        notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            accepted_.push_back(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
        });
    }
    ~HungBus() {
        notifier_.reset();
        for (int descriptor : accepted_) {
            ::close(descriptor);
        }
        ::close(listener_);
    }

    int Connections() const { return static_cast<int>(accepted_.size()); }

private:
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<int> accepted_;
};

}  // namespace

class DnsSdTest : public QObject {
    Q_OBJECT

    ReportCapture capture_;

private slots:
    void cleanup() {
        QVERIFY2(capture_.reports.empty(),
                 capture_.reports.empty() ? "" : capture_.reports.front().c_str());
    }

    // With the bus hung, announcing, browsing and ending both return at once and the GUI
    // thread keeps running its timers, while the components' threads wait on the bus.
    void hungBusNeverHoldsTheGuiThread() {
        const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        if (!address.startsWith("unix:path=")) {
            QSKIP("needs DBUS_SYSTEM_BUS_ADDRESS=unix:path=... for the hung bus");
        }
        HungBus bus(address.mid(int(qstrlen("unix:path="))));
        QElapsedTimer calls;
        calls.start();
        auto announcer = std::make_unique<TServiceAnnouncer>();
        announcer->Announce(Type, 1600, QStringLiteral("held"));
        auto browse = std::make_unique<Browse>();
        QVERIFY(calls.elapsed() < 1000);

        // One thread hangs on the bus; libdbus lets the other wait for it to get the bus.
        QTRY_VERIFY_WITH_TIMEOUT(bus.Connections() >= 1, Wait);
        QElapsedTimer ticks;
        ticks.start();
        qint64 longestGap = 0;
        qint64 last = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, ticks.elapsed() - last);
            last = ticks.elapsed();
        });
        tick.start(10);
        // The span the timers are watched over, while the calls on the bus block for 25 s.
        QTest::qWait(1500);
        QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));

        calls.restart();
        announcer->Withdraw();
        browse->browser.Stop();
        announcer.reset();
        browse.reset();
        QVERIFY(calls.elapsed() < 1000);
    }

    // Announced on this host, the service is found under its name with this host's ".local"
    // name as the target; withdrawn, it is lost.
    void announcedServiceIsFoundUntilWithdrawn() {
        if (!InRig()) {
            QSKIP("needs the test network");
        }
        Browse browse;
        TServiceAnnouncer announcer;
        announcer.Announce(Type, 1600, QStringLiteral("rig game"));
        QVERIFY(announcer.Announcing());
        QTRY_VERIFY_WITH_TIMEOUT(browse.Now(QStringLiteral("rig game")), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(browse.Now(QStringLiteral("rig game"))->target,
                                  QSysInfo::machineHostName() + QStringLiteral(".local"), Wait);

        announcer.Withdraw();
        QVERIFY(!announcer.Announcing());
        QTRY_VERIFY_WITH_TIMEOUT(browse.Lost(QStringLiteral("rig game")), Wait);
    }

    // A service announced by the other host is offered by what this host resolves: its
    // ".local" name where the system resolves that, otherwise its address.
    void remoteServiceIsOfferedByWhatThisHostResolves() {
        if (!InRig()) {
            QSKIP("needs the test network");
        }
        const QString name = qEnvironmentVariable("GOMOKU_RIG_REMOTE_NAME");
        const QString target = qEnvironmentVariable("GOMOKU_RIG_REMOTE_TARGET");
        Browse browse;
        QTRY_VERIFY_WITH_TIMEOUT(browse.Now(name), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(browse.Now(name)->target, target, Wait);
        // Nothing better comes later, and the service was reported once per target it had. The
        // checks of the name go on in the background and tell nothing when they find nothing
        // better: half a second holds a check or two.
        QTest::qWait(500);
        QCOMPARE(browse.Now(name)->target, target);
        QVERIFY(browse.reports.count(name) <= 2);
    }

    // The other host's name does not resolve here at first, so it is offered by its address;
    // once the name resolves, the check made again offers it by that name.
    void nameIsCheckedAgainUntilItLeadsToTheHost() {
        if (!InRig()) {
            QSKIP("needs the test network");
        }
        const QString name = qEnvironmentVariable("GOMOKU_RIG_REMOTE_NAME");
        RunRigCommand("GOMOKU_RIG_MDNS_OFF");
        Browse browse;
        QTRY_VERIFY_WITH_TIMEOUT(browse.Now(name), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(browse.Now(name)->target, QStringLiteral("192.0.2.2"), Wait);
        // Long enough for a check or two to have failed; a failed check tells nothing.
        QTest::qWait(1500);
        RunRigCommand("GOMOKU_RIG_MDNS_ON");
        QTRY_COMPARE_WITH_TIMEOUT(browse.Now(name)->target,
                                  qEnvironmentVariable("GOMOKU_RIG_REMOTE_TARGET"), Wait);
    }

    // A name that another host already announces is announced under the alternative name;
    // withdrawn, only that one goes.
    void takenNameIsAnnouncedUnderTheAlternative() {
        if (!InRig()) {
            QSKIP("needs the test network");
        }
        const QString taken = qEnvironmentVariable("GOMOKU_RIG_REMOTE_NAME");
        const QString alternative = taken + QStringLiteral(" #2");
        Browse browse;
        QTRY_VERIFY_WITH_TIMEOUT(browse.Now(taken), Wait);
        auto announcer = std::make_unique<TServiceAnnouncer>();
        announcer->Announce(Type, 1600, taken);
        QTRY_VERIFY_WITH_TIMEOUT(browse.Now(alternative), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(browse.Now(alternative)->target,
                                  QSysInfo::machineHostName() + QStringLiteral(".local"), Wait);
        announcer.reset();
        QTRY_VERIFY_WITH_TIMEOUT(browse.Lost(alternative), Wait);
        QVERIFY(browse.Now(taken));
    }

    // The daemon goes away: what was found is lost. It comes back: the browse finds again,
    // the earlier announcement is made again, and one made while it was away goes out too.
    void responderGoneAndBackIsFollowed() {
        if (!InRig()) {
            QSKIP("needs the test network");
        }
        Browse browse;
        TServiceAnnouncer before;
        before.Announce(Type, 1600, QStringLiteral("before"));
        QTRY_VERIFY_WITH_TIMEOUT(browse.Now(QStringLiteral("before")), Wait);

        RunRigCommand("GOMOKU_RIG_RESPONDER_STOP");
        QTRY_VERIFY_WITH_TIMEOUT(browse.Lost(QStringLiteral("before")), Wait);
        TServiceAnnouncer meanwhile;
        meanwhile.Announce(Type, 1600, QStringLiteral("meanwhile"));
        // Its session tries while the daemon is away, and tells nothing of it.
        QTest::qWait(200);

        RunRigCommand("GOMOKU_RIG_RESPONDER_START");
        QTRY_VERIFY_WITH_TIMEOUT(browse.Now(QStringLiteral("before")), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(browse.Now(QStringLiteral("meanwhile")), Wait);
    }
};

QTEST_MAIN(DnsSdTest)
#include "dns_sd_test.moc"
