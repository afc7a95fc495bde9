#include "toolkit/canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QSet>
#include <QtTest>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// The smallest rectangle around the pixels that are not the colour; null when there are none.
QRect ExtentOfAllBut(const QImage& image, QRgb color) {
    QRect extent;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != color) {
                extent |= QRect(x, y, 1, 1);
            }
        }
    }
    return extent;
}

QSet<QRgb> ColoursIn(const QImage& image, const QRect& area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            colours << image.pixel(x, y);
        }
    }
    return colours;
}

}  // namespace

class CanvasTest : public QObject {
    Q_OBJECT

private slots:
    // A filled rectangle includes its left and top edges only, and the brush colour persists.
    void fillRectLeavesOutRightAndBottomEdges() {
        QImage image = WhiteImage(10, 10);
        TCanvas canvas(image);
        canvas.SetBrushColor(kRed);
        canvas.FillRect(2, 3, 6, 8);
        QCOMPARE(ExtentOfAllBut(image, kWhite), QRect(QPoint(2, 3), QPoint(5, 7)));
        QCOMPARE(ColoursIn(image, QRect(QPoint(2, 3), QPoint(5, 7))), QSet<QRgb>{kRed});

        // Clipped to the image, without touching memory around it.
        canvas.FillRect(-5, -5, 15, 15);
        QCOMPARE(ColoursIn(image, image.rect()), QSet<QRgb>{kRed});
    }

    // A line leaves out its end pixel and the next line starts from that end point.
    void lineLeavesOutItsLastPixelAndMovesThePen() {
        QImage image = WhiteImage(10, 10);
        TCanvas canvas(image);
        canvas.SetPenColor(kRed);
        canvas.MoveTo(1, 1);
        canvas.LineTo(5, 1);
        canvas.LineTo(5, 4);
        canvas.MoveTo(8, 8);
        canvas.LineTo(4, 8);

        QImage expected = WhiteImage(10, 10);
        for (const QPoint p :
             {QPoint(1, 1), QPoint(2, 1), QPoint(3, 1), QPoint(4, 1), QPoint(5, 1), QPoint(5, 2),
              QPoint(5, 3), QPoint(8, 8), QPoint(7, 8), QPoint(6, 8), QPoint(5, 8)}) {
            expected.setPixel(p, kRed);
        }
        QCOMPARE(image, expected);
    }

    void diagonalLineIsOnePixelPerStep() {
        QImage image = WhiteImage(10, 10);
        TCanvas canvas(image);
        canvas.MoveTo(0, 0);
        canvas.LineTo(4, 4);
        QImage expected = WhiteImage(10, 10);
        for (int i = 0; i < 4; ++i) {
            expected.setPixel(i, i, qRgb(0, 0, 0));
        }
        QCOMPARE(image, expected);
    }

