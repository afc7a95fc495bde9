#include "toolkit/widgets/list_view.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <vector>

#include "toolkit/widgets/image_list.h"

namespace {

// One plain color for each picture, so that a picture can be found on the screen.
const std::vector<QColor> PictureColors = {Qt::red, Qt::green, Qt::blue, Qt::magenta};

TImageList Pictures() {
    TImageList pictures(16, 16);
    for (const QColor& color : PictureColors) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        pictures.Add(image);
    }
    return pictures;
}

// A list of the status list's size with the four pictures, shown.
class ShownList {
public:
    ShownList() {
        list.SetSmallImages(Pictures());
        list.resize(163, 400);
        list.show();
        shown = QTest::qWaitForWindowExposed(&list);
    }
    TListView list;
    bool shown = false;
};

// Gathers the areas that the paint events of a widget ask for.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

QImage Shown(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window's backing store holds for the widget: the sum of all paints so far.
QImage OnScreen(QWidget& widget) {
    const QRect area(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
    return widget.screen()
        ->grabWindow(widget.window()->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(area);
}

// Whether the line shows the picture of `index`: a whole 16 x 16 square of its color.
bool LineShowsPicture(TListView& list, int line, int index) {
    const QImage shown = list.viewport()->grab(list.LineRect(line)).toImage();
    const QRgb color = PictureColors[std::size_t(index)].rgb();
    for (int top = 0; top + 16 <= shown.height(); ++top) {
        for (int left = 0; left + 16 <= shown.width(); ++left) {
            bool whole = true;
            for (int y = top; whole && y < top + 16; ++y) {
                for (int x = left; whole && x < left + 16; ++x) {
                    whole = shown.pixel(x, y) == color;
                }
            }
            if (whole) {
                return true;
            }
        }
    }
    return false;
}

// The columns of the line, counted from its right edge, in which nothing but the background shows.
int BlankColumnsAtTheRight(TListView& list, int line) {
    const QImage shown =
        list.viewport()->grab(list.LineRect(line)).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = list.viewport()->palette().color(QPalette::Base).rgb();
    for (int x = shown.width() - 1; x >= 0; --x) {
        for (int y = 0; y < shown.height(); ++y) {
            if (shown.pixel(x, y) != background) {
                return shown.width() - 1 - x;
            }
        }
    }
    return shown.width();
}

// What Qt's own scroll bar shows in the same state as the bar: in the same window, shown
// (outside the window's area) and with the same palette.
QImage PlainScrollBar(const QScrollBar& bar) {
    QScrollBar plain(Qt::Vertical, bar.window());
    plain.setPalette(bar.palette());
    plain.move(-2 * bar.width(), 0);
    plain.show();
    plain.setRange(bar.minimum(), bar.maximum());
    plain.setPageStep(bar.pageStep());
    plain.setSingleStep(bar.singleStep());
    plain.setValue(bar.value());
    plain.resize(bar.size());
    return Shown(plain);
}

int FullLinesInView(TListView& list) {
    return list.viewport()->height() / list.LineRect(0).height();
}

// The application's style, counting how often it draws a scroll bar.
class ScrollBarDrawCount : public QProxyStyle {
public:
    ScrollBarDrawCount() : QProxyStyle(QApplication::style()->name()) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        count += control == CC_ScrollBar;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable int count = 0;
};

}  // namespace

class ListViewTest : public QObject {
    Q_OBJECT

private slots:
    // Each line keeps its text and picture in the order added, shows its picture, and is
    // announced with its index once it can be read.
    void linesAreAppendedInOrderWithTheirPictures() {
        ShownList shown;
        QVERIFY(shown.shown);
        TListView& list = shown.list;
        QSignalSpy added(&list, &TListView::LineAdded);
        QStringList seen;
        connect(&list, &TListView::LineAdded, [&](int line) { seen << list.Text(line); });
        list.Add(QStringLiteral("等待对方连接"), 3);
        list.Add(QStringLiteral("(3,15)"), 0);
        list.Add(QStringLiteral("(10,1)"), 1);
        QCOMPARE(list.Count(), 3);
        QCOMPARE(added.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(added[i][0].toInt(), i);
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("等待对方连接"), QStringLiteral("(3,15)"),
                                    QStringLiteral("(10,1)")}));
        QCOMPARE(list.ImageIndex(0), 3);
        QCOMPARE(list.ImageIndex(2), 1);
        QVERIFY(LineShowsPicture(list, 0, 3));
        QVERIFY(LineShowsPicture(list, 1, 0));
        QVERIFY(LineShowsPicture(list, 2, 1));
        QVERIFY(!LineShowsPicture(list, 2, 0));
        QVERIFY(list.LineRect(0).height() >= 16);
        QCOMPARE(list.LineRect(1).top(), list.LineRect(0).bottom() + 1);
        QCOMPARE(list.LineRect(0).width(), list.viewport()->width());
    }

    // Appending repaints the new line alone while it is in view, and nothing of the lines once
    // it lies below them; the screen then still shows what a full repaint shows.
    void appendingRepaintsOnlyTheNewLine() {
        ShownList shown;
        QVERIFY(shown.shown);
        TListView& list = shown.list;
        list.Add(QStringLiteral("(1,1)"), 0);
        list.Add(QStringLiteral("(2,1)"), 1);
        QTRY_COMPARE(OnScreen(list), Shown(list));
        PaintRecorder recorder(*list.viewport());
        list.Add(QStringLiteral("(3,1)"), 0);
        QTRY_VERIFY(!recorder.painted.isEmpty());
        QCOMPARE(recorder.painted, QRegion(list.LineRect(2)));

        while (!list.verticalScrollBar()->isVisible()) {
            list.Add(QStringLiteral("(4,1)"), 1);
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < 300; ++i) {
            list.Add(QStringLiteral("(%1,2)").arg(i % 19 + 1), i % 2);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(OnScreen(list), Shown(list));
        recorder.painted = QRegion();
        list.Add(QStringLiteral("(5,1)"), 0);
        // A mark of our own, painted with whatever else is pending for the lines.
        const QRect mark(0, 0, 1, 1);
        list.viewport()->update(mark);
        QTRY_VERIFY(!recorder.painted.isEmpty());
        QCOMPARE(recorder.painted, QRegion(mark));
        QTRY_COMPARE(OnScreen(list), Shown(list));
    }

    // However many lines are appended, and wherever the player has scrolled to, the scroll bar
    // takes them in within a frame: it then shows what Qt's own scroll bar shows for the whole
    // list, and stays where the player left it.
    void scrollBarFollowsTheLinesWithinAFrame() {
        ShownList shown;
        QVERIFY(shown.shown);
        TListView& list = shown.list;
        QScrollBar& bar = *list.verticalScrollBar();
        while (list.Count() < 2 * FullLinesInView(list)) {
            list.Add(QStringLiteral("(1,8)"), 0);
        }
        QTRY_VERIFY(bar.isVisible());
        enum Place { Top, Middle, Bottom };
        for (const Place place : {Top, Middle, Bottom}) {
            QTRY_COMPARE(bar.maximum(), list.Count() - FullLinesInView(list));
            bar.setValue(place == Top ? 0 : place == Middle ? bar.maximum() / 2 : bar.maximum());
            const int value = bar.value();
            for (int i = 0; i < 20; ++i) {
                // Some lines one at a time, some several within a frame.
                for (int j = 0; j <= i % 3; ++j) {
                    list.Add(QStringLiteral("(%1,8)").arg(i % 19 + 1), i % 2);
                }
                QTRY_COMPARE(bar.maximum(), list.Count() - FullLinesInView(list));
                QCOMPARE(bar.value(), value);
                QTRY_COMPARE(OnScreen(bar), PlainScrollBar(bar));
            }
        }
        QCOMPARE(bar.pageStep(), FullLinesInView(list));
    }

    // When the lines outgrow the view and the scroll bar takes its room, in an active window and
    // in one that stopped being active, the bar shows what Qt's own bar shows, and the lines what
    // a full repaint shows: the long text ends in an ellipsis within the narrower line, and the
    // highlight and the focus frame reach to its new right edge. So it does when the list warmed
    // up for it, which changes nothing the list holds or shows, and has the bar copy the picture
    // drawn ahead instead of drawing it then.
    void scrollBarsComingShowsTheBarAndTheNarrowerLinesWhole_data() {
        QTest::addColumn<bool>("staysActive");
        QTest::addColumn<bool>("warmedUp");
        QTest::newRow("active") << true << false;
        QTest::newRow("no longer active") << false << false;
        QTest::newRow("active, warmed up") << true << true;
        QTest::newRow("no longer active, warmed up") << false << true;
    }
    void scrollBarsComingShowsTheBarAndTheNarrowerLinesWhole() {
        QFETCH(bool, staysActive);
        QFETCH(bool, warmedUp);
        {
            ShownList shown;
            QVERIFY(shown.shown);
            TListView& list = shown.list;
            // Colors that tell an inactive window's bar from an active one's.
            QPalette palette = list.palette();
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colorRole = QPalette::ColorRole(role);
                palette.setColor(QPalette::Inactive, colorRole,
                                 palette.color(QPalette::Active, colorRole).darker(150));
            }
            list.setPalette(palette);
            list.activateWindow();
            QTRY_VERIFY(list.isActiveWindow());
            list.Add(QStringLiteral("主机a-very-long-host-name.example已经连接"), 2);
            while (list.Count() < FullLinesInView(list)) {
                list.Add(QStringLiteral("(%1,9)").arg(list.Count() % 19 + 1), 0);
            }
            list.setFocus();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.LineRect(3).center());
            QTRY_COMPARE(OnScreen(*list.viewport()), Shown(*list.viewport()));
            QScrollBar& bar = *list.verticalScrollBar();
            ScrollBarDrawCount style;
            bar.setStyle(&style);
            if (warmedUp) {
                const QImage before = OnScreen(list);
                QSignalSpy added(&list, &TListView::LineAdded);
                list.WarmUpFor(QStringLiteral("(0123456789,)"));
                list.viewport()->update();
                QTRY_VERIFY(style.count > 0);
                QCOMPARE(added.size(), 0);
                QTRY_COMPARE(OnScreen(list), before);
                QCOMPARE(Shown(list), before);
            }
            QVERIFY(!bar.isVisible());

            QWidget other;
            if (!staysActive) {
                other.show();
                other.activateWindow();
                QTRY_VERIFY(!list.isActiveWindow());
            }
            const int widthBefore = list.viewport()->width();
            style.count = 0;
            list.Add(QStringLiteral("(1,10)"), 1);
            QTRY_VERIFY(bar.isVisible());
            QVERIFY(list.viewport()->width() < widthBefore);
            QTRY_COMPARE(OnScreen(bar), PlainScrollBar(bar));
            QTRY_COMPARE(OnScreen(*list.viewport()), Shown(*list.viewport()));
            QVERIFY(BlankColumnsAtTheRight(list, 0) >= 2);
            if (warmedUp) {
                QCOMPARE(style.count, 0);
            }
        }
    }

    // Only the player highlights a line or scrolls: appending leaves the highlight, the
    // scrolled place and the new lines below the visible part as they are.
    void appendingNeitherHighlightsNorScrolls() {
        ShownList shown;
        QVERIFY(shown.shown);
        TListView& list = shown.list;
        for (int i = 0; i < 100; ++i) {
            list.Add(QStringLiteral("(%1,3)").arg(i % 19 + 1), 0);
        }
        QCOMPARE(list.Selected(), -1);
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        QVERIFY(list.LineRect(99).top() >= list.viewport()->height());

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.LineRect(1).center());
        list.verticalScrollBar()->setValue(2);
        for (int i = 0; i < 50; ++i) {
            list.Add(QStringLiteral("(%1,4)").arg(i % 19 + 1), 1);
        }
        QCOMPARE(list.Selected(), 1);
        QCOMPARE(list.verticalScrollBar()->value(), 2);

        // At the end of the list, the new line waits below it too.
        QTRY_COMPARE(list.verticalScrollBar()->maximum(), list.Count() - FullLinesInView(list));
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        const int bottom = list.verticalScrollBar()->value();
        list.Add(QStringLiteral("(5,5)"), 0);
        QCOMPARE(list.verticalScrollBar()->value(), bottom);
        QVERIFY(list.LineRect(150).bottom() >= list.viewport()->height());
    }

    // A press of any button highlights the line under it across the whole width; Ctrl and a
    // press on the highlighted line, or a press below the lines, take the highlight away.
    void pressHighlightsTheWholeLine() {
        ShownList shown;
        QVERIFY(shown.shown);
        TListView& list = shown.list;
        list.Add(QStringLiteral("(3,15)"), 0);
        list.Add(QStringLiteral("(4,15)"), 1);
        list.Add(QStringLiteral("(5,15)"), 0);
        const int right = list.viewport()->width() - 2;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(right, list.LineRect(1).center().y()));
        QCOMPARE(list.Selected(), 1);
        // The focus frame the focused list draws around the text would hide the background there.
        list.clearFocus();
        const QRgb highlight = list.palette().color(QPalette::Highlight).rgb();
        const QRect line = list.LineRect(1);
        QImage image = Shown(*list.viewport());
        QCOMPARE(image.pixel(line.topLeft()), highlight);
        QCOMPARE(image.pixel(line.bottomRight()), highlight);
        QVERIFY(image.pixel(line.right(), line.top() - 1) != highlight);
        QVERIFY(image.pixel(line.right(), line.bottom() + 1) != highlight);

        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, list.LineRect(2).center());
        QCOMPARE(list.Selected(), 2);
        image = Shown(*list.viewport());
        QVERIFY(image.pixel(line.topLeft()) != highlight);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list.LineRect(2).center());
        QCOMPARE(list.Selected(), -1);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.LineRect(0).center());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.LineRect(5).center());
        QCOMPARE(list.Selected(), -1);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.LineRect(1).center());
        QCOMPARE(list.Selected(), 1);
    }

    // The keys move the highlight and bring it into view, as the player expects of a list.
    void keysMoveTheHighlightIntoView() {
        ShownList shown;
        QVERIFY(shown.shown);
        TListView& list = shown.list;
        for (int i = 0; i < 60; ++i) {
            list.Add(QStringLiteral("(%1,6)").arg(i % 19 + 1), 0);
        }
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.Selected(), 0);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.Selected(), 1);
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.Selected(), 59);
        QVERIFY(list.viewport()->rect().contains(list.LineRect(59)));
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(list.Selected(), 58);
        QTest::keyClick(&list, Qt::Key_Home);
        QCOMPARE(list.Selected(), 0);
        QCOMPARE(list.verticalScrollBar()->value(), 0);
    }

    // The scroll bar shows only once a line no longer fits, and then reaches the last line.
    void scrollBarAppearsWhenLinesExceedTheHeight() {
        ShownList shown;
        QVERIFY(shown.shown);
        TListView& list = shown.list;
        list.Add(QStringLiteral("(1,7)"), 0);
        const int fit = FullLinesInView(list);
        while (list.Count() < fit) {
            list.Add(QStringLiteral("(2,7)"), 0);
        }
        QCoreApplication::processEvents();
        QVERIFY(!list.verticalScrollBar()->isVisible());
        list.Add(QStringLiteral("(3,7)"), 0);
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
        QCOMPARE(list.verticalScrollBar()->maximum(), 1);
        for (int i = 0; i < 40; ++i) {
            list.Add(QStringLiteral("(4,7)"), 0);
        }
        QTRY_COMPARE(list.verticalScrollBar()->maximum(), list.Count() - fit);
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        const QRect last = list.LineRect(list.Count() - 1);
        QVERIFY(list.viewport()->rect().contains(last));
        QVERIFY(last.bottom() + last.height() > list.viewport()->height());
    }

    // A text wider than its line ends in an ellipsis within the line, narrower once the scroll
    // bar takes its room.
    void longTextStaysInsideItsLine() {
        ShownList shown;
        QVERIFY(shown.shown);
        TListView& list = shown.list;
        list.Add(QStringLiteral("主机a-very-long-host-name.example已经连接"), 2);
        list.Add(QStringLiteral("(1,1)"), 0);
        QVERIFY(BlankColumnsAtTheRight(list, 0) >= 2);
        QVERIFY(BlankColumnsAtTheRight(list, 0) < list.viewport()->width() / 4);
        for (int i = 0; i < 40; ++i) {
            list.Add(QStringLiteral("(2,1)"), 0);
        }
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
        QVERIFY(BlankColumnsAtTheRight(list, 0) >= 2);
        QVERIFY(BlankColumnsAtTheRight(list, 1) > list.viewport()->width() / 2);
    }
};

QTEST_MAIN(ListViewTest)
#include "list_view_test.moc"
