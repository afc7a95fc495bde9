#include "ui/login_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "login_forms.h"
#include "modal_driver.h"
#include "tests/support/event_loop_caught_up.h"
#include "tests/support/solid_ink.h"
#include "toolkit/core/exception_guard.h"
#include "toolkit/discovery/service_browser.h"
#include "ui/about_dialog.h"
#include "ui/logo.h"
#include "ui/main_window.h"
#include "ui/window_font.h"

namespace {

template <typename Control>
Control& Find(QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (!control) {
        qFatal("no control %s", name);
    }
    return *control;
}

// How a step ends the dialog or confirms it.
enum class Way { OkButton, ExitButton, CloseCall, WindowSystemClose };

}  // namespace

Q_DECLARE_METATYPE(Way)

// The start-up dialog driven inside its own modal loop, as the program shows it.
class LoginDialogTest : public QObject, LoginForms {
    Q_OBJECT

    TfrmLogin& Login() { return *frmLogin_; }
    QRadioButton& Create() { return Find<QRadioButton>(Login(), "rbCreate"); }
    QRadioButton& Join() { return Find<QRadioButton>(Login(), "rbJoin"); }
    QGroupBox& Server() { return Find<QGroupBox>(Login(), "gbServer"); }
    QLineEdit& Host() { return Find<QLineEdit>(Login(), "txtHost"); }
    QToolButton& Button(const char* name) { return Find<QToolButton>(Login(), name); }

    // Shows the dialog modally, runs the steps inside its loop and returns once the loop
    // has ended; fails when the steps did not end it themselves and closeExpected is set.
    void RunLogin(const std::function<void()>& steps, bool closeExpected = true) {
        ModalDriver driver(Login(), steps);
        Login().exec();
        QCOMPARE(driver.Showings(), 1);
        if (closeExpected) {
            QVERIFY2(!driver.LeftOpen(), "the steps did not end the dialog");
        }
    }

    void Click(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

    // The games found on the local network: the test reports them as the browser does.
    TServiceBrowser& Browser() { return Find<TServiceBrowser>(Login(), "gameBrowser"); }
    // Whether games are looked for; nothing looks for them before joining is first chosen.
    bool Browsing() {
        const auto* browser = Login().findChild<TServiceBrowser*>(QStringLiteral("gameBrowser"));
        return browser != nullptr && browser->Browsing();
    }
    void Found(const QString& name, const QString& target, int port = GamePort) {
        Browser().OnFound({name + QStringLiteral("@local"), name, target, port});
    }
    QAbstractItemView& List() { return Find<QAbstractItemView>(Login(), "foundGamesList"); }
    // The lines as they read: the marks that set a name apart show nothing.
    QStringList ListLines() {
        QStringList lines;
        for (int row = 0; row < List().model()->rowCount(); ++row) {
            lines << List()
                         .model()
                         ->index(row, 0)
                         .data()
                         .toString()
                         .remove(QChar(0x2068))
                         .remove(QChar(0x2069));
        }
        return lines;
    }
    // Where a key the player presses goes: to the open list, or else to the focus.
    QWidget* KeyTarget() {
        QWidget* popup = QApplication::activePopupWidget();
        return popup != nullptr ? popup : QApplication::focusWidget();
    }

    // The player's way of choosing to join: the mouse on "加入游戏", then the host typed
    // where the focus went.
    void JoinAndType(const QString& host) {
        Click(Join());
        QCOMPARE(QApplication::focusWidget(), &Host());
        QTest::keyClicks(QApplication::focusWidget(), host);
    }

    void End(Way way) {
        switch (way) {
            case Way::OkButton:
                Click(Button("spbOk"));
                break;
            case Way::ExitButton:
                Click(Button("spbExit"));
                break;
            case Way::CloseCall:
                Login().close();
                break;
            case Way::WindowSystemClose:
                // The path a WM_DELETE_WINDOW or Alt+F4 takes through Qt's platform layer.
                Login().windowHandle()->close();
                break;
        }
    }

private slots:
    void init() {
        LoginOk = false;
        MakeForms();
    }
    void cleanup() { FreeForms(); }

    // The form: a wrong position, caption or setting shows here.
    void controlsSitWhereTheFormPutsThem() {
        QCOMPARE(Login().windowTitle(), QStringLiteral("登录"));
        QCOMPARE(Login().size(), QSize(263, 140));
        QCOMPARE(Login().minimumSize(), Login().maximumSize());
        QCOMPARE(Login().font().family(), WindowFont().family());
        QCOMPARE(Login().font().pixelSize(), 12);
        const Qt::WindowFlags flags = Login().windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        for (Qt::WindowType hint :
             {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
              Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint}) {
            QVERIFY2(!(flags & hint), "the title bar has a button");
        }

        // The host field as it is once joining is chosen.
        Join().click();
        struct Expected {
            const char* name;
            QRect geometry;
            QString text;
        };
        const Expected expected[] = {
            {"rbCreate", {16, 60, 73, 17}, QStringLiteral("建立游戏")},
            {"rbJoin", {120, 60, 73, 17}, QStringLiteral("加入游戏")},
            {"gbServer", {16, 80, 177, 53}, QStringLiteral("服务器设置")},
            {"Label2", {8, 24, 48, 12}, QStringLiteral("主机名称")},
            {"txtHost", {64, 20, 105, 20}, QString()},
            {"spbOk", {208, 8, 49, 22}, QStringLiteral("确定")},
            {"spbAbout", {208, 84, 49, 22}, QStringLiteral("关于")},
            {"spbExit", {208, 112, 49, 22}, QStringLiteral("退出")},
        };
        for (const Expected& control : expected) {
            QWidget& widget = Find<QWidget>(Login(), control.name);
            QCOMPARE(widget.geometry(), control.geometry);
            QString text = widget.property("text").toString();
            if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
                text = group->title();
            }
            QCOMPARE(text, control.text);
        }
        // In the program's font the captions fit their controls.
        QVERIFY(Create().sizeHint().width() <= Create().width());
        QVERIFY(Join().sizeHint().width() <= Join().width());
        QLabel& label = Find<QLabel>(Login(), "Label2");
        QVERIFY(label.sizeHint().width() <= label.width());
        QVERIFY(label.fontMetrics().height() <= label.height());
        // "宋体", or where the system has no font of that family, the Ming font in its place.
        for (const QFont& font : {Create().font(), label.font()}) {
            const QString family = QFontInfo(font).family();
            QVERIFY2(family.contains(QStringLiteral("UMing")), qPrintable(family));
        }
        QCOMPARE(Find<QLabel>(Login(), "Label2").parentWidget(), &Server());
        QCOMPARE(Host().parentWidget(), &Server());
        // Tab reaches the buttons; a click leaves the focus where it was.
        for (const char* name : {"spbOk", "spbAbout", "spbExit"}) {
            QVERIFY(Button(name).autoRaise());
            QCOMPARE(Button(name).focusPolicy(), Qt::TabFocus);
        }

        QLabel& image = Find<QLabel>(Login(), "Image1");
        QCOMPARE(image.geometry(), QRect(16, 4, 172, 40));
        QCOMPARE(image.pixmap().toImage().convertToFormat(QImage::Format_RGB888), Logo());
    }

