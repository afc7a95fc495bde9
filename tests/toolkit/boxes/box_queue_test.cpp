#include "toolkit/boxes/box_queue.h"

#include <QtTest>

#include "tests/support/box_player.h"
#include "toolkit/boxes/message_boxes.h"
#include "toolkit/core/application_title.h"

// The notices and error reports are real message boxes on the offscreen platform, dismissed
// by a player at a person's pace.
class BoxQueueTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle(QStringLiteral("墨竹网络五子棋")); }

    // Every call returns at once, a box up or not: the boxes come after the first, one at a
    // time in the order asked for, identical ones as one that says how many.
    void boxesComeOneAtATimeInTheOrderAskedFor() {
        BoxPlayer player;
        ShowNotice(QStringLiteral("此处已有棋子。"));
        QCOMPARE(BoxPlayer::OpenBoxes(), 1);
        ShowErrorReport(QStringLiteral("Asynchronous socket error 104"));
        ShowNotice(QStringLiteral("你输了，请再接再厉！！！"));
        ShowErrorReport(QStringLiteral("Asynchronous socket error 104"));
        ShowErrorReport(QStringLiteral("'zz' is not a valid integer value"));
        ShowErrorReport(QStringLiteral("Asynchronous socket error 104"));
        QCOMPARE(BoxPlayer::OpenBoxes(), 1);
        QCOMPARE(player.Dismissed(), QStringList());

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
        constexpr int Reports = MaxWaitingReports + 12;
        ShowNotice(QStringLiteral("first"));
        for (int i = 0; i < Reports; ++i) {
            ShowErrorReport(QStringLiteral("report %1").arg(i));
        }
        ShowNotice(QStringLiteral("服务器拒绝连接，程序即将关闭。"));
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

    // What waits for the boxes runs at once when none is up, and otherwise only once no box is
    // up or waiting any more: a box asked for while it waits is still shown before it.
    void afterBoxesRunsOnceNoBoxIsLeft() {
        BoxPlayer player;
        QStringList events;
        AfterBoxes([&] { events << QStringLiteral("closed at once"); });
        QCOMPARE(events, QStringList{QStringLiteral("closed at once")});

        ShowErrorReport(QStringLiteral("first"));
        ShowNotice(QStringLiteral("恭喜你，你已经胜出！！！"));
        AfterBoxes(
            [&] { events << QStringLiteral("closed after ") + player.Dismissed().join(','); });
        ShowErrorReport(QStringLiteral("late"));
        QCOMPARE(events, QStringList{QStringLiteral("closed at once")});
        QVERIFY(player.WaitUntilAllDismissed());
        QCOMPARE(
            events,
            (QStringList{QStringLiteral("closed at once"),
                         QStringLiteral("closed after first.,恭喜你，你已经胜出！！！,late.")}));
    }
};

QTEST_MAIN(BoxQueueTest)
#include "box_queue_test.moc"
