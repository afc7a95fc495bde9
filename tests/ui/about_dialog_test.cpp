#include "ui/about_dialog.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "tests/support/report_capture.h"
#include "tests/support/solid_ink.h"
#include "toolkit/core/exception_guard.h"
#include "ui/logo.h"
#include "ui/window_font.h"

namespace {

QLabel& Info(TfrmAbout& about) {
    return *about.findChild<QLabel*>(QStringLiteral("lblInfo"));
}

QLabel& Image(TfrmAbout& about) {
    return *about.findChild<QLabel*>(QStringLiteral("Image1"));
}

QToolButton& Ok(TfrmAbout& about) {
    return *about.findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
}

// The pixels of the image within a tolerance of the color.
int CountNear(const QImage& image, QColor color, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - color.red()) <= tolerance &&
                     std::abs(pixel.green() - color.green()) <= tolerance &&
                     std::abs(pixel.blue() - color.blue()) <= tolerance;
        }
    }
    return count;
}

}  // namespace

class AboutDialogTest : public QObject {
    Q_OBJECT

    ReportCapture capture_;

private slots:
    void init() { capture_.reports.clear(); }
    void cleanup() {
        QVERIFY2(capture_.reports.empty(),
                 capture_.reports.empty() ? "" : capture_.reports.front().c_str());
    }

