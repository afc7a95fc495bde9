#include "toolkit/image_control.h"

#include <QImage>
#include <QWindow>
#include <QtTest>
#include <vector>

namespace {

const QRgb kRed = qRgb(255, 0, 0);

struct Press {
    Qt::MouseButton button;
    int x;
    int y;
    bool operator==(const Press&) const = default;
};

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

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
        canvas.SetBrushColor(kRed);
        canvas.FillRect(0, 0, 100, 100);
        shown = image.grab().toImage();
        QCOMPARE(shown.size(), QSize(60, 50));
        QCOMPARE(shown.pixel(0, 0), kRed);
        QCOMPARE(shown.pixel(39, 29), kRed);
        QVERIFY(shown.pixel(40, 10) != kRed);
        QVERIFY(shown.pixel(10, 30) != kRed);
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
