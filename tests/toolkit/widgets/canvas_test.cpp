#include "toolkit/widgets/canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QSet>
#include <QtTest>
#include <functional>
#include <vector>

namespace {

const QRgb WhiteRgb = qRgb(255, 255, 255);
const QRgb RedRgb = qRgb(255, 0, 0);
const QRgb BlueRgb = qRgb(0, 0, 255);

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(WhiteRgb);
    return image;
}

// The smallest rectangle around the pixels that are not the color; null when there are none.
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

QSet<QRgb> ColorsIn(const QImage& image, const QRect& area) {
    QSet<QRgb> colors;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            colors << image.pixel(x, y);
        }
    }
    return colors;
}

}  // namespace

class CanvasTest : public QObject {
    Q_OBJECT

private slots:
    // A filled rectangle includes its left and top edges only, and the brush color persists.
    void fillRectLeavesOutRightAndBottomEdges() {
        QImage image = WhiteImage(10, 10);
        TCanvas canvas(image);
        canvas.SetBrushColor(RedRgb);
        canvas.FillRect(2, 3, 6, 8);
        QCOMPARE(ExtentOfAllBut(image, WhiteRgb), QRect(QPoint(2, 3), QPoint(5, 7)));
        QCOMPARE(ColorsIn(image, QRect(QPoint(2, 3), QPoint(5, 7))), QSet<QRgb>{RedRgb});

        // Clipped to the image, without touching memory around it.
        canvas.FillRect(-5, -5, 15, 15);
        QCOMPARE(ColorsIn(image, image.rect()), QSet<QRgb>{RedRgb});
    }

    // A line leaves out its end pixel and the next line starts from that end point.
    void lineLeavesOutItsLastPixelAndMovesThePen() {
        QImage image = WhiteImage(10, 10);
        TCanvas canvas(image);
        canvas.SetPenColor(RedRgb);
        canvas.MoveTo(1, 1);
        canvas.LineTo(5, 1);
        canvas.LineTo(5, 4);
        canvas.MoveTo(8, 8);
        canvas.LineTo(4, 8);

        QImage expected = WhiteImage(10, 10);
        for (const QPoint p :
             {QPoint(1, 1), QPoint(2, 1), QPoint(3, 1), QPoint(4, 1), QPoint(5, 1), QPoint(5, 2),
              QPoint(5, 3), QPoint(8, 8), QPoint(7, 8), QPoint(6, 8), QPoint(5, 8)}) {
            expected.setPixel(p, RedRgb);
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
    // neighboring boxes touch without overlapping.
    void ellipseFillsItsBoxExcludingRightAndBottomEdges() {
        QImage image = WhiteImage(60, 40);
        TCanvas canvas(image);
        canvas.SetPenColor(RedRgb);
        canvas.SetBrushColor(RedRgb);
        canvas.Ellipse(10, 10, 30, 30);
        QCOMPARE(ExtentOfAllBut(image, WhiteRgb), QRect(QPoint(10, 10), QPoint(29, 29)));

        const QImage alone = image;
        canvas.SetPenColor(BlueRgb);
        canvas.SetBrushColor(BlueRgb);
        canvas.Ellipse(30, 10, 50, 30);
        // Not one pixel of the first disc was painted over, and the two meet on the middle lines.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 30; ++x) {
                QCOMPARE(image.pixel(x, y), alone.pixel(x, y));
            }
        }
        QCOMPARE(image.pixel(29, 19), RedRgb);
        QCOMPARE(image.pixel(30, 19), BlueRgb);
        QCOMPARE(ExtentOfAllBut(image, WhiteRgb), QRect(QPoint(10, 10), QPoint(49, 29)));
    }

