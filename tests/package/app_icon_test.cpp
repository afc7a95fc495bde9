#include "ui/app_icon.h"

#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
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

// The theme's picture of the size as app-icon-generator wrote it into the build folder: what
// is installed for the desktop.
QImage ThemePicture(int size) {
    const QString path =
        QStringLiteral(GOMOKU_ICON_DIR "/hicolor/%1x%1/apps/" GOMOKU_APP_ID ".png").arg(size);
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

QImage WindowIcon(int size) {
    return AppIcon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// The pictures that app-icon-generator draws at build time: as the desktop's icon theme gets
// them, as the program carries them for its windows and as the Windows program file holds them.
class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void iconShowsBoardAndBothStoneColors_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QTest::addRow("%d", size) << size;
        }
    }

    // At every size of the icon theme the picture fills exactly its square, is transparent
    // outside the board's rounded corners and still shows a black and a white stone.
    void iconShowsBoardAndBothStoneColors() {
        QFETCH(int, size);
        const QImage icon = ThemePicture(size);
        QCOMPARE(icon.size(), QSize(size, size));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size - 1, size - 1)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        QVERIFY2(HasDarkSquare(icon, std::max(2, size / 20)), "no black stone");
        QVERIFY2(CountPixels(icon, IsWhiteStone) >= size * size / 200 + 1, "no white stone");
    }

    // The windows' icon holds the theme's own pictures, from the smallest up (the order in
    // which the X11 window icon takes them), up to the largest that a window system takes.
    void windowIconHoldsTheThemePicturesUpTo128() {
        const QList<QSize> expected{{16, 16}, {22, 22}, {24, 24},  {32, 32},
                                    {48, 48}, {64, 64}, {128, 128}};
        QCOMPARE(AppIcon().availableSizes(), expected);
        for (const QSize& size : expected) {
            QCOMPARE(WindowIcon(size.width()), ThemePicture(size.width()));
        }
    }

    // Asked for a size it has no picture of, the windows' icon scales the next larger one down
    // and never blows a picture up.
    void windowIconBetweenSizesScalesTheNextLargerDown() {
        const QPixmap scaledDown =
            QPixmap::fromImage(ThemePicture(48))
                .scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(WindowIcon(40), scaledDown.toImage().convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(WindowIcon(256), ThemePicture(128));
    }

    // Windows reads the program file's icon back image for image, the sizes it shows each as
    // the theme has it: the bitmap entries (colors bottom row first, alpha kept) and the PNG
    // entry of the largest size.
    void icoFileHoldsTheThemePicturesPixelForPixel() {
        QImageReader reader(QStringLiteral(GOMOKU_ICON_DIR "/" GOMOKU_APP_ID ".ico"), "ico");
        QCOMPARE(reader.imageCount(), 5);
        for (const int size : {16, 24, 32, 48, 256}) {
            const QImage read = reader.read();
            QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), ThemePicture(size));
            reader.jumpToNextImage();
        }
    }
};

QTEST_MAIN(AppIconTest)
#include "app_icon_test.moc"
