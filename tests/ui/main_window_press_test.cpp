#include <QPointer>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "match/match.h"
#include "tests/support/direct_transport.h"
#include "tests/support/report_capture.h"
#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/list_view.h"
#include "ui/main_window.h"

namespace {

const QString kGuestConnected = QStringLiteral("已经连接，可以开始");
const QString kOccupied = QStringLiteral("此处已有棋子。");
const QString kNotConnected = QStringLiteral("没有连接，不能行棋。");

// The main window with its notices recorded instead of shown.
class RecordingMainWindow : public TfrmMain {
public:
    explicit RecordingMainWindow(MatchTransport& transport) : TfrmMain(transport) {}
    void ShowNotice(const QString& text) override { notices << text; }
    QStringList notices;
};

QStringList StatusTexts(TfrmMain& window) {
    QStringList texts;
    const TListView* list = window.findChild<TListView*>(QStringLiteral("lsvState"));
    for (int i = 0; i < list->Count(); ++i) {
        texts << list->Text(i);
    }
    return texts;
}

}  // namespace

// Presses on the board picture of a guest whose host is played in process: what a press plays
// shows as its status line and goes out to the host as its message.
class MainWindowPressTest : public QObject {
    Q_OBJECT

    ReportCapture capture_;
    std::unique_ptr<DirectTransport> network_;
    std::unique_ptr<RecordingMainWindow> window_;

    // A guest window, shown and connected.
    bool ConnectGuest() {
        network_ = std::make_unique<DirectTransport>();
        window_ = std::make_unique<RecordingMainWindow>(*network_);
        window_->Mode = 1;
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get()) || network_->connectedPort != GamePort) {
            return false;
        }
        network_->Establish();
        return StatusTexts(*window_) == QStringList{kGuestConnected};
    }

    // What the host has received.
    QByteArray ReceivedByHost() { return QByteArray::fromStdString(network_->Host().Sent()); }

private slots:
    void init() { capture_.reports.clear(); }
    void cleanup() {
        window_.reset();
        network_.reset();
        QCOMPARE(capture_.reports, std::vector<std::string>{});
    }

    // Columns and rows are the pixel divided by 20, rounded half to even; a press that rounds
    // outside 1 to 19 plays nothing and shows nothing. Any button and any modifier count.
    void pressPlaysTheNearestCell_data() {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("line");  // empty: the press plays nothing
        const Qt::KeyboardModifiers none;
        QTest::newRow("(10,10) rounds to 0")
            << QPoint(10, 10) << Qt::LeftButton << none << QString();
        QTest::newRow("(11,11) is cell 1") << QPoint(11, 11) << Qt::LeftButton << none << "(1,1)";
        QTest::newRow("(30,30): 1.5 to 2") << QPoint(30, 30) << Qt::LeftButton << none << "(2,2)";
        QTest::newRow("(50,50): 2.5 to 2") << QPoint(50, 50) << Qt::LeftButton << none << "(2,2)";
        QTest::newRow("(70,70): 3.5 to 4") << QPoint(70, 70) << Qt::LeftButton << none << "(4,4)";
        QTest::newRow("(389,389) is cell 19")
            << QPoint(389, 389) << Qt::LeftButton << none << "(19,19)";
        QTest::newRow("(390,390): 19.5 to 20")
            << QPoint(390, 390) << Qt::LeftButton << none << QString();
        QTest::newRow("column before row") << QPoint(60, 300) << Qt::LeftButton << none << "(3,15)";
        QTest::newRow("upper half of a label")
            << QPoint(200, 10) << Qt::LeftButton << none << QString();
        QTest::newRow("lower half of a label")
            << QPoint(200, 11) << Qt::LeftButton << none << "(10,1)";
        QTest::newRow("right button") << QPoint(100, 120) << Qt::RightButton << none << "(5,6)";
        QTest::newRow("middle button with Shift and Ctrl")
            << QPoint(100, 120) << Qt::MiddleButton
            << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << "(5,6)";
    }
    void pressPlaysTheNearestCell() {
        QFETCH(QPoint, pixel);
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, line);
        QVERIFY(ConnectGuest());
        QTest::mouseClick(window_->windowHandle(), button, modifiers, pixel);
        QCOMPARE(window_->notices, QStringList{});
        if (line.isEmpty()) {
            QCOMPARE(StatusTexts(*window_), QStringList{kGuestConnected});
            return;
        }
        QCOMPARE(StatusTexts(*window_), (QStringList{kGuestConnected, line}));
        const QStringList numbers = line.mid(1, line.size() - 2).split(',');
        QCOMPARE(ReceivedByHost(), QStringLiteral("%1%2")
                                       .arg(numbers[0].toInt(), 2, 10, QLatin1Char('0'))
                                       .arg(numbers[1].toInt(), 2, 10, QLatin1Char('0'))
                                       .toLatin1());
    }

    // The second press of a double click is a press of its own: it finds its cell taken.
    void secondPressOfADoubleClickFindsTheCellTaken() {
        QVERIFY(ConnectGuest());
        QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(StatusTexts(*window_), (QStringList{kGuestConnected, QStringLiteral("(2,2)")}));
        QCOMPARE(window_->notices, QStringList{kOccupied});
        QCOMPARE(ReceivedByHost(), QByteArray("0202"));
    }

    // A host that has no opponent yet refuses a press with its notice and draws nothing.
    void hostWithoutOpponentRefusesAPress() {
        network_ = std::make_unique<DirectTransport>();
        window_ = std::make_unique<RecordingMainWindow>(*network_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(network_->listenedPort, GamePort);
        QCOMPARE(StatusTexts(*window_), QStringList{QStringLiteral("等待对方连接")});
        const QImage before = window_->grab().toImage();
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(window_->notices, QStringList{kNotConnected});
        QCOMPARE(StatusTexts(*window_), QStringList{QStringLiteral("等待对方连接")});
        QCOMPARE(window_->grab().toImage(), before);
    }
};

QTEST_MAIN(MainWindowPressTest)
#include "main_window_press_test.moc"
