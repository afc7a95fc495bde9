#include "ui/main_window.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <string>
#include <vector>

#include "tests/support/box_player.h"
#include "tests/support/report_capture.h"
#include "tests/support/solid_ink.h"
#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/image_control.h"
#include "toolkit/widgets/list_view.h"
#include "ui/status_icons.h"

namespace {

const QRgb BoardRgb = qRgb(45, 187, 234);
const QRgb BlackRgb = qRgb(0, 0, 0);
const QRgb WhiteRgb = qRgb(255, 255, 255);

// The window's controls, made when it is polished, as it is before it is first shown or rendered.
TImage& BoardControl(TfrmMain& window) {
    window.ensurePolished();
    return *window.findChild<TImage*>(QStringLiteral("imgChessBoard"));
}

QImage BoardPicture(TfrmMain& window) {
    return BoardControl(window).grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TListView& StatusList(TfrmMain& window) {
    window.ensurePolished();
    return *window.findChild<TListView*>(QStringLiteral("lsvState"));
}

// Whether the line of the list shows the icon's picture, drawn on the list's background, whole.
bool LineShowsIcon(TListView& list, int line, StatusIcon icon) {
    const QImage shown =
        list.viewport()->grab(list.LineRect(line)).toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(16, 16, QImage::Format_RGB32);
    expected.fill(list.viewport()->palette().color(QPalette::Base));
    QPainter(&expected).drawImage(0, 0, DrawStatusIcon(icon));
    for (int y = 0; y + 16 <= shown.height(); ++y) {
        for (int x = 0; x + 16 <= shown.width(); ++x) {
            if (shown.copy(x, y, 16, 16) == expected) {
                return true;
            }
        }
    }
    return false;
}

QRect Extent(const QImage& image, const QRect& area, QRgb color) {
    QRect extent;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == color) {
                extent |= QRect(x, y, 1, 1);
            }
        }
    }
    return extent;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    ReportCapture capture_;

