#include "toolkit/widgets/image_control.h"

#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <vector>

namespace {

const QRgb RedRgb = qRgb(255, 0, 0);

struct Press {
    Qt::MouseButton button;
    int x;
    int y;
    bool operator==(const Press&) const = default;
};

// Counts the paint events that reach a widget and gathers the areas they ask for.
class PaintCounter : public QObject {
public:
    int paints = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// What the control shows on the screen: the window's backing store, which keeps what the
// paints before put there.
QImage OnScreen(TImage& image) {
    return image.screen()
        ->grabWindow(image.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(image.rect());
}

}  // namespace

class ImageControlTest : public QObject {
    Q_OBJECT

private slots:
    // The bitmap takes the control's size at the first canvas access and keeps it; it is shown
    // unscaled from the top-left corner, and a new bitmap is white.
    void bitmapKeepsTheSizeOfItsFirstAccess() {
        TImage image;
        image.resize(40, 30);
        TCanvas& canvas = image.Canvas();
        QImage shown = image.grab().toImage();
        QCOMPARE(shown.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(shown.pixel(39, 29), qRgb(255, 255, 255));

        image.resize(60, 50);
        QCOMPARE(&image.Canvas(), &canvas);
        canvas.SetBrushColor(RedRgb);
        canvas.FillRect(0, 0, 100, 100);
        shown = image.grab().toImage();
        QCOMPARE(shown.size(), QSize(60, 50));
        QCOMPARE(shown.pixel(0, 0), RedRgb);
        QCOMPARE(shown.pixel(39, 29), RedRgb);
        QVERIFY(shown.pixel(40, 10) != RedRgb);
        QVERIFY(shown.pixel(10, 30) != RedRgb);
    }

    // A change drawn while the control is on screen shows without anything else happening.
    void drawingSchedulesARepaint() {
        TImage image;
        image.resize(40, 30);
        image.Canvas();
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QTest::qWait(0);
        PaintCounter counter;
        image.installEventFilter(&counter);
        image.Canvas().Ellipse(0, 0, 10, 10);
        QTRY_VERIFY(counter.paints > 0);
    }

    // A stone repaints its own box and nothing else, and each repaint copies the bitmap's
    // pixels to the same place: after many small repaints the screen shows the whole bitmap
    // drawn so far, also once the control has been covered and uncovered.
    void drawingRepaintsOnlyWhatChangedAndTheScreenShowsTheBitmap() {
        TImage image;
        image.resize(60, 50);
        TCanvas& canvas = image.Canvas();
        canvas.SetBrushColor(QColor(45, 187, 234));
        canvas.FillRect(0, 0, 60, 50);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QTest::qWait(0);
        PaintCounter counter;
        image.installEventFilter(&counter);

        canvas.SetBrushColor(Qt::black);
        canvas.Ellipse(10, 10, 30, 30);
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(counter.painted, QRegion(10, 10, 20, 20));

        // The same drawing on a plain image is the bitmap to expect.
        QImage expected(60, 50, QImage::Format_RGB32);
        TCanvas reference(expected);
        reference.SetBrushColor(QColor(45, 187, 234));
        reference.FillRect(0, 0, 60, 50);
        reference.SetBrushColor(Qt::black);
        reference.Ellipse(10, 10, 30, 30);
        const auto drawMore = [](TCanvas& c) {
            c.SetPenColor(Qt::white);
            c.SetBrushColor(Qt::white);
            c.Ellipse(30, 10, 50, 30);
            c.SetPenColor(Qt::red);
            c.MoveTo(0, 45);
            c.LineTo(59, 40);
            c.TextOut(40, 36, QStringLiteral("19"));
        };
        drawMore(canvas);
        drawMore(reference);
        QTRY_COMPARE(OnScreen(image), expected);

        image.hide();
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        image.update();
        QTRY_COMPARE(OnScreen(image), expected);
    }

    void pressOfAnyButtonIsReportedInPicturePixels_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("left") << Qt::LeftButton << QPoint(3, 4);
        QTest::newRow("right") << Qt::RightButton << QPoint(25, 11);
        QTest::newRow("middle") << Qt::MiddleButton << QPoint(39, 29);
    }
    void pressOfAnyButtonIsReportedInPicturePixels() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, position);
        TImage image;
        image.resize(40, 30);
        std::vector<Press> presses;
        image.OnMouseDown = [&](Qt::MouseButton b, int x, int y) { presses.push_back({b, x, y}); };
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QTest::mouseClick(image.windowHandle(), button, {}, position);
        QCOMPARE(presses, (std::vector<Press>{{button, position.x(), position.y()}}));
    }

    // The system turns the second press of a double click into a double-click event: it must
    // still arrive as a press.
    void secondPressOfADoubleClickIsAPressToo() {
        TImage image;
        image.resize(40, 30);
        std::vector<Press> presses;
        image.OnMouseDown = [&](Qt::MouseButton b, int x, int y) { presses.push_back({b, x, y}); };
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QTest::mouseDClick(image.windowHandle(), Qt::LeftButton, {}, QPoint(12, 13));
        QCOMPARE(presses, (std::vector<Press>{{Qt::LeftButton, 12, 13}, {Qt::LeftButton, 12, 13}}));
    }
};

QTEST_MAIN(ImageControlTest)
#include "image_control_test.moc"
