#include "toolkit/boxes/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <functional>

#include "tests/support/solid_ink.h"
#include "toolkit/core/application_title.h"

namespace {

const QString Title = QStringLiteral("墨竹网络五子棋");

// What a box showed while it was up.
struct ShownBox {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QStringList buttons;
    bool okIsDefault = false;
    bool okIsEscape = false;
    bool dismissed = false;
    // Where it stood, on which part of the screen, and how it looked.
    QRect frame;
    QRect screen;
    QImage picture;
    QRect textArea;
    int textAdvance = 0;
    QRect button;
};

QMessageBox* OpenBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Runs show(), which returns with its box up, records the box and hands it to dismiss. A box
// that dismiss leaves open is closed by force, so that the next test starts with none.
ShownBox WhileUp(const std::function<void()>& show,
                 const std::function<void(QMessageBox&)>& dismiss) {
    ShownBox shown;
    show();
    QMessageBox* box = OpenBox();
    if (!box) {
        return shown;
    }
    QTest::qWait(0);  // what the box posted to itself while it was shown
    shown.title = box->windowTitle();
    shown.icon = box->icon();
    shown.text = box->text();
    for (QAbstractButton* button : box->buttons()) {
        shown.buttons << button->text();
    }
    if (box->buttons().size() == 1) {
        shown.okIsDefault = box->defaultButton() == box->buttons().front();
        shown.okIsEscape = box->escapeButton() == box->buttons().front();
    }
    shown.frame = box->frameGeometry();
    shown.screen = box->screen()->availableGeometry();
    shown.picture = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == box->text()) {
            shown.textArea = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
            shown.textAdvance = label->fontMetrics().horizontalAdvance(label->text());
        }
    }
    if (!box->buttons().isEmpty()) {
        QAbstractButton* ok = box->buttons().front();
        shown.button = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
    }
    dismiss(*box);
    shown.dismissed = QTest::qWaitFor([] { return OpenBox() == nullptr; }, 10000);
    if (QMessageBox* left = OpenBox()) {
        left->done(0);
    }
    return shown;
}

// A window of the program's that counts what the player does to it.
class CountingWindow : public QWidget {
public:
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

}  // namespace