private slots:
    void init() { capture_.reports.clear(); }

    // Every grid line starts on 20 and stops one pixel short of 380, so (380, 380) keeps
    // the board color; between the lines the board color shows.
    void gridLinesLeaveOutTheirEndPixel() {
        TfrmMain window;
        const QImage board = BoardPicture(window);
        QCOMPARE(board.size(), QSize(400, 400));
        for (int i = 1; i <= 19; ++i) {
            QCOMPARE(CountPixels(board, QRect(QPoint(20, 20 * i), QPoint(379, 20 * i)), BlackRgb), 360);
            QCOMPARE(CountPixels(board, QRect(QPoint(20 * i, 20), QPoint(20 * i, 379)), BlackRgb), 360);
            QCOMPARE(board.pixel(19, 20 * i), BoardRgb);
            QCOMPARE(board.pixel(20 * i, 19), BoardRgb);
            QCOMPARE(board.pixel(381, 20 * i), BoardRgb);
            QCOMPARE(board.pixel(20 * i, 381), BoardRgb);
        }
        QCOMPARE(board.pixel(380, 380), BoardRgb);
        // Inside the grid, everything off the lines is board color.
        for (int y = 21; y < 380; ++y) {
            for (int x = 21; x < 380; ++x) {
                if (x % 20 != 0 && y % 20 != 0) {
                    QCOMPARE(board.pixel(x, y), BoardRgb);
                }
            }
        }
        for (int i = 0; i < 400; ++i) {
            QCOMPARE(board.pixel(i, 399), BoardRgb);
            QCOMPARE(board.pixel(399, i), BoardRgb);
        }
    }

    // The margins above and left of the grid hold exactly the numbers 1 to 19, written with the
    // canvas font at (20i - 6, 5) and (2, 20i - 6) on boxes of board color.
    void numberLabelsStandAtTheirPlacesOnBoardColor() {
        TfrmMain window;
        const QImage board = BoardPicture(window);

        QImage expected(400, 400, QImage::Format_RGB32);
        TCanvas canvas(expected);
        canvas.SetBrushColor(QColor(BoardRgb));
        canvas.FillRect(0, 0, 400, 400);
        for (int i = 1; i <= 19; ++i) {
            canvas.TextOut(20 * i - 6, 5, QString::number(i));
            canvas.TextOut(2, 20 * i - 6, QString::number(i));
        }
        const QRgb ink = QGuiApplication::palette().color(QPalette::WindowText).rgb();
        int inkAbove = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (x < 20 || y < 20) {
                    QCOMPARE(board.pixel(x, y), expected.pixel(x, y));
                    QVERIFY(board.pixel(x, y) == BoardRgb || board.pixel(x, y) == ink);
                    inkAbove += y < 20 && board.pixel(x, y) == ink;
                }
            }
        }
        QVERIFY(inkAbove > 19 * 6);
        // Every label has ink, and none reaches the pixel next to the first line of the grid.
        for (int i = 1; i <= 19; ++i) {
            QVERIFY(CountPixels(board, QRect(QPoint(20 * i - 6, 0), QPoint(20 * i + 9, 19)), ink) > 0);
            QVERIFY(CountPixels(board, QRect(QPoint(0, 20 * i - 6), QPoint(19, 20 * i + 9)), ink) > 0);
        }
        for (int i = 20; i < 380; ++i) {
            QVERIFY2(board.pixel(i, 19) == BoardRgb, qPrintable(QString::number(i)));
            QVERIFY2(board.pixel(19, i) == BoardRgb, qPrintable(QString::number(i)));
        }
    }

    // A stone is a disc 20 pixels across on its intersection, drawn over the lines and the
    // labels in row and column 1; stones of neighboring intersections touch, never overlap.
    void stonesCoverTheirBoxAndTouchTheirNeighbors() {
        TfrmMain window;
        const QImage empty = BoardPicture(window);
        window.DrawStone(1, 1, White);
        QImage board = BoardPicture(window);
        QCOMPARE(Extent(board, board.rect(), WhiteRgb), QRect(QPoint(10, 10), QPoint(29, 29)));
        const int whiteDisc = CountPixels(board, board.rect(), WhiteRgb);
        // Ink of the labels "1" above column 1 and left of row 1 is painted over.
        int labelInkCovered = 0;
        for (int y = 10; y < 30; ++y) {
            for (int x = 10; x < 30; ++x) {
                labelInkCovered += (x < 20 || y < 20) && x % 20 != 0 && y % 20 != 0 &&
                                   empty.pixel(x, y) == BlackRgb && board.pixel(x, y) == WhiteRgb;
            }
        }
        QVERIFY(labelInkCovered > 0);

        window.DrawStone(2, 1, Black);
        window.DrawStone(1, 2, Black);
        board = BoardPicture(window);
        QCOMPARE(CountPixels(board, board.rect(), WhiteRgb), whiteDisc);
        QCOMPARE(board.pixel(29, 19), WhiteRgb);
        QCOMPARE(board.pixel(30, 19), BlackRgb);
        QCOMPARE(board.pixel(19, 29), WhiteRgb);
        QCOMPARE(board.pixel(19, 30), BlackRgb);
        // Just outside the black disc at (2, 1), on neither a line nor a label.
        QCOMPARE(board.pixel(50, 19), BoardRgb);
        QCOMPARE(board.pixel(41, 30), BoardRgb);
        QCOMPARE(board.pixel(49, 19), BlackRgb);

        window.DrawStone(19, 19, White);
        board = BoardPicture(window);
        QCOMPARE(Extent(board, QRect(QPoint(300, 300), QPoint(399, 399)), WhiteRgb),
                 QRect(QPoint(370, 370), QPoint(389, 389)));
    }

    // The window draws its board and icons only once it is first shown or rendered; a stone and
    // a line that match play hands it before then land on the empty board and beside their icon
    // all the same.
    void stoneAndLineBeforeTheFirstShowingAreKept() {
        TfrmMain early;
        early.DrawStone(3, 3, Black);
        early.AddStatus(QStringLiteral("(3,3)"), BlackStoneIcon);
        TfrmMain late;
        BoardPicture(late);
        late.DrawStone(3, 3, Black);
        QCOMPARE(BoardPicture(early), BoardPicture(late));
        QVERIFY(LineShowsIcon(StatusList(early), 0, BlackStoneIcon));
    }

    void windowHasAFixedClientAreaAndNoMaximizeBox() {
        TfrmMain window;
        QCOMPARE(window.windowTitle(), QStringLiteral("墨竹网络五子棋"));
        QCOMPARE(window.size(), QSize(563, 400));
        QCOMPARE(window.minimumSize(), QSize(563, 400));
        QCOMPARE(window.maximumSize(), QSize(563, 400));
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QCOMPARE(BoardControl(window).geometry(), QRect(0, 0, 400, 400));
        QCOMPARE(StatusList(window).geometry(), QRect(400, 0, 163, 400));
    }

    // The list shows its lines in the window's font, a Song/Ming font 12 pixels high, on lines
    // as wide as the list and high enough for the 16 x 16 icons.
    void statusListIsOneColumnInTheWindowFont() {
        TfrmMain window;
        TListView& list = StatusList(window);
        const QFontInfo font(list.font());
        QVERIFY2(font.family().contains(QStringLiteral("UMing")), qPrintable(font.family()));
        QCOMPARE(font.pixelSize(), 12);
        window.AddStatus(QStringLiteral("(3,15)"), BlackStoneIcon);
        QCOMPARE(list.LineRect(0).width(), list.viewport()->width());
        QVERIFY(list.LineRect(0).height() >= 16);
    }

    // The lines' texts are drawn in solid ink, and the comma of a move is plainly a comma: a
    // head and a tail, where a full stop is a dot.
    void statusLinesAreSolidInkWithPlainCommas() {
        TfrmMain window;
        window.Mode = Role::Guest;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.AddStatus(QStringLiteral("等待对方连接"), WaitingIcon);
        window.AddStatus(QStringLiteral("主机localhost已经连接"), NetworkIcon);
        window.AddStatus(QStringLiteral("(1,1)"), BlackStoneIcon);
        window.AddStatus(QStringLiteral("(1.1)"), BlackStoneIcon);
        TListView& list = StatusList(window);
        list.clearFocus();
        const QImage shown =
            list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Right of the icons, which are 16 pixels wide.
        const auto textArea = [&](int line) { return list.LineRect(line).adjusted(20, 0, 0, 0); };
        for (int line = 0; line < 4; ++line) {
            const InkCount ink = CountInk(shown, textArea(line));
            QVERIFY2(ink.LooksSolid(), qPrintable(QStringLiteral("%1: %2 of %3 ink pixels solid")
                                                      .arg(list.Text(line))
                                                      .arg(ink.solid)
                                                      .arg(ink.ink)));
        }
        // The two lines differ only in the mark between the digits: the columns where they
        // differ hold it.
        const QRect commaLine = textArea(2);
        const QRect stopLine = textArea(3);
        const auto solid = [&](const QRect& line, int x, int y) {
            return ChannelDistance(shown.pixel(line.left() + x, line.top() + y), qRgb(0, 0, 0)) <
                   90;
        };
        QRect mark;
        for (int x = 0; x < commaLine.width(); ++x) {
            for (int y = 0; y < commaLine.height(); ++y) {
                if (solid(commaLine, x, y) != solid(stopLine, x, y)) {
                    mark |= QRect(x, 0, 1, commaLine.height());
                }
            }
        }
        QRect comma;
        int commaInk = 0;
        for (int x = mark.left(); x <= mark.right(); ++x) {
            for (int y = 0; y < commaLine.height(); ++y) {
                if (solid(commaLine, x, y)) {
                    comma |= QRect(x, y, 1, 1);
                    ++commaInk;
                }
            }
        }
        // A head of at least two pixels and a tail: three rows at least, two columns.
        QVERIFY2(commaInk >= 3 && comma.height() >= 3 && comma.width() >= 2,
                 qPrintable(QStringLiteral("%1 pixels in %2 x %3")
                                .arg(commaInk)
                                .arg(comma.width())
                                .arg(comma.height())));
    }

    // Lines are appended in order with their icons; the program never selects one or scrolls,
    // and nothing is dropped however many there are.
    void statusLinesAreAppendedWithoutSelectingOrScrolling() {
        TfrmMain window;
        window.Mode = Role::Guest;  // no host name: the match reports it and listens on no port
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TListView& list = StatusList(window);
        window.AddStatus(QStringLiteral("等待对方连接"), WaitingIcon);
        window.AddStatus(QStringLiteral("主机localhost已经连接"), NetworkIcon);
        window.AddStatus(QStringLiteral("(3,15)"), BlackStoneIcon);
        window.AddStatus(QStringLiteral("(10,1)"), WhiteStoneIcon);
        QCOMPARE(list.Count(), 4);
        const QStringList texts{QStringLiteral("等待对方连接"),
                                QStringLiteral("主机localhost已经连接"), QStringLiteral("(3,15)"),
                                QStringLiteral("(10,1)")};
        const StatusIcon icons[] = {WaitingIcon, NetworkIcon, BlackStoneIcon, WhiteStoneIcon};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(list.Text(i), texts[i]);
            QCOMPARE(list.ImageIndex(i), int(icons[i]));
            QVERIFY2(LineShowsIcon(list, i, icons[i]), qPrintable(QString::number(i)));
        }
        for (int i = 0; i < 1000; ++i) {
            window.AddStatus(QStringLiteral("(%1,1)").arg(i % 19 + 1), BlackStoneIcon);
        }
        // The list takes the focus again, as when the player comes back to the window.
        list.clearFocus();
        list.setFocus(Qt::TabFocusReason);
        QTest::qWait(0);
        QCOMPARE(list.Count(), 1004);
        QCOMPARE(list.Text(1003), QStringLiteral("(12,1)"));
        QCOMPARE(list.Selected(), -1);
        // The scroll bar takes the lines in within a frame.
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        QVERIFY(list.LineRect(1003).top() >= list.viewport()->height());
    }

    // A click on a line highlights it across the whole width of the list.
    void clickedLineIsSelectedAcrossItsWidth() {
        TfrmMain window;
        window.Mode = Role::Guest;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.AddStatus(QStringLiteral("(3,15)"), BlackStoneIcon);
        window.AddStatus(QStringLiteral("(4,15)"), WhiteStoneIcon);
        TListView& list = StatusList(window);
        const QRect line = list.LineRect(1);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(list.viewport()->width() - 3, line.center().y()));
        QCOMPARE(list.Selected(), 1);
        QCOMPARE(line.width(), list.viewport()->width());
        // Without the focus frame, which the focused list draws around the text.
        list.clearFocus();
        const QImage shown =
            list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb highlight = list.palette().color(QPalette::Highlight).rgb();
        QCOMPARE(shown.pixel(line.left(), line.top()), highlight);
        QCOMPARE(shown.pixel(line.right(), line.bottom()), highlight);
        QVERIFY(shown.pixel(line.right(), line.top() - 1) != highlight);
    }

    // The list is read-only: what a player does to edit a line elsewhere changes nothing here.
    void playerCannotEditALine() {
        TfrmMain window;
        window.Mode = Role::Guest;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.AddStatus(QStringLiteral("(3,15)"), BlackStoneIcon);
        TListView& list = StatusList(window);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.LineRect(0).center());
        QTest::keyClicks(&list, QStringLiteral("x"));
        QTest::keyClick(&list, Qt::Key_F2);
        QTest::keyClicks(&list, QStringLiteral("y"));
        QTest::keyClick(&list, Qt::Key_Return);
        QTest::keyClick(&list, Qt::Key_Delete);
        QTest::keyClick(&list, Qt::Key_Backspace);
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Text(0), QStringLiteral("(3,15)"));
        QCOMPARE(list.ImageIndex(0), int(BlackStoneIcon));
    }

    // The first showing starts the match once, centered on the screen; a later showing does not
    // start it again.
    void firstShowingStartsTheMatchOnceAndCentersTheWindow() {
        TfrmMain window;
        window.Mode = Role::Guest;  // a guest without a host name: the match reports it at once
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(capture_.reports, std::vector<std::string>{"No address specified"});
        const QPoint offset =
            window.frameGeometry().center() - window.screen()->availableGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(capture_.reports.size(), std::size_t(1));
    }

    // The program ends on Closed(), whether the player or match play closes the window.
    void closingTheWindowEmitsClosed() {
        TfrmMain byPlayer;
        QSignalSpy playerClosed(&byPlayer, &TfrmMain::Closed);
        byPlayer.close();
        QCOMPARE(playerClosed.size(), 1);

        TfrmMain byMatch;
        byMatch.Mode = Role::Guest;
        byMatch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&byMatch));
        QSignalSpy matchClosed(&byMatch, &TfrmMain::Closed);
        byMatch.CloseWindow();
        QCOMPARE(matchClosed.size(), 1);
        QVERIFY(!byMatch.isVisible());
    }

    // The end notice may have to wait behind another box: the window closes, and the program
    // ends, only once the player has dismissed it.
    void windowClosedByTheMatchWaitsForTheBoxesToBeDismissed() {
        BoxPlayer player;
        TfrmMain window;
        window.Mode = Role::Guest;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy closed(&window, &TfrmMain::Closed);
        int closedUnderTheFirstBox = -1;
        QTimer::singleShot(0, &window, [&] {
            window.ShowNotice(QStringLiteral("你输了，请再接再厉！！！"));
            window.CloseWindow();
            closedUnderTheFirstBox = int(closed.size());
        });
        window.ShowNotice(QStringLiteral("此处已有棋子。"));
        QVERIFY(player.WaitUntilAllDismissed());
        QCOMPARE(closedUnderTheFirstBox, 0);
        QCOMPARE(player.Dismissed(), (QStringList{QStringLiteral("此处已有棋子。"),
                                                  QStringLiteral("你输了，请再接再厉！！！")}));
        QCOMPARE(closed.size(), 1);
        QVERIFY(!window.isVisible());
    }

    // The status icons are 16 x 16 pictures on a transparent background, each its own.
    void statusIconsAreDistinctPicturesOnTransparentGround() {
        QSet<QByteArray> seen;
        for (StatusIcon icon : {BlackStoneIcon, WhiteStoneIcon, NetworkIcon, WaitingIcon}) {
            const QImage image = DrawStatusIcon(icon).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(16, 16));
            int clear = 0;
            int solid = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    clear += qAlpha(image.pixel(x, y)) == 0;
                    solid += qAlpha(image.pixel(x, y)) == 255;
                }
            }
            QVERIFY2(clear >= 16 && solid >= 32, qPrintable(QString::number(icon)));
            seen << QByteArray(reinterpret_cast<const char*>(image.constBits()),
                               image.sizeInBytes());
        }
        QCOMPARE(seen.size(), 4);
        // The stones by their middle: a dark one and a light one.
        QVERIFY(qGray(DrawStatusIcon(BlackStoneIcon).pixel(8, 9)) < 60);
        QVERIFY(qGray(DrawStatusIcon(WhiteStoneIcon).pixel(8, 9)) > 180);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