    // The captions and the typed host name are drawn in solid ink, as the platform draws its
    // 12-pixel font from embedded bitmaps: antialiased, the strokes are mostly gray.
    void textsAreDrawnInSolidInk() {
        RunLogin([this] {
            JoinAndType(QStringLiteral("localhost"));
            const QImage shown = Login().grab().toImage().convertToFormat(QImage::Format_RGB32);
            const auto inDialog = [this](QWidget& control, QRect area) {
                return area.translated(control.mapTo(&Login(), QPoint(0, 0)));
            };
            std::vector<std::pair<QString, QRect>> texts;
            for (QRadioButton* button : {&Create(), &Join()}) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                texts.emplace_back(
                    button->text(),
                    inDialog(*button, button->style()->subElementRect(
                                          QStyle::SE_RadioButtonContents, &option, button)));
            }
            QLabel& label = Find<QLabel>(Login(), "Label2");
            texts.emplace_back(label.text(), inDialog(label, label.rect()));
            texts.emplace_back(
                Server().title(),
                inDialog(Server(),
                         QRect(8, 0, Server().fontMetrics().horizontalAdvance(Server().title()),
                               Server().fontMetrics().height())));
            // Inside the field's frame.
            texts.emplace_back(Host().text(),
                               inDialog(Host(), Host().rect().adjusted(3, 3, -3, -3)));
            for (const char* name : {"spbOk", "spbAbout", "spbExit"}) {
                texts.emplace_back(Button(name).text(),
                                   inDialog(Button(name), Button(name).rect()));
            }
            for (const auto& [text, area] : texts) {
                const InkCount ink = CountInk(shown, area);
                QVERIFY2(ink.LooksSolid(),
                         qPrintable(QStringLiteral("%1: %2 of %3 ink pixels solid")
                                        .arg(text)
                                        .arg(ink.solid)
                                        .arg(ink.ink)));
            }
            Click(Button("spbExit"));
        });
    }

    // The server group as the platform draws one: the caption set into the frame's top line,
    // which runs on both sides of it, and the host field clear of every line of the frame.
    void serverGroupHasItsCaptionInTheFrameLine() {
        RunLogin([this] {
            JoinAndType(QStringLiteral("host"));
            const QImage group = Server().grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb line = Server().palette().color(QPalette::Dark).rgb();
            // The frame's lines: the rows and columns that are mostly of the line color.
            const auto lineAlong = [&](int length, const auto& pixel) {
                int count = 0;
                for (int i = 0; i < length; ++i) {
                    count += pixel(i) == line;
                }
                return count >= length / 2;
            };
            std::vector<int> rows;
            std::vector<int> columns;
            for (int y = 0; y < group.height(); ++y) {
                if (lineAlong(group.width(), [&](int x) { return group.pixel(x, y); })) {
                    rows.push_back(y);
                }
            }
            for (int x = 0; x < group.width(); ++x) {
                if (lineAlong(group.height(), [&](int y) { return group.pixel(x, y); })) {
                    columns.push_back(x);
                }
            }
            QVERIFY2(rows.size() >= 2 && columns.size() >= 2, "no frame of the line color");
            const int top = rows.front();
            const int bottom = rows.back();
            const int left = columns.front();
            const int right = columns.back();

            // The caption's ink lies above and below the top line, and the line runs left and
            // right of the caption but not through it.
            const int captionWidth = Server().fontMetrics().horizontalAdvance(Server().title());
            const QRgb text = Server().palette().color(QPalette::WindowText).rgb();
            int inkAbove = 0;
            int inkBelow = 0;
            int lineThroughCaption = 0;
            for (int x = 8; x < 8 + captionWidth; ++x) {
                for (int y = 0; y < group.height() && y < top + 12; ++y) {
                    const bool ink = ChannelDistance(group.pixel(x, y), text) < 90;
                    inkAbove += ink && y < top;
                    inkBelow += ink && y > top;
                }
                lineThroughCaption += group.pixel(x, top) == line;
            }
            QVERIFY2(inkAbove > 10 && inkBelow > 10, "the caption is not set into the top line");
            QCOMPARE(lineThroughCaption, 0);
            for (int x : {left + 1, 8 - 2, 8 + captionWidth + 2, right - 2}) {
                QVERIFY2(group.pixel(x, top) == line, qPrintable(QString::number(x)));
            }

            // The field with a row or column of the group's background between it and the frame,
            // whose light lines lie one pixel inside the dark ones.
            const QRect field = Host().geometry();
            QVERIFY(field.top() > top + 2);
            QVERIFY(field.left() > left + 2);
            QVERIFY(field.bottom() < bottom - 1);
            QVERIFY(field.right() < right - 1);
            Click(Button("spbExit"));
        });
    }

    // At start "建立游戏" is selected and has the focus, and the server group is hidden: Tab
    // goes on to the buttons only and comes back to "建立游戏".
    void startsWithCreateSelectedAndTheServerGroupHidden() {
        RunLogin([this] {
            QVERIFY(Create().isChecked());
            QVERIFY(!Join().isChecked());
            QVERIFY(!Server().isVisible());
            QCOMPARE(QApplication::focusWidget(), &Create());
            for (const char* button : {"spbOk", "spbAbout", "spbExit"}) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), &Button(button));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), &Create());
            QVERIFY(!Server().isVisible());
            const QPoint center = Login().frameGeometry().center();
            const QPoint screenCenter = Login().screen()->availableGeometry().center();
            QVERIFY((center - screenCenter).manhattanLength() <= 2);
            Click(Button("spbExit"));
        });
    }

    void okHandsOnTheRoleAndTheHostAsTyped_data() {
        QTest::addColumn<bool>("join");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Role>("mode");
        QTest::addColumn<QString>("host");
        QTest::newRow("create, as at start") << false << QString() << Role::Host << QString();
        QTest::newRow("join a named host")
            << true << QStringLiteral("gomoku-box") << Role::Guest << QStringLiteral("gomoku-box");
        QTest::newRow("join with no name") << true << QString() << Role::Guest << QString();
        QTest::newRow("join, spaces kept") << true << QStringLiteral("  far away ") << Role::Guest
                                           << QStringLiteral("  far away ");
    }
    void okHandsOnTheRoleAndTheHostAsTyped() {
        QFETCH(bool, join);
        QFETCH(QString, typed);
        QFETCH(Role, mode);
        QFETCH(QString, host);
        // The opposite of what OK must write, so that a missing write shows.
        frmMain_->Mode = mode == Role::Host ? Role::Guest : Role::Host;

        RunLogin([&] {
            if (join) {
                JoinAndType(typed);
            }
            Click(Button("spbOk"));
            QVERIFY(!Login().isVisible());
        });
        QVERIFY(LoginOk);
        QCOMPARE(frmMain_->Mode, mode);
        QCOMPARE(frmMain_->sockClient.Host(), host);
        QVERIFY(!frmMain_->isVisible());
    }

    void enterInTheHostFieldActsAsOk_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Alt+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << (Qt::KeypadModifier | Qt::ControlModifier);
    }
    void enterInTheHostFieldActsAsOk() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        // The field is there once joining is chosen.
        std::optional<QSignalSpy> fieldSawTheKey;
        RunLogin([&] {
            JoinAndType(QStringLiteral("peer"));
            fieldSawTheKey.emplace(&Host(), &QLineEdit::returnPressed);
            QTest::keyClick(&Host(), Qt::Key(key), modifiers);
            QVERIFY(!Login().isVisible());
        });
        QVERIFY(LoginOk);
        QCOMPARE(frmMain_->Mode, Role::Guest);
        QCOMPARE(frmMain_->sockClient.Host(), QStringLiteral("peer"));
        // The key was not consumed: the field still had its own handling of it.
        QCOMPARE(fieldSawTheKey->count(), 1);
    }

    // Enter confirms only in the host field; Esc closes nothing anywhere.
    void enterElsewhereAndEscDoNothing() {
        RunLogin([this] {
            QTest::keyClick(&Create(), Qt::Key_Return);
            QTest::keyClick(&Create(), Qt::Key_Enter, Qt::KeypadModifier);
            QTest::keyClick(&Create(), Qt::Key_Escape);
            JoinAndType(QStringLiteral("kept"));
            QTest::keyClick(&Host(), Qt::Key_Escape);
            QVERIFY(Login().isVisible());
            QVERIFY(!LoginOk);
            QCOMPARE(Host().text(), QStringLiteral("kept"));
            Click(Button("spbOk"));
        });
        QVERIFY(LoginOk);
        QCOMPARE(frmMain_->sockClient.Host(), QStringLiteral("kept"));
    }

    // Every control is reached from the keyboard: Tab goes from the selected radio button to
    // the host field while it shows, then down the buttons and round again, Shift+Tab back; on
    // each button Enter and Esc do nothing and Space presses it.
    void tabReachesEveryButtonAndSpacePressesIt_data() {
        QTest::addColumn<bool>("join");
        QTest::addColumn<QString>("button");
        QTest::newRow("确定, creating") << false << QStringLiteral("spbOk");
        QTest::newRow("确定, joining") << true << QStringLiteral("spbOk");
        QTest::newRow("退出") << true << QStringLiteral("spbExit");
    }
    void tabReachesEveryButtonAndSpacePressesIt() {
        QFETCH(bool, join);
        QFETCH(QString, button);
        RunLogin([&] {
            QWidget* first = &Create();
            if (join) {
                QTest::keyClick(&Create(), Qt::Key_Right);
                QTest::keyClicks(&Host(), QStringLiteral("box"));
                first = &Host();
            }
            QCOMPARE(QApplication::focusWidget(), first);
            const QList<QWidget*> ring = {first, &Button("spbOk"), &Button("spbAbout"),
                                          &Button("spbExit"), join ? &Join() : first};
            for (qsizetype i = 1; i < ring.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), ring[i]);
            }
            for (qsizetype i = ring.size() - 2; i >= 0; --i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                QCOMPARE(QApplication::focusWidget(), ring[i]);
            }
            QCOMPARE(Server().isVisible(), join);
            while (QApplication::focusWidget() != &Button(qPrintable(button))) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus, Qt::Key_Tab);
                if (auto* other = qobject_cast<QToolButton*>(focus)) {
                    QTest::keyClick(other, Qt::Key_Return);
                    QTest::keyClick(other, Qt::Key_Enter, Qt::KeypadModifier);
                    QTest::keyClick(other, Qt::Key_Escape);
                }
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(Login().isVisible());
            QVERIFY(!LoginOk);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(!Login().isVisible());
        });
        QCOMPARE(LoginOk, button == QStringLiteral("spbOk"));
        if (LoginOk) {
            QCOMPARE(frmMain_->Mode, join ? Role::Guest : Role::Host);
            QCOMPARE(frmMain_->sockClient.Host(), join ? QStringLiteral("box") : QString());
        }
    }

    // 关于 from the keyboard: Space opens the About dialog, whose 确定 has the focus there, and
    // Space closes it again; the focus is then back on 关于.
    void aboutOpensAndClosesFromTheKeyboard() {
        int aboutShowings = 0;
        ModalDriver about(*frmAbout_, [&] {
            ++aboutShowings;
            QWidget& ok = Find<QToolButton>(*frmAbout_, "SpeedButton1");
            QCOMPARE(QApplication::focusWidget(), &ok);
            QTest::keyClick(&ok, Qt::Key_Space);
            QVERIFY(!frmAbout_->isVisible());
        });
        RunLogin([&] {
            QTest::keyClick(&Create(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), &Button("spbAbout"));
            QTest::keyClick(&Button("spbAbout"), Qt::Key_Space);
            QCOMPARE(aboutShowings, 1);
            QTRY_VERIFY(Login().isActiveWindow());
            QCOMPARE(QApplication::focusWidget(), &Button("spbAbout"));
            QTest::keyClick(&Button("spbAbout"), Qt::Key_Tab);
            QTest::keyClick(&Button("spbExit"), Qt::Key_Space);
        });
        QVERIFY(!about.LeftOpen());
        QVERIFY(!LoginOk);
    }

    void everyOtherCloseLeavesLoginOkFalse_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("退出") << Way::ExitButton;
        QTest::newRow("close()") << Way::CloseCall;
        QTest::newRow("window system's close request") << Way::WindowSystemClose;
    }
    void everyOtherCloseLeavesLoginOkFalse() {
        QFETCH(Way, way);
        QPointer<TfrmLogin> dialog = frmLogin_.get();

        RunLogin([&] {
            JoinAndType(QStringLiteral("unused"));
            End(way);
            QVERIFY(!Login().isVisible());
        });
        QVERIFY(!LoginOk);
        QCOMPARE(frmMain_->Mode, Role::Host);
        QCOMPARE(frmMain_->sockClient.Host(), QString());
        // Hidden, not destroyed, with its state kept.
        QVERIFY(dialog);
        QVERIFY(Join().isChecked());
        QCOMPARE(Host().text(), QStringLiteral("unused"));
    }

    // The About dialog comes and goes over the start-up dialog, which keeps its state and
    // takes input again each time.
    void aboutOpenedRepeatedlyLeavesTheDialogAsItWas() {
        int aboutShowings = 0;
        ModalDriver about(*frmAbout_, [&] {
            ++aboutShowings;
            QVERIFY(Login().isVisible());
            QCOMPARE(QApplication::activeModalWidget(), frmAbout_.get());
            // The start-up dialog beneath takes no input.
            QTest::keyClick(Login().windowHandle(), Qt::Key_X);
            if (aboutShowings % 2) {
                Click(Find<QToolButton>(*frmAbout_, "SpeedButton1"));
            } else {
                frmAbout_->windowHandle()->close();
            }
            QVERIFY(!frmAbout_->isVisible());
        });

        RunLogin([this] {
            JoinAndType(QStringLiteral("box"));
            for (int i = 0; i < 3; ++i) {
                Click(Button("spbAbout"));
                QVERIFY(Login().isVisible());
                QVERIFY(Join().isChecked());
                QVERIFY(Server().isVisible());
                QTRY_VERIFY(Login().isActiveWindow());
                QTest::keyClick(Login().windowHandle(), char('0' + i));
            }
            Click(Button("spbOk"));
        });
        QCOMPARE(aboutShowings, 3);
        QVERIFY(!about.LeftOpen());
        QCOMPARE(frmMain_->sockClient.Host(), QStringLiteral("box012"));
    }

    // Pressed on "加入游戏" and released elsewhere: the group shows, but the selection and
    // with it OK stay with "建立游戏".
    void pressOnJoinReleasedOutsideKeepsCreate() {
        RunLogin([this] {
            QTest::mousePress(&Join(), Qt::LeftButton);
            QTest::mouseRelease(&Login(), Qt::LeftButton, {}, QPoint(200, 60));
            QVERIFY(Server().isVisible());
            QVERIFY(Create().isChecked());
            QVERIFY(!Join().isChecked());
            QTest::mouseClick(&Host(), Qt::LeftButton);
            QTest::keyClicks(&Host(), QStringLiteral("ignored"));
            Click(Button("spbOk"));
        });
        QVERIFY(LoginOk);
        QCOMPARE(frmMain_->Mode, Role::Host);
        QCOMPARE(frmMain_->sockClient.Host(), QString());
    }

    void joinThenCreateKeepsTheTextButUsesItNot() {
        RunLogin([this] {
            JoinAndType(QStringLiteral("typed"));
            Click(Create());
            QVERIFY(!Server().isVisible());
            QCOMPARE(Host().text(), QStringLiteral("typed"));
            Click(Button("spbOk"));
        });
        QCOMPARE(frmMain_->Mode, Role::Host);
        QCOMPARE(frmMain_->sockClient.Host(), QString());
    }

    // Whatever order Qt reports focus and selection in, the group is visible before the
    // focus moves into the host field: a reversed order reports "Cannot focus ...".
    void joiningByAnyInputShowsTheGroupBeforeTheFocusMoves_data() {
        QTest::addColumn<QString>("keys");
        // m: mouse click on 加入游戏; p: pressed there, released outside; other letters keys.
        QTest::newRow("mouse") << QStringLiteral("m");
        QTest::newRow("arrow Right") << QStringLiteral("R");
        QTest::newRow("press outside, then Space") << QStringLiteral("pS");
        QTest::newRow("press outside, Tab to the field, Shift+Tab back, Space")
            << QStringLiteral("pTBS");
        QTest::newRow("arrows there, back and there again") << QStringLiteral("RBLR");
    }
    void joiningByAnyInputShowsTheGroupBeforeTheFocusMoves() {
        QFETCH(QString, keys);
        RunLogin([&] {
            for (QChar step : keys) {
                QWidget* focus = QApplication::focusWidget();
                switch (step.unicode()) {
                    case 'm':
                        Click(Join());
                        break;
                    case 'p':
                        QTest::mousePress(&Join(), Qt::LeftButton);
                        QTest::mouseRelease(&Login(), Qt::LeftButton, {}, QPoint(200, 60));
                        break;
                    case 'R':
                        QTest::keyClick(focus, Qt::Key_Right);
                        break;
                    case 'S':
                        QTest::keyClick(focus, Qt::Key_Space);
                        break;
                    case 'T':
                        QTest::keyClick(focus, Qt::Key_Tab);
                        QCOMPARE(QApplication::focusWidget(), &Host());
                        break;
                    case 'B':
                        QTest::keyClick(focus, Qt::Key_Backtab);
                        break;
                    case 'L':
                        QTest::keyClick(focus, Qt::Key_Left);
                        QVERIFY(!Server().isVisible());
                        break;
                }
            }
            QVERIFY(Join().isChecked());
            QVERIFY(Server().isVisible());
            QCOMPARE(QApplication::focusWidget(), &Host());
            QTest::keyClicks(&Host(), QStringLiteral("h"));
            Click(Button("spbOk"));
        });
        QCOMPARE(frmMain_->Mode, Role::Guest);
        QCOMPARE(frmMain_->sockClient.Host(), QStringLiteral("h"));
    }

    // Back from the host field to "建立游戏" by keys hides the group again.
    void arrowBackToCreateHidesTheGroup() {
        RunLogin([this] {
            JoinAndType(QStringLiteral("x"));
            QTest::keyClick(&Host(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), &Join());
            QVERIFY(Server().isVisible());
            QTest::keyClick(&Join(), Qt::Key_Left);
            QCOMPARE(QApplication::focusWidget(), &Create());
            QVERIFY(Create().isChecked());
            QVERIFY(!Server().isVisible());
            Click(Button("spbOk"));
        });
        QCOMPARE(frmMain_->Mode, Role::Host);
    }
    // The games are looked for while joining is chosen, and no longer once the dialog closes.
    void gamesAreLookedForOnlyWhileJoiningIsChosen_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("确定") << Way::OkButton;
        QTest::newRow("退出") << Way::ExitButton;
        QTest::newRow("window system's close request") << Way::WindowSystemClose;
    }
    void gamesAreLookedForOnlyWhileJoiningIsChosen() {
        QFETCH(Way, way);
        RunLogin([&] {
            QVERIFY(!Browsing());
            Click(Join());
            QVERIFY(Browsing());
            Click(Create());
            QVERIFY(!Browsing());
            Click(Join());
            QVERIFY(Browsing());
            End(way);
        });
        QVERIFY(!Browsing());
    }

    // Under the empty field every game found shows; typing keeps those that match, by name
    // or target; picking one fills the field with its target and confirms nothing.
    void foundGamesAreOfferedAsTheFieldIsTypedInto() {
        RunLogin([this] {
            Click(Join());
            Found(QStringLiteral("gomoku-a"), QStringLiteral("gomoku-a.local"));
            Found(QStringLiteral("box"), QStringLiteral("192.0.2.7"));
            QTRY_VERIFY(List().isVisible());
            QCOMPARE(ListLines(), (QStringList{QStringLiteral("box (192.0.2.7)"),
                                               QStringLiteral("gomoku-a.local")}));
            QVERIFY(List().width() >= List().fontMetrics().horizontalAdvance(ListLines().front()));
            // It hangs from the field, whose text stays in sight.
            QVERIFY(List().mapToGlobal(QPoint(0, 0)).y() >
                    Host().mapToGlobal(QPoint(0, Host().height() / 2)).y());

            QTest::keyClicks(KeyTarget(), QStringLiteral("192"));
            QTRY_COMPARE(ListLines(), QStringList{QStringLiteral("box (192.0.2.7)")});
            QVERIFY(List().isVisible());
            const QModelIndex line = List().model()->index(0, 0);
            QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                              List().visualRect(line).center());
            QVERIFY(!List().isVisible());
            QCOMPARE(Host().text(), QStringLiteral("192.0.2.7"));
            QVERIFY(Login().isVisible());
            QVERIFY(!LoginOk);
            QCOMPARE(QApplication::focusWidget(), &Host());
            QTest::keyClick(&Host(), Qt::Key_Return);
        });
        QVERIFY(LoginOk);
        QCOMPARE(frmMain_->Mode, Role::Guest);
        QCOMPARE(frmMain_->sockClient.Host(), QStringLiteral("192.0.2.7"));
    }

    // Enter while the list is open confirms as Enter in the field does: with the highlighted
    // game in the field, or with the text as typed when none is highlighted.
    void enterInTheOpenListConfirms_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("host");
        QTest::newRow("first game highlighted")
            << QString() << 1 << int(Qt::Key_Return) << QStringLiteral("alpha.local");
        QTest::newRow("second game, keypad Enter")
            << QString() << 2 << int(Qt::Key_Enter) << QStringLiteral("beta.local");
        QTest::newRow("typed, a match shown, none highlighted")
            << QStringLiteral("alp") << 0 << int(Qt::Key_Return) << QStringLiteral("alp");
    }
    void enterInTheOpenListConfirms() {
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(int, key);
        QFETCH(QString, host);
        std::optional<QSignalSpy> fieldSawTheKey;
        RunLogin([&] {
            Click(Join());
            fieldSawTheKey.emplace(&Host(), &QLineEdit::returnPressed);
            Found(QStringLiteral("alpha"), QStringLiteral("alpha.local"));
            Found(QStringLiteral("beta"), QStringLiteral("beta.local"));
            QTRY_VERIFY(List().isVisible());
            QTest::keyClicks(KeyTarget(), typed);
            QTRY_VERIFY(List().isVisible());
            for (int i = 0; i < downs; ++i) {
                QTest::keyClick(KeyTarget(), Qt::Key_Down);
            }
            QTest::keyClick(KeyTarget(), Qt::Key(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QVERIFY(!Login().isVisible());
        });
        QVERIFY(LoginOk);
        QCOMPARE(frmMain_->sockClient.Host(), host);
        QCOMPARE(fieldSawTheKey->count(), 1);
    }

    // Typing, or a game lost, that leaves nothing to offer closes the list; typing or a game
    // found that matches again opens it.
    void theListClosesWhileNothingMatches() {
        RunLogin([this] {
            Click(Join());
            Found(QStringLiteral("alpha"), QStringLiteral("alpha.local"));
            Found(QStringLiteral("beta"), QStringLiteral("beta.local"));
            QTRY_VERIFY(List().isVisible());
            QTest::keyClicks(KeyTarget(), QStringLiteral("alp"));
            QCOMPARE(ListLines(), QStringList{QStringLiteral("alpha.local")});
            QTest::keyClick(KeyTarget(), Qt::Key_X);
            QTRY_VERIFY(!List().isVisible());
            QTest::keyClick(KeyTarget(), Qt::Key_Backspace);
            QTRY_VERIFY(List().isVisible());
            QCOMPARE(ListLines(), QStringList{QStringLiteral("alpha.local")});
            // The one game that matches goes, and comes back.
            Browser().OnLost(QStringLiteral("alpha@local"));
            QTRY_VERIFY(!List().isVisible());
            Found(QStringLiteral("alpha"), QStringLiteral("alpha.local"));
            QTRY_VERIFY(List().isVisible());
            QCOMPARE(ListLines(), QStringList{QStringLiteral("alpha.local")});
            Click(Button("spbExit"));
        });
    }

    // A game picked from the list is joined on the port it was announced on, shown on its line
    // where it is not the game's own; a name typed by hand, or the picked one edited, joins on
    // the game's own port.
    void pickedGameIsJoinedOnItsAnnouncedPort_data() {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("announcedPort");
        QTest::newRow("picked") << true << QString() << 1601;
        QTest::newRow("picked, then edited") << true << QStringLiteral("x") << 0;
        QTest::newRow("typed by hand") << false << QStringLiteral("gomoku-b.local") << 0;
    }
    void pickedGameIsJoinedOnItsAnnouncedPort() {
        QFETCH(bool, pick);
        QFETCH(QString, typed);
        QFETCH(int, announcedPort);
        RunLogin([&] {
            Click(Join());
            Found(QStringLiteral("gomoku-a"), QStringLiteral("gomoku-a.local"));
            Found(QStringLiteral("gomoku-b"), QStringLiteral("gomoku-b.local"), 1601);
            QTRY_VERIFY(List().isVisible());
            QCOMPARE(ListLines(), (QStringList{QStringLiteral("gomoku-a.local"),
                                               QStringLiteral("gomoku-b.local:1601")}));
            if (pick) {
                QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                                  List().visualRect(List().model()->index(1, 0)).center());
                QCOMPARE(Host().text(), QStringLiteral("gomoku-b.local"));
            }
            QTest::keyClicks(&Host(), typed);
            QTest::keyClick(&Host(), Qt::Key_Return);
        });
        QCOMPARE(frmMain_->sockClient.Host(),
                 pick ? QStringLiteral("gomoku-b.local") + typed : typed);
        QCOMPARE(frmMain_->sockClient.AnnouncedPort(), announcedPort);
    }

    // A game found again with a better target keeps its one line; a game that goes leaves
    // the list, and the list closes with the last. A name typed by hand that matches no game
    // goes on as typed.
    void theListFollowsTheGamesFound() {
        RunLogin([this] {
            Click(Join());
            Found(QStringLiteral("gomoku-a"), QStringLiteral("192.0.2.1"));
            QTRY_VERIFY(List().isVisible());
            QCOMPARE(ListLines(), QStringList{QStringLiteral("gomoku-a (192.0.2.1)")});
            Found(QStringLiteral("gomoku-a"), QStringLiteral("gomoku-a.local"));
            QCOMPARE(ListLines(), QStringList{QStringLiteral("gomoku-a.local")});
            Browser().OnLost(QStringLiteral("gomoku-a@local"));
            QVERIFY(ListLines().isEmpty());
            QVERIFY(!List().isVisible());

            Found(QStringLiteral("gomoku-b"), QStringLiteral("gomoku-b.local"));
            QTRY_VERIFY(List().isVisible());
            // Esc closes the list only, and it does not come back by itself; Down opens it.
            QTest::keyClick(KeyTarget(), Qt::Key_Escape);
            QVERIFY(!List().isVisible());
            QVERIFY(Login().isVisible());
            QVERIFY(EventLoopCaughtUp());
            QVERIFY(!List().isVisible());
            QTest::keyClick(KeyTarget(), Qt::Key_Down);
            QVERIFY(List().isVisible());
            QTest::keyClicks(KeyTarget(), QStringLiteral("elsewhere"));
            QTRY_VERIFY(!List().isVisible());
            QCOMPARE(Host().text(), QStringLiteral("elsewhere"));
            QTest::keyClick(KeyTarget(), Qt::Key_Return);
        });
        QCOMPARE(frmMain_->sockClient.Host(), QStringLiteral("elsewhere"));
    }

    // Once the list has dropped by itself under the empty field, a click anywhere outside it,
    // as the window system delivers it, acts at once as well as closing the list.
    void aClickOutsideTheDroppedListActsAtOnce_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("确定") << QStringLiteral("spbOk");
        QTest::newRow("关于") << QStringLiteral("spbAbout");
        QTest::newRow("退出") << QStringLiteral("spbExit");
        QTest::newRow("建立游戏") << QStringLiteral("rbCreate");
    }
    void aClickOutsideTheDroppedListActsAtOnce() {
        QFETCH(QString, control);
        int aboutShowings = 0;
        ModalDriver about(*frmAbout_, [&] {
            ++aboutShowings;
            frmAbout_->close();
        });
        RunLogin([&] {
            Click(Join());
            Found(QStringLiteral("gomoku-a"), QStringLiteral("gomoku-a.local"));
            QTRY_VERIFY(List().isVisible());
            auto& pressed = Find<QWidget>(Login(), qPrintable(control));
            QTest::mouseClick(Login().windowHandle(), Qt::LeftButton, {},
                              pressed.mapTo(&Login(), pressed.rect().center()));
            QVERIFY(!List().isVisible());
            if (control == QStringLiteral("spbAbout")) {
                QCOMPARE(aboutShowings, 1);
                Click(Button("spbExit"));
            } else if (control == QStringLiteral("rbCreate")) {
                QVERIFY(Create().isChecked());
                QVERIFY(!Server().isVisible());
                Click(Button("spbExit"));
            }
        });
        QCOMPARE(LoginOk, control == QStringLiteral("spbOk"));
    }

    // Choosing to create a game again forgets the games found: they are looked for anew.
    void createAgainForgetsTheGames() {
        RunLogin([this] {
            Click(Join());
            Found(QStringLiteral("gomoku-a"), QStringLiteral("gomoku-a.local"));
            QTRY_VERIFY(List().isVisible());
            Click(Create());
            QVERIFY(!List().isVisible());
            QVERIFY(ListLines().isEmpty());
            Click(Join());
            QVERIFY(EventLoopCaughtUp());
            QVERIFY(!List().isVisible());
            Click(Button("spbExit"));
        });
    }
};

QTEST_MAIN(LoginDialogTest)
#include "login_dialog_test.moc"
