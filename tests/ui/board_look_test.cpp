#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QtTest>
#include <cmath>

#include "toolkit/widgets/image_control.h"
#include "ui/main_window.h"

// The board as the player sees it whatever the desktop's theme and the screen's density: CTest
// runs this at the scales 1, 1.5 and 2 (QT_SCALE_FACTOR), where the board's picture must be
// drawn at the screen's own pixels rather than enlarged from a picture at scale 1.

namespace {

const QRgb BoardRgb = qRgb(45, 187, 234);
const QRgb BlackRgb = qRgb(0, 0, 0);

// A dark color scheme as desktops ship it: light text on dark backgrounds.
QPalette DarkPalette() {
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor text(255, 255, 255);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, QColor(42, 42, 42));
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::ButtonText, text);
    }
    return dark;
}

// The board's picture in the screen's pixels; the window's controls are made when it is polished,
// as it is before it is first shown or rendered.
QImage ShownBoard(TfrmMain& window) {
    window.ensurePolished();
    return window.findChild<TImage*>(QStringLiteral("imgChessBoard"))
        ->grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

double Luminance(QRgb color) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(color)) + 0.7152 * channel(qGreen(color)) +
           0.0722 * channel(qBlue(color));
}

// The contrast ratio of two colors, 1 to 21, as accessibility guidelines measure it.
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class BoardLookTest : public QObject {
    Q_OBJECT

    qreal scale_ = 1;

    // The screen pixel where the picture pixel begins.
    int Device(int pixel) const { return int(std::lround(pixel * scale_)); }

private slots:
    void initTestCase() { scale_ = qApp->devicePixelRatio(); }

    void cleanup() { QApplication::setPalette(QPalette()); }

    // The labels stand on the board's fixed light blue: their ink keeps a high contrast with
    // it under a light and under a dark theme alike, and nothing else is drawn in the margins.
    void numberLabelsKeepTheirContrastUnderEveryTheme_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << QPalette();
        QTest::newRow("dark") << DarkPalette();
    }
    void numberLabelsKeepTheirContrastUnderEveryTheme() {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        TfrmMain window;
        const QImage board = ShownBoard(window);
        int ink = 0;
        double lowest = 21;
        for (int y = 0; y < board.height(); ++y) {
            for (int x = 0; x < board.width(); ++x) {
                if (x >= Device(20) && y >= Device(20)) {
                    continue;
                }
                const QRgb pixel = board.pixel(x, y);
                if (pixel != BoardRgb) {
                    ++ink;
                    lowest = std::min(lowest, Contrast(pixel, BoardRgb));
                }
            }
        }
        QVERIFY2(ink > 38 * 6, qPrintable(QString::number(ink)));
        QVERIFY2(lowest >= 7, qPrintable(QStringLiteral("contrast %1:1").arg(lowest)));
    }

    // Each grid line is as wide as one picture pixel on this screen, edged sharply: across it
    // the board color meets the line's black with nothing in between.
    void gridLinesAreSharpAtTheScreensPixels() {
        TfrmMain window;
        const QImage board = ShownBoard(window);
        QCOMPARE(board.size(), QSize(Device(400), Device(400)));
        const int width = Device(1) - Device(0);
        for (int i = 1; i <= 19; ++i) {
            for (int along : {Device(30), Device(210), Device(370)}) {
                for (int across = Device(20 * i) - 2; across < Device(20 * i) + width + 2;
                     ++across) {
                    const bool line = across >= Device(20 * i) && across < Device(20 * i) + width;
                    QCOMPARE(board.pixel(across, along), line ? BlackRgb : BoardRgb);
                    QCOMPARE(board.pixel(along, across), line ? BlackRgb : BoardRgb);
                }
            }
        }
    }

    // A stone is round at the screen's pixels: every pixel whose center lies half a pixel
    // inside the disc's rim is the stone's, none whose center lies outside the rim. A disc
    // enlarged from 20 pixels has steps as large as the scale along its rim.
    void stonesAreRoundAtTheScreensPixels() {
        TfrmMain window;
        window.DrawStone(10, 10, Black);
        const QImage board = ShownBoard(window);
        const double left = Device(190);
        const double right = Device(210);
        const double center = (left + right) / 2;
        const double radius = (right - left) / 2;
        for (int y = Device(190) - 2; y < Device(210) + 2; ++y) {
            for (int x = Device(190) - 2; x < Device(210) + 2; ++x) {
                const double distance = std::hypot(x + 0.5 - center, y + 0.5 - center);
                const bool stone = board.pixel(x, y) == BlackRgb;
                const QString where = QStringLiteral("(%1, %2)").arg(x).arg(y);
                if (distance <= radius - 0.5) {
                    QVERIFY2(stone, qPrintable(where));
                }
                if (distance > radius) {
                    QVERIFY2(!stone || (x % Device(20) < Device(1) - Device(0)) ||
                                 (y % Device(20) < Device(1) - Device(0)),
                             qPrintable(where));
                }
            }
        }
    }

    // The labels are written in a font of the screen's size, not enlarged: at a scale of 2 their
    // strokes are not all made of 2 x 2 blocks of one color.
    void labelsAreWrittenAtTheScreensPixels() {
        if (scale_ != 2) {
            QSKIP("shown at a scale of 2 only");
        }
        TfrmMain window;
        const QImage board = ShownBoard(window);
        int mixedBlocks = 0;
        for (int y = 0; y + 1 < Device(20); y += 2) {
            for (int x = 0; x + 1 < board.width(); x += 2) {
                const QRgb corner = board.pixel(x, y);
                mixedBlocks += board.pixel(x + 1, y) != corner || board.pixel(x, y + 1) != corner ||
                               board.pixel(x + 1, y + 1) != corner;
            }
        }
        QVERIFY2(mixedBlocks > 19, qPrintable(QString::number(mixedBlocks)));
    }
};

QTEST_MAIN(BoardLookTest)
#include "board_look_test.moc"
