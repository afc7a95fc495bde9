// The start-up dialog's found games on a test network (found_games_lan_test.sh) where a hostile
// host answers mDNS with a raw responder of the test's own: thousands of services appearing,
// flapping and going while the player types, a flood of services that never resolve before a
// real game, and names made to pass for another host.
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "login_forms.h"
#include "tests/support/gui_stall_meter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Wait = 60000;

qint64 Milliseconds(Clock::duration span) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

// A program on another host of the test network, started with the command prefix the script
// exported for that host; it ends with the test.
class RigProgram {
public:
    RigProgram(const char* prefixVariable, const QString& arguments) {
        process_.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("exec ") + qEnvironmentVariable(prefixVariable) +
                                       QLatin1Char(' ') + arguments});
        process_.waitForStarted();
    }
    ~RigProgram() {
        process_.kill();
        process_.waitForFinished();
    }

    // Waits for the line the program writes; false when it does not come.
    bool Wrote(const QByteArray& line, int milliseconds = Wait) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < milliseconds) {
            if (process_.canReadLine() && process_.readLine().trimmed() == line) {
                return true;
            }
            if (!process_.canReadLine()) {
                QTest::qWait(50);
            }
        }
        return false;
    }

private:
    QProcess process_;
};

// Types into the field from a thread of its own, as a player's keys arrive whatever the GUI
// thread is busy with: "1", "2", and both taken back, over and over. Each key's wait is from
// the moment it is sent until the field's text has changed with it.
class Typist {
public:
    explicit Typist(QLineEdit& field) : field_(field) {
        QObject::connect(&field_, &QLineEdit::textEdited, &field_, [this] {
            const std::lock_guard lock(mutex_);
            handled_.push_back(Clock::now());
        });
        thread_ = std::thread([this] { Type(); });
    }
    ~Typist() { Stop(); }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    int Keys() {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(handled_.size());
    }

    // The longest wait of a key, handled or not yet.
    qint64 WorstMilliseconds() {
        const std::lock_guard lock(mutex_);
        qint64 worst = 0;
        for (std::size_t i = 0; i < sent_.size(); ++i) {
            const Clock::time_point end = i < handled_.size() ? handled_[i] : Clock::now();
            worst = std::max(worst, Milliseconds(end - sent_[i]));
        }
        return worst;
    }

private:
    void Type() {
        static const std::pair<int, const char*> TypedKeys[] = {
            {Qt::Key_1, "1"}, {Qt::Key_2, "2"}, {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}};
        for (int i = 0; !stop_; ++i) {
            const auto& [key, text] = TypedKeys[i % 4];
            {
                const std::lock_guard lock(mutex_);
                // One key at a time, as a person waits to see the last one.
                if (handled_.size() < sent_.size()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    --i;
                    continue;
                }
                sent_.push_back(Clock::now());
            }
            // Queued as the window system's events are; the events themselves are made on the GUI
            // thread, where Qt keeps its input devices.
            QMetaObject::invokeMethod(
                &field_,
                [this, key = key, text = QString::fromLatin1(text)] {
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
                    QCoreApplication::sendEvent(&field_, &press);
                    QCoreApplication::sendEvent(&field_, &release);
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }

    QLineEdit& field_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Clock::time_point> sent_;
    std::vector<Clock::time_point> handled_;
};

bool Acts(QChar c) {
    switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        case QChar::Other_Format:
            // The isolation a line may put around a name is the line's own, not the name's.
            return c != QChar(0x2068) && c != QChar(0x2069);
        default:
            return false;
    }
}

}  // namespace

class FoundGamesLanTest : public QObject, LoginForms {
    Q_OBJECT

    QLineEdit& Host() { return *frmLogin_->findChild<QLineEdit*>(QStringLiteral("txtHost")); }

    // The list of found games, while it is shown.
    QAbstractItemView* List() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* list = qobject_cast<QAbstractItemView*>(window); list && list->isVisible()) {
                return list;
            }
        }
        return nullptr;
    }
    QStringList Lines() {
        QStringList lines;
        if (QAbstractItemView* list = List()) {
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                lines << list->model()->index(row, 0).data().toString();
            }
        }
        return lines;
    }
    // How many lines read with the part in them; the marks that set a name apart show nothing.
    int LinesHolding(const QString& part) {
        const QStringList lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](QString line) {
            return line.remove(QChar(0x2068)).remove(QChar(0x2069)).contains(part);
        }));
    }

    // The dialog as a player opens it, with joining chosen and the focus in the empty field.
    void Join() {
        frmLogin_->show();
        QVERIFY(QTest::qWaitForWindowActive(frmLogin_.get()));
        QTest::mouseClick(frmLogin_->findChild<QRadioButton*>(QStringLiteral("rbJoin")),
                          Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), &Host());
    }

