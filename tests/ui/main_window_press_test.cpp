#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "match/match.h"
#include "tests/support/direct_transport.h"
#include "tests/support/report_capture.h"
#include "tests/support/solid_ink.h"
#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/list_view.h"
#include "ui/main_window.h"

namespace {

const QString GuestConnected = QStringLiteral("已经连接，可以开始");
const QString Occupied = QStringLiteral("此处已有棋子。");
const QString NotConnected = QStringLiteral("没有连接，不能行棋。");
const QString Locked = QStringLiteral("你已经落子。在对方没有落子之前，你不能继续行棋。");
const QRgb CursorRgb = qRgb(255, 0, 0);

// The main window with its notices recorded instead of shown.
class RecordingMainWindow : public TfrmMain {
public:
    explicit RecordingMainWindow(MatchTransport& transport) : TfrmMain(transport) {}
    void ShowNotice(const QString& text) override { notices << text; }
    QStringList notices;
};

QWidget& BoardOf(TfrmMain& window) {
    return *window.findChild<QWidget*>(QStringLiteral("imgChessBoard"));
}

// In the widget's own pixels, whatever the screen's density.
QImage Shown(QWidget& widget) {
    return widget.grab()
        .toImage()
        .scaled(widget.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// The box of the stone at the intersection, where the cursor's frame shows.
QRect StoneBox(int column, int row) {
    return QRect(20 * column - 10, 20 * row - 10, 20, 20);
}

// Presses the keys on the widget with the focus: R, L, U and D the arrows, S Space, E Return,
// K the keypad's Enter, A an auto-repeated Space, as a key held down sends it.
void PressKeys(const QString& keys) {
    for (const QChar key : keys) {
        QWidget* focus = QApplication::focusWidget();
        switch (key.unicode()) {
            case 'R':
                QTest::keyClick(focus, Qt::Key_Right);
                break;
            case 'L':
                QTest::keyClick(focus, Qt::Key_Left);
                break;
            case 'U':
                QTest::keyClick(focus, Qt::Key_Up);
                break;
            case 'D':
                QTest::keyClick(focus, Qt::Key_Down);
                break;
            case 'S':
                QTest::keyClick(focus, Qt::Key_Space);
                break;
            case 'E':
                QTest::keyClick(focus, Qt::Key_Return);
                break;
            case 'K':
                QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case 'A': {
                QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                               true);
                QApplication::sendEvent(focus, &held);
                break;
            }
        }
    }
}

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
        window_->Mode = Role::Guest;
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get()) || network_->connectedPort != GamePort) {
            return false;
        }
        network_->Establish();
        return StatusTexts(*window_) == QStringList{GuestConnected};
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
            QCOMPARE(StatusTexts(*window_), QStringList{GuestConnected});
            return;
        }
        QCOMPARE(StatusTexts(*window_), (QStringList{GuestConnected, line}));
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
        QCOMPARE(StatusTexts(*window_), (QStringList{GuestConnected, QStringLiteral("(2,2)")}));
        QCOMPARE(window_->notices, QStringList{Occupied});
        QCOMPARE(ReceivedByHost(), QByteArray("0202"));
    }

    // Tab takes the focus from the status list to the board, where the arrow keys move a
    // cursor an intersection at a time, stopping at the edges, and Space or Enter press at it
    // as a click there does: the same rules, notices, lines and message.
    void keysPlayWhereTheCursorStands_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("lines");  // after the connection's line
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("Space at the middle, where the cursor starts")
            << "S" << QStringList{"(10,10)"} << QStringList{} << QByteArray("1010");
        QTest::newRow("arrows, then Return: column first")
            << "RRDE" << QStringList{"(12,11)"} << QStringList{} << QByteArray("1211");
        QTest::newRow("the keypad's Enter")
            << "LUK" << QStringList{"(9,9)"} << QStringList{} << QByteArray("0909");
        QTest::newRow("the cursor stops at the top left")
            << QString(12, 'L') + QString(12, 'U') + "S" << QStringList{"(1,1)"} << QStringList{}
            << QByteArray("0101");
        QTest::newRow("the cursor stops at the bottom right")
            << QString(12, 'R') + QString(12, 'D') + "S" << QStringList{"(19,19)"} << QStringList{}
            << QByteArray("1919");
        QTest::newRow("a key held down presses once")
            << "SAA" << QStringList{"(10,10)"} << QStringList{} << QByteArray("1010");
        QTest::newRow("a second press finds the cell taken")
            << "SE" << QStringList{"(10,10)"} << QStringList{Occupied} << QByteArray("1010");
        QTest::newRow("the turn lock holds")
            << "SRS" << QStringList{"(10,10)"} << QStringList{Locked} << QByteArray("1010");
    }
    void keysPlayWhereTheCursorStands() {
        QFETCH(QString, keys);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, notices);
        QFETCH(QByteArray, sent);
        QVERIFY(ConnectGuest());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &BoardOf(*window_));
        PressKeys(keys);
        QCOMPARE(window_->notices, notices);
        QCOMPARE(StatusTexts(*window_), QStringList{GuestConnected} + lines);
        QCOMPARE(ReceivedByHost(), sent);
    }

    // The cursor is a frame around the stone's box of its intersection, drawn over the picture
    // while the board has the focus and never into it: the picture shows as before once the
    // cursor has moved on or the focus has left, and the status list keeps the focus first.
    void cursorShowsOverThePictureWhileTheBoardHasTheFocus() {
        QVERIFY(ConnectGuest());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QWidget& board = BoardOf(*window_);
        const QImage before = Shown(board);
        QCOMPARE(CountPixels(before, before.rect(), CursorRgb), 0);
        QVERIFY(QApplication::focusWidget() != &board);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &board);
        QImage shown = Shown(board);
        const QRect box = StoneBox(10, 10);
        const QRegion frame = QRegion(box) - box.adjusted(2, 2, -2, -2);
        for (const QRect& part : frame) {
            QCOMPARE(CountPixels(shown, part, CursorRgb), part.width() * part.height());
        }
        QCOMPARE(CountPixels(shown, shown.rect(), CursorRgb), 144);
        // Inside the frame the intersection shows as it is.
        QCOMPARE(shown.copy(box.adjusted(2, 2, -2, -2)), before.copy(box.adjusted(2, 2, -2, -2)));

        QTest::keyClick(&board, Qt::Key_Right);
        shown = Shown(board);
        QCOMPARE(shown.copy(box), before.copy(box));
        QCOMPARE(CountPixels(shown, StoneBox(11, 10), CursorRgb), 144);

        QTest::keyClick(&board, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != &board);
        QCOMPARE(Shown(board), before);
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
        QCOMPARE(window_->notices, QStringList{NotConnected});
        QCOMPARE(StatusTexts(*window_), QStringList{QStringLiteral("等待对方连接")});
        QCOMPARE(window_->grab().toImage(), before);
        // And a press from the keyboard, too.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(window_->notices, (QStringList{NotConnected, NotConnected}));
        QCOMPARE(StatusTexts(*window_), QStringList{QStringLiteral("等待对方连接")});
    }
};

QTEST_MAIN(MainWindowPressTest)
#include "main_window_press_test.moc"
