#include "toolkit/boxes/box_queue.h"

#include <QTimer>
#include <QtTest>
#include <functional>

#include "tests/support/box_player.h"
#include "toolkit/boxes/message_boxes.h"
#include "toolkit/core/application_title.h"

namespace {

// Runs asks while the first box is up, as events that arrive under it would.
void WhileTheFirstBoxIsUp(const std::function<void()>& asks) {
    QTimer::singleShot(0, asks);
}

}  // namespace

// The notices and error reports are real message boxes on the offscreen platform, dismissed
// by a player at a person's pace.
class BoxQueueTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle(QStringLiteral("墨竹网络五子棋")); }

    // Boxes asked for while one is up never nest: each call returns at once, the boxes come
    // after it in the order asked for, identical ones as one that says how many.
    void boxesComeOneAtATimeInTheOrderAskedFor() {
        BoxPlayer player;
        bool asksReturned = false;
        WhileTheFirstBoxIsUp([&] {
            ShowErrorReport(QStringLiteral("Asynchronous socket error 104"));
            ShowNotice(QStringLiteral("你输了，请再接再厉！！！"));
            ShowErrorReport(QStringLiteral("Asynchronous socket error 104"));
            ShowErrorReport(QStringLiteral("'zz' is not a valid integer value"));
            ShowErrorReport(QStringLiteral("Asynchronous socket error 104"));
            asksReturned = true;
        });
        ShowNotice(QStringLiteral("此处已有棋子。"));
        // The first box's caller goes on once its own box is dismissed.
        QVERIFY(asksReturned);
        QCOMPARE(player.Dismissed(), QStringList{QStringLiteral("此处已有棋子。")});

        QVERIFY(player.WaitUntilAllDismissed());
        QCOMPARE(player.Dismissed(),
                 (QStringList{QStringLiteral("此处已有棋子。"),
                              QStringLiteral("Asynchronous socket error 104.\n\n（共 3 次）"),
                              QStringLiteral("你输了，请再接再厉！！！"),
                              QStringLiteral("'zz' is not a valid integer value.")}));
        QCOMPARE(player.MostOpenAtOnce(), 1);
    }

    // However many different reports arrive under a box, only so many wait; the rest are
    // counted in one last report. Notices are never dropped.
    void reportsBeyondTheBoundAreCountedInOneLastReport() {
        BoxPlayer player(5);
        constexpr int kReports = MaxWaitingReports + 12;
        WhileTheFirstBoxIsUp([] {
            for (int i = 0; i < kReports; ++i) {
                ShowErrorReport(QStringLiteral("report %1").arg(i));
            }
            ShowNotice(QStringLiteral("服务器拒绝连接，程序即将关闭。"));
        });
        ShowNotice(QStringLiteral("first"));
        QVERIFY(player.WaitUntilAllDismissed());

        QStringList expected{QStringLiteral("first")};
        for (int i = 0; i < MaxWaitingReports; ++i) {
            expected << QStringLiteral("report %1.").arg(i);
        }
        expected << QStringLiteral("另有 12 个错误报告未显示。")
                 << QStringLiteral("服务器拒绝连接，程序即将关闭。");
        QCOMPARE(player.Dismissed(), expected);
        QCOMPARE(player.MostOpenAtOnce(), 1);
    }

    // What waits for the boxes runs at once when none is up, and otherwise only once every box
    // that was up or waiting has been dismissed, before any asked for after it.
    void afterBoxesRunsOnceTheBoxesBeforeItAreDismissed() {
        BoxPlayer player;
        QStringList events;
        AfterBoxes([&] { events << QStringLiteral("closed at once"); });
        QCOMPARE(events, QStringList{QStringLiteral("closed at once")});

        WhileTheFirstBoxIsUp([&] {
            ShowNotice(QStringLiteral("恭喜你，你已经胜出！！！"));
            AfterBoxes(
                [&] { events << QStringLiteral("closed after ") + player.Dismissed().join(','); });
            ShowErrorReport(QStringLiteral("late"));
        });
        ShowErrorReport(QStringLiteral("first"));
        QVERIFY(player.WaitUntilAllDismissed());
        QCOMPARE(events,
                 (QStringList{QStringLiteral("closed at once"),
                              QStringLiteral("closed after first.,恭喜你，你已经胜出！！！")}));
        QCOMPARE(player.Dismissed().back(), QStringLiteral("late."));
    }
};

QTEST_MAIN(BoxQueueTest)
#include "box_queue_test.moc"