    // The 20-pixel stone box: the disc fills exactly [left, right) x [top, bottom), so discs in
    // neighbouring boxes touch without overlapping.
    void ellipseFillsItsBoxExcludingRightAndBottomEdges() {
        QImage image = WhiteImage(60, 40);
        TCanvas canvas(image);
        canvas.SetPenColor(kRed);
        canvas.SetBrushColor(kRed);
        canvas.Ellipse(10, 10, 30, 30);
        QCOMPARE(ExtentOfAllBut(image, kWhite), QRect(QPoint(10, 10), QPoint(29, 29)));

        const QImage alone = image;
        canvas.SetPenColor(kBlue);
        canvas.SetBrushColor(kBlue);
        canvas.Ellipse(30, 10, 50, 30);
        // Not one pixel of the first disc was painted over, and the two meet on the middle lines.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 30; ++x) {
                QCOMPARE(image.pixel(x, y), alone.pixel(x, y));
            }
        }
        QCOMPARE(image.pixel(29, 19), kRed);
        QCOMPARE(image.pixel(30, 19), kBlue);
        QCOMPARE(ExtentOfAllBut(image, kWhite), QRect(QPoint(10, 10), QPoint(49, 29)));
    }

    // Round and symmetric: every pixel whose centre lies within 9.5 pixels of the box's centre
    // is painted, none whose centre lies beyond 10, and the disc mirrors onto itself.
    void twentyPixelDiscIsRoundAndSymmetric() {
        QImage image = WhiteImage(20, 20);
        TCanvas canvas(image);
        canvas.SetBrushColor(kRed);
        canvas.SetPenColor(kRed);
        canvas.Ellipse(0, 0, 20, 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const double dx = x + 0.5 - 10;
                const double dy = y + 0.5 - 10;
                const double distance = std::sqrt(dx * dx + dy * dy);
                const bool painted = image.pixel(x, y) == kRed;
                if (distance <= 9.5) {
                    QVERIFY2(painted, qPrintable(QStringLiteral("(%1,%2)").arg(x).arg(y)));
                }
                if (distance > 10) {
                    QVERIFY2(!painted, qPrintable(QStringLiteral("(%1,%2)").arg(x).arg(y)));
                }
                QCOMPARE(painted, image.pixel(19 - x, y) == kRed);
                QCOMPARE(painted, image.pixel(x, 19 - y) == kRed);
                QCOMPARE(painted, image.pixel(y, x) == kRed);
            }
        }
    }

    // The rim is the pen's and one pixel thin; everything inside it is the brush's.
    void ellipseRimTakesThePenAndInsideTheBrush() {
        QImage image = WhiteImage(40, 30);
        TCanvas canvas(image);
        canvas.SetPenColor(kRed);
        canvas.SetBrushColor(kBlue);
        canvas.Ellipse(5, 5, 35, 25);  // a wide ellipse, 30 x 20
        QCOMPARE(ExtentOfAllBut(image, kWhite), QRect(QPoint(5, 5), QPoint(34, 24)));
        auto inside = [&](int x, int y) {
            return image.rect().contains(x, y) && image.pixel(x, y) != kWhite;
        };
        int rim = 0;
        int fill = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!inside(x, y)) {
                    continue;
                }
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                  !inside(x, y + 1);
                QCOMPARE(image.pixel(x, y), edge ? kRed : kBlue);
                ++(edge ? rim : fill);
            }
        }
        QVERIFY(rim > 0);
        QVERIFY(fill > rim);
    }

    void ellipseOfEmptyBoxPaintsNothing() {
        QImage image = WhiteImage(10, 10);
        TCanvas canvas(image);
        canvas.Ellipse(5, 5, 5, 9);
        canvas.Ellipse(2, 6, 8, 6);
        QCOMPARE(ExtentOfAllBut(image, kWhite), QRect());
    }

    // Text stands on a solid box of the brush colour whose top-left corner is the given point,
    // in one ink colour (no antialiasing) that is the window-text colour.
    void textOutWritesOnABrushBoxAtItsTopLeft() {
        QImage image = WhiteImage(60, 40);
        TCanvas canvas(image);
        canvas.SetBrushColor(kRed);
        canvas.TextOut(7, 5, QStringLiteral("19"));

        const QRect box = ExtentOfAllBut(image, kWhite);
        QCOMPARE(box.topLeft(), QPoint(7, 5));
        QVERIFY2(box.height() >= 11 && box.height() <= 15,
                 qPrintable(QString::number(box.height())));
        QVERIFY2(box.width() >= 10 && box.width() <= 16, qPrintable(QString::number(box.width())));
        const QRgb ink = QGuiApplication::palette().color(QPalette::WindowText).rgb();
        QCOMPARE(ColoursIn(image, box), (QSet<QRgb>{kRed, ink}));

        // The glyphs of digits 11 pixels high: their ink is at most 11 pixels tall.
        QImage inkOnly = image.copy(box);
        for (int y = 0; y < inkOnly.height(); ++y) {
            for (int x = 0; x < inkOnly.width(); ++x) {
                if (inkOnly.pixel(x, y) == kRed) {
                    inkOnly.setPixel(x, y, kWhite);
                }
            }
        }
        const QRect glyphs = ExtentOfAllBut(inkOnly, kWhite);
        QVERIFY2(glyphs.height() >= 6 && glyphs.height() <= 11,
                 qPrintable(QString::number(glyphs.height())));
    }

    // The picture control repaints on this signal: each drawing call must give it once.
    void everyDrawingCallReportsAChange() {
        QImage image = WhiteImage(30, 30);
        TCanvas canvas(image);
        int changes = 0;
        canvas.OnChange = [&changes] { ++changes; };
        canvas.SetBrushColor(kRed);
        canvas.SetPenColor(kBlue);
        canvas.MoveTo(1, 1);
        QCOMPARE(changes, 0);
        canvas.FillRect(0, 0, 5, 5);
        QCOMPARE(changes, 1);
        canvas.LineTo(9, 1);
        QCOMPARE(changes, 2);
        canvas.TextOut(0, 10, QStringLiteral("7"));
        QCOMPARE(changes, 3);
        canvas.Ellipse(10, 10, 20, 20);
        QCOMPARE(changes, 4);
    }
};

QTEST_MAIN(CanvasTest)
#include "canvas_test.moc"