    // As a person sees it: shown, when its labels fit their texts.
    void controlsSitWhereTheFormPutsThem() {
        TfrmAbout about;
        about.show();
        QCOMPARE(about.windowTitle(), QStringLiteral("关于"));
        QCOMPARE(about.size(), QSize(278, 210));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QCOMPARE(about.font().family(), WindowFont().family());
        QCOMPARE(about.font().pixelSize(), 12);
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));

        QCOMPARE(Image(about).geometry(), QRect(56, 12, 172, 40));
        QCOMPARE(Image(about).pixmap().toImage().convertToFormat(QImage::Format_RGB888), Logo());

        QCOMPARE(Info(about).pos(), QPoint(24, 72));

        auto& notice = *about.findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(notice.pos(), QPoint(16, 180));
        QVERIFY(!notice.text().isEmpty());
        QVERIFY(!notice.text().contains(QLatin1Char('\n')));
        QCOMPARE(notice.font().family(), WindowFont().family());
        QCOMPARE(notice.font().pixelSize(), 12);
        QVERIFY(notice.font().bold());
        // "宋体", or where the system has no font of that family, the Ming font in its place.
        for (const QFont& font : {notice.font(), Info(about).font()}) {
            const QString family = QFontInfo(font).family();
            QVERIFY2(family.contains(QStringLiteral("UMing")), qPrintable(family));
        }
        QCOMPARE(notice.palette().color(QPalette::WindowText), QColor(Qt::red));
        // Sized to its one line, clear of the OK button.
        QCOMPARE(notice.size(), notice.sizeHint());
        QVERIFY(notice.geometry().right() < 216);

        QCOMPARE(Ok(about).geometry(), QRect(216, 176, 49, 22));
        QCOMPARE(Ok(about).text(), QStringLiteral("确定"));
        QVERIFY(Ok(about).autoRaise());
        QCOMPARE(Ok(about).focusPolicy(), Qt::TabFocus);
    }

    // The information text, the red notice and OK in solid ink, each in its own color.
    void textsAreDrawnInSolidInk() {
        TfrmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QImage shown = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
        auto& notice = *about.findChild<QLabel*>(QStringLiteral("Label1"));
        const struct {
            QWidget* control;
            QColor color;
        } texts[] = {{&Info(about), Qt::black}, {&notice, Qt::red}, {&Ok(about), Qt::black}};
        for (const auto& text : texts) {
            const InkCount ink = CountInk(shown, text.control->geometry(), text.color);
            QVERIFY2(ink.LooksSolid(), qPrintable(QStringLiteral("%1: %2 of %3 ink pixels solid")
                                                      .arg(text.control->objectName())
                                                      .arg(ink.solid)
                                                      .arg(ink.ink)));
        }
    }

    void infoIsSixCrLfLinesWithNoBreakAfterTheLast() {
        TfrmAbout about;
        const QString text = Info(about).text();
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("版本：1.1.1"));
        QCOMPARE(lines[1], QStringLiteral("适用平台：Windows98/NT/2000/ME/XP/2003"));
        QVERIFY(!lines[2].isEmpty());
        QVERIFY(!lines[3].isEmpty());
        QCOMPARE(lines[4], QString());
        QVERIFY(lines[5].startsWith(QStringLiteral("http://")));
        for (const QString& line : lines) {
            QVERIFY2(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
                     "a break that is not CR LF");
        }
    }

    // The label shows each CR LF as a line break and nothing else: no stray glyph for the
    // CR, the lines one below the other, all of them within the dialog and above the notice.
    void infoShowsItsLinesLikePlainLineBreaks() {
        TfrmAbout about;
        about.show();
        QLabel& info = Info(about);
        QLabel reference;
        reference.setFont(info.font());
        reference.setTextFormat(Qt::PlainText);
        reference.setText(QString(info.text()).remove(QLatin1Char('\r')));
        reference.adjustSize();
        QCOMPARE(info.size(), reference.size());
        QCOMPARE(info.grab().toImage().convertToFormat(QImage::Format_RGB32),
                 reference.grab().toImage().convertToFormat(QImage::Format_RGB32));
        QVERIFY(info.height() >= 6 * info.fontMetrics().height());
        QVERIFY(info.geometry().right() < about.width());
        QVERIFY(info.geometry().bottom() < 180);
    }

    // OK and the close button both end the modal loop and hide the dialog, which comes back
    // with the same text and logo; Esc and Enter end nothing.
    void okAndTheCloseBoxHideItAndItComesBackUnchanged() {
        TfrmAbout about;
        QPointer<TfrmAbout> alive = &about;
        const QString text = Info(about).text();
        int showing = 0;
        ModalDriver driver(about, [&] {
            ++showing;
            QCOMPARE(Info(about).text(), text);
            QCOMPARE(Image(about).pixmap().toImage().convertToFormat(QImage::Format_RGB888),
                     Logo());
            const QPoint center = about.frameGeometry().center();
            QVERIFY((center - about.screen()->availableGeometry().center()).manhattanLength() <= 2);
            QTest::keyClick(&about, Qt::Key_Escape);
            QTest::keyClick(&about, Qt::Key_Return);
            QTest::keyClick(&about, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(about.isVisible());
            if (showing == 1) {
                QTest::mouseClick(&Ok(about), Qt::LeftButton);
            } else {
                about.windowHandle()->close();
            }
            QVERIFY(!about.isVisible());
        });
        for (int i = 0; i < 3; ++i) {
            about.exec();
            QVERIFY(alive);
            QVERIFY(!about.isVisible());
        }
        QCOMPARE(driver.Showings(), 3);
        QVERIFY(!driver.LeftOpen());
        QCOMPARE(Info(about).text(), text);
    }

    // The keyboard alone ends it: 确定 has the focus when it shows, Tab keeps it there and
    // Space presses it; Enter and Esc on it end nothing.
    void okHasTheFocusAndSpacePressesIt() {
        TfrmAbout about;
        ModalDriver driver(about, [&] {
            QCOMPARE(QApplication::focusWidget(), &Ok(about));
            QTest::keyClick(&Ok(about), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), &Ok(about));
            QTest::keyClick(&Ok(about), Qt::Key_Return);
            QTest::keyClick(&Ok(about), Qt::Key_Enter, Qt::KeypadModifier);
            QTest::keyClick(&Ok(about), Qt::Key_Escape);
            QVERIFY(about.isVisible());
            QTest::keyClick(&Ok(about), Qt::Key_Space);
            QVERIFY(!about.isVisible());
        });
        about.exec();
        QCOMPARE(driver.Showings(), 1);
        QVERIFY(!driver.LeftOpen());
    }

    // A 24-bit picture of wood with black grid lines, dark and white stones and a
    // turquoise title.
    void logoIsTheWoodenBoardWithTheTurquoiseTitle() {
        const QImage& logo = Logo();
        QCOMPARE(logo.size(), QSize(172, 40));
        QCOMPARE(logo.format(), QImage::Format_RGB888);
        QCOMPARE(logo.depth(), 24);
        const int all = logo.width() * logo.height();
        QVERIFY(CountNear(logo, QColor(64, 224, 208), 40) > all / 20);
        QVERIFY(CountNear(logo, QColor(200, 140, 80), 45) > all / 4);
        QVERIFY(CountNear(logo, QColor(10, 10, 10), 30) > all / 50);
        QVERIFY(CountNear(logo, QColor(240, 240, 238), 20) > all / 100);
    }
};

QTEST_MAIN(AboutDialogTest)
#include "about_dialog_test.moc"
