#include "ui/app_icon.h"

#include <QImageReader>
#include <QTest>
#include <algorithm>

namespace {

bool IsWhiteStone(QRgb pixel) {
    return qAlpha(pixel) == 255 && qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

bool IsBlackStone(QRgb pixel) {
    return qAlpha(pixel) == 255 && qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

int CountPixels(const QImage& image, bool (*test)(QRgb)) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += test(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Whether a square of side pixels is dark throughout somewhere: a black stone, since the grid
// lines are thinner than that.
bool HasDarkSquare(const QImage& image, int side) {
    for (int top = 0; top + side <= image.height(); ++top) {
        for (int left = 0; left + side <= image.width(); ++left) {
            bool dark = true;
            for (int y = top; dark && y < top + side; ++y) {
                for (int x = left; dark && x < left + side; ++x) {
                    dark = IsBlackStone(image.pixel(x, y));
                }
            }
            if (dark) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// The pictures that app-icon-generator draws at build time, as the program carries them and
// as the Windows program file's icon holds them.
class AppIconTest : public QObject {
    Q_OBJECT

    static QImage WindowIcon(int size) {
        return AppIcon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    void iconShowsBoardAndBothStoneColours_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QTest::addRow("%d", size) << size;
        }
    }

    // At every size of the icon theme the windows' icon has a picture of its own that fills
    // exactly its square, is transparent outside the board's rounded corners and still shows
    // a black and a white stone.
    void iconShowsBoardAndBothStoneColours() {
        QFETCH(int, size);
        QVERIFY(AppIcon().availableSizes().contains(QSize(size, size)));
        const QImage icon = WindowIcon(size);
        QCOMPARE(icon.size(), QSize(size, size));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size - 1, size - 1)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        QVERIFY2(HasDarkSquare(icon, std::max(2, size / 20)), "no black stone");
        QVERIFY2(CountPixels(icon, IsWhiteStone) >= size * size / 200 + 1, "no white stone");
    }

    // Windows reads the program file's icon back image for image, the sizes it shows each as
    // the windows show it: the bitmap entries (colours bottom row first, alpha kept) and the
    // PNG entry of the largest size.
    void icoFileHoldsTheWindowsPicturesPixelForPixel() {
        QImageReader reader(QStringLiteral(GOMOKU_ICO_FILE), "ico");
        QCOMPARE(reader.imageCount(), 5);
        for (const int size : {16, 24, 32, 48, 256}) {
            const QImage read = reader.read();
            QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), WindowIcon(size));
            reader.jumpToNextImage();
        }
    }
};

QTEST_MAIN(AppIconTest)
#include "app_icon_test.moc"