    // Round and symmetric: every pixel whose center lies within 9.5 pixels of the box's center
    // is painted, none whose center lies beyond 10, and the disc mirrors onto itself.
    void twentyPixelDiscIsRoundAndSymmetric() {
        QImage image = WhiteImage(20, 20);
        TCanvas canvas(image);
        canvas.SetBrushColor(RedRgb);
        canvas.SetPenColor(RedRgb);
        canvas.Ellipse(0, 0, 20, 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const double dx = x + 0.5 - 10;
                const double dy = y + 0.5 - 10;
                const double distance = std::sqrt(dx * dx + dy * dy);
                const bool painted = image.pixel(x, y) == RedRgb;
                if (distance <= 9.5) {
                    QVERIFY2(painted, qPrintable(QStringLiteral("(%1,%2)").arg(x).arg(y)));
                }
                if (distance > 10) {
                    QVERIFY2(!painted, qPrintable(QStringLiteral("(%1,%2)").arg(x).arg(y)));
                }
                QCOMPARE(painted, image.pixel(19 - x, y) == RedRgb);
                QCOMPARE(painted, image.pixel(x, 19 - y) == RedRgb);
                QCOMPARE(painted, image.pixel(y, x) == RedRgb);
            }
        }
    }

    // The rim is the pen's and one pixel thin; everything inside it is the brush's.
    void ellipseRimTakesThePenAndInsideTheBrush() {
        QImage image = WhiteImage(40, 30);
        TCanvas canvas(image);
        canvas.SetPenColor(RedRgb);
        canvas.SetBrushColor(BlueRgb);
        canvas.Ellipse(5, 5, 35, 25);  // a wide ellipse, 30 x 20
        QCOMPARE(ExtentOfAllBut(image, WhiteRgb), QRect(QPoint(5, 5), QPoint(34, 24)));
        auto inside = [&](int x, int y) {
            return image.rect().contains(x, y) && image.pixel(x, y) != WhiteRgb;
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
                QCOMPARE(image.pixel(x, y), edge ? RedRgb : BlueRgb);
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
        QCOMPARE(ExtentOfAllBut(image, WhiteRgb), QRect());
    }

    // Text stands on a solid box of the brush color whose top-left corner is the given point,
    // in one ink color (no antialiasing) that is the window-text color.
    void textOutWritesOnABrushBoxAtItsTopLeft() {
        QImage image = WhiteImage(60, 40);
        TCanvas canvas(image);
        canvas.SetBrushColor(RedRgb);
        canvas.TextOut(7, 5, QStringLiteral("19"));

        const QRect box = ExtentOfAllBut(image, WhiteRgb);
        QCOMPARE(box.topLeft(), QPoint(7, 5));
        QVERIFY2(box.height() >= 11 && box.height() <= 15,
                 qPrintable(QString::number(box.height())));
        QVERIFY2(box.width() >= 10 && box.width() <= 16, qPrintable(QString::number(box.width())));
        const QRgb ink = QGuiApplication::palette().color(QPalette::WindowText).rgb();
        QCOMPARE(ColorsIn(image, box), (QSet<QRgb>{RedRgb, ink}));

        // The glyphs of digits 11 pixels high: their ink is at most 11 pixels tall.
        QImage inkOnly = image.copy(box);
        for (int y = 0; y < inkOnly.height(); ++y) {
            for (int x = 0; x < inkOnly.width(); ++x) {
                if (inkOnly.pixel(x, y) == RedRgb) {
                    inkOnly.setPixel(x, y, WhiteRgb);
                }
            }
        }
        const QRect glyphs = ExtentOfAllBut(inkOnly, WhiteRgb);
        QVERIFY2(glyphs.height() >= 6 && glyphs.height() <= 11,
                 qPrintable(QString::number(glyphs.height())));
    }

    // The picture control repaints what this signal reports: each drawing call gives it once,
    // with a rectangle inside the image that holds every pixel the call colored; for fills,
    // lines and ellipses it is exactly their extent, so a stone repaints no more than its box.
    void everyDrawingCallReportsTheRectangleItChanged() {
        const QRgb background = qRgb(0, 128, 0);
        struct Case {
            const char* name;
            std::function<void(TCanvas&)> draw;
            bool exact;
        };
        const std::vector<Case> cases = {
            {"fill", [](TCanvas& c) { c.FillRect(2, 3, 7, 9); }, true},
            {"fill over the edge", [](TCanvas& c) { c.FillRect(-5, 25, 4, 40); }, true},
            {"fill inside out", [](TCanvas& c) { c.FillRect(9, 9, 4, 4); }, true},
            {"fill outside", [](TCanvas& c) { c.FillRect(40, 0, 50, 10); }, true},
            {"horizontal line",
             [](TCanvas& c) {
                 c.MoveTo(1, 1);
                 c.LineTo(9, 1);
             },
             true},
            {"steep line upwards",
             [](TCanvas& c) {
                 c.MoveTo(12, 28);
                 c.LineTo(9, 3);
             },
             true},
            {"line of no length",
             [](TCanvas& c) {
                 c.MoveTo(5, 5);
                 c.LineTo(5, 5);
             },
             true},
            {"stone", [](TCanvas& c) { c.Ellipse(5, 5, 25, 25); }, true},
            {"stone over the corner", [](TCanvas& c) { c.Ellipse(20, 20, 40, 40); }, true},
            {"text", [](TCanvas& c) { c.TextOut(3, 12, QStringLiteral("19")); }, false},
        };
        for (const Case& test : cases) {
            QImage image(30, 30, QImage::Format_RGB32);
            image.fill(background);
            TCanvas canvas(image);
            canvas.SetBrushColor(RedRgb);
            canvas.SetPenColor(BlueRgb);
            std::vector<QRect> reports;
            canvas.OnChange = [&reports](const QRect& changed) { reports.push_back(changed); };
            test.draw(canvas);
            QVERIFY2(reports.size() == 1, test.name);
            const QRect changed = ExtentOfAllBut(image, background);
            QVERIFY2(image.rect().contains(reports[0]) || reports[0].isEmpty(), test.name);
            if (test.exact) {
                QVERIFY2(reports[0] == changed || (reports[0].isEmpty() && changed.isNull()),
                         qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                                        .arg(test.name)
                                        .arg(reports[0].x())
                                        .arg(reports[0].y())
                                        .arg(reports[0].width())
                                        .arg(reports[0].height())));
            } else {
                QVERIFY2(!changed.isNull() && reports[0].contains(changed), test.name);
            }
        }
    }
};

QTEST_MAIN(CanvasTest)
#include "canvas_test.moc"