class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle(Title); }

    void noticeIsAPlainBoxThatEnterEscapeAndTheCloseBoxDismiss_data() {
        QTest::addColumn<std::function<void(QMessageBox&)>>("dismiss");
        QTest::newRow("Enter") << std::function<void(QMessageBox&)>(
            [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        QTest::newRow("Esc") << std::function<void(QMessageBox&)>(
            [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        QTest::newRow("close button")
            << std::function<void(QMessageBox&)>([](QMessageBox& box) { box.close(); });
        QTest::newRow("OK") << std::function<void(QMessageBox&)>(
            [](QMessageBox& box) { QTest::mouseClick(box.buttons().front(), Qt::LeftButton); });
    }
    void noticeIsAPlainBoxThatEnterEscapeAndTheCloseBoxDismiss() {
        QFETCH(std::function<void(QMessageBox&)>, dismiss);
        const QString text = QStringLiteral("没有连接，不能行棋。");
        const ShownBox shown = WhileUp([&] { ShowNotice(text); }, dismiss);
        QCOMPARE(shown.title, Title);
        QCOMPARE(shown.icon, QMessageBox::NoIcon);
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(shown.okIsDefault);
        QVERIFY(shown.okIsEscape);
        QVERIFY(shown.dismissed);
    }

    // The default error report: the same box with the stop icon and the full stop rule applied.
    void errorReportShowsTheStopIconAndTheCompletedText() {
        const ShownBox shown =
            WhileUp([] { ShowErrorReport(QStringLiteral("No address specified")); },
                    [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        QCOMPARE(shown.title, Title);
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.text, QStringLiteral("No address specified."));
        QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(shown.okIsDefault);
        QVERIFY(shown.okIsEscape);
        QVERIFY(shown.dismissed);
    }

    // As the platform's message box sits and reads: its frame centered on the screen once it
    // has its final size; wide enough for the caption in a title bar (the caption in the title
    // font that the window system reports, beside the window icon and three boxes, each about
    // as wide as the bar is high) and for its text on one line and its button; the text in
    // solid ink.
    void boxSitsAndReadsLikeThePlatformBox_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("short notice") << false << QStringLiteral("此处已有棋子。");
        QTest::newRow("notice") << false << QStringLiteral("没有连接，不能行棋。");
        QTest::newRow("long notice")
            << false << QStringLiteral("你已经落子。在对方没有落子之前，你不能继续行棋。");
        QTest::newRow("error report") << true << QStringLiteral("Asynchronous socket error 10061.");
    }
    void boxSitsAndReadsLikeThePlatformBox() {
        QFETCH(bool, error);
        QFETCH(QString, text);
        const ShownBox shown =
            WhileUp([&] { error ? ShowErrorReport(text) : ShowNotice(text); },
                    [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        QVERIFY(shown.dismissed);

        const QPoint offset = shown.frame.center() - shown.screen.center();
        QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
                 qPrintable(QStringLiteral("%1 x %2 at %3,%4: %5,%6 off the center")
                                .arg(shown.frame.width())
                                .arg(shown.frame.height())
                                .arg(shown.frame.left())
                                .arg(shown.frame.top())
                                .arg(offset.x())
                                .arg(offset.y())));

        const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        const int captionNeeds = title.horizontalAdvance(Title) + 4 * title.height();
        QVERIFY2(shown.frame.width() >= captionNeeds,
                 qPrintable(QStringLiteral("%1 wide, the caption needs %2")
                                .arg(shown.frame.width())
                                .arg(captionNeeds)));
        QVERIFY(shown.textArea.width() >= shown.textAdvance);
        QVERIFY(QRect(QPoint(0, 0), shown.frame.size()).contains(shown.button));
        QVERIFY(!shown.textArea.intersects(shown.button));

        const InkCount ink = CountInk(shown.picture, shown.textArea);
        QVERIFY2(
            ink.LooksSolid(),
            qPrintable(QStringLiteral("%1 of %2 ink pixels solid").arg(ink.solid).arg(ink.ink)));
    }

    // The call returns with the box up, and the event loop goes on: a received move must be
    // applied while a notice is up.
    void socketNotificationsGoOnWhileANoticeIsUp() {
        ShowNotice(QStringLiteral("此处已有棋子。"));
        QMessageBox* box = OpenBox();
        QVERIFY(box);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        const bool accepted = QTest::qWaitFor([&] { return server.hasPendingConnections(); });
        const bool upMeanwhile = OpenBox() == box;
        box->close();
        QVERIFY(accepted);
        QVERIFY(upMeanwhile);
        QTRY_VERIFY(OpenBox() == nullptr);
    }

    // While a box is up the program's other windows take no press or key, as under a modal
    // box; they take them again once it has been dismissed. The window system's close still
    // reaches them.
    void windowsBeneathABoxTakeNoInputUntilItIsDismissed() {
        CountingWindow window;
        window.setFocusPolicy(Qt::StrongFocus);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShowNotice(QStringLiteral("没有连接，不能行棋。"));
        QMessageBox* box = OpenBox();
        QVERIFY(box);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::keyClick(&window, Qt::Key_A);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(60, 50));
        QCOMPARE(window.presses, 0);
        QCOMPARE(window.keys, 0);
        QVERIFY(OpenBox() == box);

        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(OpenBox() == nullptr);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::keyClick(&window, Qt::Key_A);
        QCOMPARE(window.presses, 1);
        QCOMPARE(window.keys, 1);
    }

    void errorReportTextAddsAFullStopAfterCharactersAboveIt_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("'ER' is not a valid integer value")
                                << QStringLiteral("'ER' is not a valid integer value.");
        QTest::newRow("digit") << QStringLiteral("Asynchronous socket error 10061")
                               << QStringLiteral("Asynchronous socket error 10061.");
        QTest::newRow("quote") << QStringLiteral("on API 'bind'")
                               << QStringLiteral("on API 'bind'");
        QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("parenthesis")
            << QStringLiteral("code (10048)") << QStringLiteral("code (10048)");
        QTest::newRow("exclamation") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
        QTest::newRow("slash") << QStringLiteral("a/") << QStringLiteral("a/.");
        QTest::newRow("Chinese full stop")
            << QStringLiteral("此处已有棋子。") << QStringLiteral("此处已有棋子。.");
        QTest::newRow("empty") << QString() << QString();
    }
    void errorReportTextAddsAFullStopAfterCharactersAboveIt() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorReportText(message), shown);
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