private slots:
    void init() {
        if (!qEnvironmentVariableIsSet("GOMOKU_RIG_HOSTILE")) {
            QSKIP("needs the test network");
        }
        MakeForms();
    }
    void cleanup() { FreeForms(); }

    // 5,000 services come, a fifth of them go and come back every two seconds, then all go,
    // while the player types into the field: the dialog never stops answering for 100 ms.
    void crowdedLanKeepsTheDialogAnswering() {
        Join();
        GuiStallMeter stalls;
        Typist typist(Host());
        int mostLines = 0;
        QTimer count;
        connect(&count, &QTimer::timeout, [&] {
            if (QAbstractItemView* list = List(); list && Host().text().isEmpty()) {
                mostLines = std::max(mostLines, list->model()->rowCount());
            }
        });
        count.start(100);
        {
            RigProgram hostile("GOMOKU_RIG_HOSTILE", QStringLiteral("flood 5000 20"));
            QVERIFY(hostile.Wrote("done", 120000));
        }
        // Their goodbyes take a second to act; the losses then reach the list meanwhile, while
        // the player types on: the span the stalls are measured over, as the list, filtered by
        // what is typed, shows no count of what is left.
        QTest::qWait(5000);
        typist.Stop();
        // The last key's time to be handled: one that has not been within this counts as waiting.
        QTest::qWait(200);
        qInfo(
            "FIGURE crowded LAN: most lines listed %d, keys typed %d, worst stall %lld ms, "
            "worst key wait %lld ms",
            mostLines, typist.Keys(), stalls.WorstMilliseconds(), typist.WorstMilliseconds());
        QVERIFY(mostLines >= 1000);
        QVERIFY(typist.Keys() >= 100);
        QVERIFY2(stalls.WorstMilliseconds() < 100, "the GUI thread stalled");
        QVERIFY2(typist.WorstMilliseconds() < 100, "a key waited too long");
    }

    // 1,300 services that never resolve fill the daemon's view first; a real game announced
    // after them is listed within seconds all the same.
    void realGameIsListedAfterAFloodOfUnresolvableOnes() {
        Join();
        RigProgram hostile("GOMOKU_RIG_HOSTILE", QStringLiteral("unresolvable 1300"));
        QVERIFY(hostile.Wrote("announced"));
        // As long as the browse takes to hear of them all, and more: it tells nothing of services
        // that it cannot resolve.
        QTest::qWait(3000);
        QElapsedTimer listed;
        listed.start();
        RigProgram real("GOMOKU_RIG_REMOTE",
                        QStringLiteral("avahi-publish -s 'real game' _mozhu-gomoku._tcp 1600"));
        QTRY_VERIFY_WITH_TIMEOUT(LinesHolding(QStringLiteral("real game")) == 1, Wait);
        qInfo("FIGURE real game listed %lld ms after its announcement, behind 1300 unresolvable",
              listed.elapsed());
        QVERIFY(listed.elapsed() < 10000);
    }

    // A hostile host announces the real game's name on its own host, and claims the real host's
    // name for itself too: the two stay two lines, and the host's name is offered for at most
    // one of them, the one it leads to.
    void gamesOfTheSameNameStayApart() {
        Join();
        const QString host = qEnvironmentVariable("GOMOKU_RIG_REMOTE_HOST");
        RigProgram real("GOMOKU_RIG_REMOTE",
                        QStringLiteral("avahi-publish -s 'real game' _mozhu-gomoku._tcp 1600"));
        RigProgram twin("GOMOKU_RIG_HOSTILE", QStringLiteral("twin 'real game' ") + host);
        QVERIFY(twin.Wrote("announced"));
        QTRY_COMPARE_WITH_TIMEOUT(LinesHolding(QStringLiteral("real game")), 2, Wait);
        // A check of a host's name that would still change a line is done by now; one that
        // changes nothing tells nothing.
        QTest::qWait(2000);
        qInfo() << "lines:" << Lines();
        QCOMPARE(LinesHolding(QStringLiteral("real game")), 2);
        QVERIFY(LinesHolding(QStringLiteral("real game (") + host + QLatin1Char(')')) <= 1);
        QCOMPARE(LinesHolding(QStringLiteral("real game (192.0.2.2)")) +
                     LinesHolding(QStringLiteral("real game (198.51.100.2)")) +
                     LinesHolding(QStringLiteral("real game (") + host + QLatin1Char(')')),
                 2);
    }

    // Names with line breaks, separators, an override and control characters show on one line
    // with their real target whole; a target naming this machine's loopback, or a name
    // outside ".local", is never offered as that name.
    void hostileNamesShowTheirTargetWhole() {
        Join();
        RigProgram hostile("GOMOKU_RIG_HOSTILE", QStringLiteral("hostile"));
        QVERIFY(hostile.Wrote("announced"));
        QTRY_VERIFY_WITH_TIMEOUT(Lines().size() >= 6, Wait);
        // A check of a host's name that would still change a line is done by now; one that
        // changes nothing tells nothing.
        QTest::qWait(2000);
        const QStringList lines = Lines();
        qInfo() << "lines:" << lines;
        QCOMPARE(LinesHolding(QStringLiteral("(evil.local)")), 4);
        const QFontMetrics metrics(List()->font());
        for (const QString& line : lines) {
            QVERIFY2(std::none_of(line.begin(), line.end(), Acts), qPrintable(line));
            QVERIFY2(line.endsWith(QLatin1Char(')')), qPrintable(line));
            QVERIFY2(metrics.horizontalAdvance(line) <= List()->viewport()->width(),
                     qPrintable(line));
        }
        for (const char* never : {"localhost", "127.0.0.1", "loop.local", "outside.example"}) {
            QCOMPARE(LinesHolding(QString::fromLatin1(never)), 0);
        }
        QCOMPARE(LinesHolding(QStringLiteral("lh (198.51.100.2)")), 1);
        QCOMPARE(LinesHolding(QStringLiteral("outside (198.51.100.2)")), 1);
    }
};

QTEST_MAIN(FoundGamesLanTest)
#include "found_games_lan_test.moc"
