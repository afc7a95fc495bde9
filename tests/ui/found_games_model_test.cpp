// The lines of the found games, fed as the browser reports games found and lost.
#include "ui/found_games_model.h"

#include <QFont>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <random>

#include "match/match.h"
#include "toolkit/discovery/service_browser.h"

namespace {

constexpr char16_t IsolateStart = 0x2068;
constexpr char16_t IsolateEnd = 0x2069;

// The line as it reads: the marks that set a name apart show nothing.
QString Reads(QString line) {
    return line.remove(QChar(IsolateStart)).remove(QChar(IsolateEnd));
}

bool Acts(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

FoundService Game(const QString& name, const QString& target, int port = GamePort) {
    return {name + QStringLiteral("@") + target + QString::number(port), name, target, port};
}

}  // namespace

class FoundGamesModelTest : public QObject {
    Q_OBJECT

    QFontMetrics metrics_{QFont()};

    QStringList Lines(const FoundGamesModel& model) {
        QStringList lines;
        for (int row = 0; row < model.rowCount(); ++row) {
            lines << Reads(model.index(row).data().toString());
        }
        return lines;
    }

private slots:
    // A line shows the name, on one line and acting on nothing, and after it the target whole;
    // a name that begins the target is not repeated; a port other than the game's own follows
    // the target.
    void aLineShowsItsTargetWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("reads");
        const QString evil = QStringLiteral("evil.local");
        QTest::newRow("address") << "box"
                                 << "192.0.2.7" << GamePort << "box (192.0.2.7)";
        QTest::newRow("the name begins the target")
            << "gomoku-a"
            << "gomoku-a.local" << GamePort << "gomoku-a.local";
        QTest::newRow("another port") << "gomoku-a"
                                      << "gomoku-a.local" << 1601 << "gomoku-a.local:1601";
        QTest::newRow("IPv6 and another port")
            << "v6"
            << "fe80::1%eth0" << 1601 << "v6 ([fe80::1%eth0]:1601)";
        QTest::newRow("line feed")
            << "hosta.local\n  x" << evil << GamePort << "hosta.local\\u000A  x (evil.local)";
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf8("a\u2028b\u2029c") << evil << GamePort
            << "a\\u2028b\\u2029c (evil.local)";
        QTest::newRow("right-to-left override") << QString::fromUtf8("\u202Elacol.atsoh") << evil
                                                << GamePort << "\\u202Elacol.atsoh (evil.local)";
        QTest::newRow("control characters")
            << QString::fromUtf8("t\tb\a\x1b[2J\x7f\xc2\x85") << evil << GamePort
            << "t\\u0009b\\u0007\\u001B[2J\\u007F\\u0085 (evil.local)";
        QTest::newRow("zero width") << QString::fromUtf8("a\u200Bb\uFEFF") << evil << GamePort
                                    << "a\\u200Bb\\uFEFF (evil.local)";
        QTest::newRow("letters of any script")
            << QString::fromUtf8("围棋 שלום 😀") << evil << GamePort
            << QString::fromUtf8("围棋 שלום 😀 (evil.local)");
    }
    void aLineShowsItsTargetWhole() {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(int, port);
        QFETCH(QString, reads);
        FoundGamesModel model(metrics_, GamePort);
        model.Found(Game(name, target, port));
        QCOMPARE(model.rowCount(), 1);
        const QString line = model.index(0).data().toString();
        QCOMPARE(Reads(line), reads);
        QCOMPARE(model.index(0).data(FoundGamesModel::TargetRole).toString(), target);
        QCOMPARE(model.index(0).data(FoundGamesModel::PortRole).toInt(), port);
        // Nothing acts but the marks around the name, which end before the target.
        if (line != reads) {
            QVERIFY(line.startsWith(QChar(IsolateStart)));
            QCOMPARE(line.count(QChar(IsolateStart)), 1);
            QCOMPARE(line.count(QChar(IsolateEnd)), 1);
            QVERIFY(line.indexOf(QChar(IsolateEnd)) < line.lastIndexOf(QLatin1Char('(')));
        }
        QVERIFY(std::none_of(line.begin(), line.end(), [](QChar c) {
            return Acts(c) && c != QChar(IsolateStart) && c != QChar(IsolateEnd);
        }));
        QCOMPARE(model.WidestLine(), metrics_.horizontalAdvance(line));
    }

    // However long the name, it is cut short and the target still shows whole.
    void aLongNameIsCutShort() {
        FoundGamesModel model(metrics_, GamePort);
        model.Found(Game(QString(63, QLatin1Char('W')), QStringLiteral("192.0.2.7")));
        const QString line = Reads(model.index(0).data().toString());
        QVERIFY(line.endsWith(QStringLiteral("… (192.0.2.7)")));
        QVERIFY(model.WidestLine() <=
                45 * metrics_.horizontalAdvance(QLatin1Char('x')) +
                    metrics_.horizontalAdvance(QStringLiteral(" (192.0.2.7)")));
    }

    // Lines stay in the order they read, whatever order the games come in; a game found again
    // with another target moves to its place, and a highlighted line stays highlighted.
    void linesAreInTheOrderTheyRead() {
        FoundGamesModel model(metrics_, GamePort);
        QStringList names{QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("echo"),
                          QStringLiteral("charlie"), QStringLiteral("bravo")};
        std::shuffle(names.begin(), names.end(), std::mt19937(1600));
        for (const QString& name : names) {
            model.Found(Game(name, QStringLiteral("192.0.2.1")));
        }
        QCOMPARE(Lines(model),
                 (QStringList{"alpha (192.0.2.1)", "bravo (192.0.2.1)", "charlie (192.0.2.1)",
                              "delta (192.0.2.1)", "echo (192.0.2.1)"}));

        model.Found(Game(QStringLiteral("b"), QStringLiteral("192.0.2.2")));
        QCOMPARE(
            model.index(1).data().toString().remove(QChar(IsolateStart)).remove(QChar(IsolateEnd)),
            QStringLiteral("b (192.0.2.2)"));
        const QPersistentModelIndex highlighted = model.index(1);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        FoundService better = Game(QStringLiteral("b"), QStringLiteral("192.0.2.2"));
        better.target = QStringLiteral("bz.local");
        model.Found(better);
        QCOMPARE(Lines(model),
                 (QStringList{"alpha (192.0.2.1)", "bravo (192.0.2.1)", "bz.local",
                              "charlie (192.0.2.1)", "delta (192.0.2.1)", "echo (192.0.2.1)"}));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(highlighted.row(), 2);
        QCOMPARE(highlighted.data(FoundGamesModel::TargetRole).toString(), better.target);

        // Found again as it was: nothing changes.
        model.Found(better);
        QCOMPARE(model.rowCount(), 6);
    }

    // Games that would show the same line share it; it goes with the last of them. A game lost
    // that was never found changes nothing.
    void gamesShowingTheSameLineShareIt() {
        FoundGamesModel model(metrics_, GamePort);
        FoundService wired = Game(QStringLiteral("hosta"), QStringLiteral("hosta.local"));
        FoundService wireless = wired;
        wireless.key += QStringLiteral(" on the other interface");
        model.Found(wired);
        model.Found(wireless);
        QCOMPARE(Lines(model), QStringList{QStringLiteral("hosta.local")});
        model.Lost(wired.key);
        model.Lost(QStringLiteral("never found"));
        QCOMPARE(Lines(model), QStringList{QStringLiteral("hosta.local")});
        model.Lost(wireless.key);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.WidestLine(), 0);
    }

    // The rows are the lines whose name, target or port hold the text, whatever its case, also
    // for games found and lost meanwhile; the widest line is that of all games.
    void theFilterKeepsTheLinesThatMatch() {
        FoundGamesModel model(metrics_, GamePort);
        model.Found(Game(QStringLiteral("Box"), QStringLiteral("192.0.2.7")));
        model.Found(Game(QStringLiteral("gomoku-a"), QStringLiteral("gomoku-a.local"), 1601));
        const int widest = model.WidestLine();
        model.SetFilter(QStringLiteral("box"));
        QCOMPARE(Lines(model), QStringList{QStringLiteral("Box (192.0.2.7)")});
        model.SetFilter(QStringLiteral("1601"));
        QCOMPARE(Lines(model), QStringList{QStringLiteral("gomoku-a.local:1601")});
        model.SetFilter(QStringLiteral("GOMOKU"));
        model.Found(Game(QStringLiteral("gomoku-b"), QStringLiteral("192.0.2.9")));
        model.Found(Game(QStringLiteral("other"), QStringLiteral("192.0.2.10")));
        QCOMPARE(Lines(model), (QStringList{QStringLiteral("gomoku-a.local:1601"),
                                            QStringLiteral("gomoku-b (192.0.2.9)")}));
        model.SetFilter(QString());
        QCOMPARE(model.rowCount(), 4);
        int widestNow = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            widestNow =
                std::max(widestNow, metrics_.horizontalAdvance(model.index(row).data().toString()));
        }
        QVERIFY(widestNow >= widest);
        QCOMPARE(model.WidestLine(), widestNow);
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // The widest line is that of the lines there are.
    void theWidestLineFollowsTheLines() {
        FoundGamesModel model(metrics_, GamePort);
        const FoundService narrow = Game(QStringLiteral("a"), QStringLiteral("192.0.2.1"));
        const FoundService wide =
            Game(QStringLiteral("a much longer name"), QStringLiteral("192.0.2.1"));
        model.Found(narrow);
        const int narrowWidth = model.WidestLine();
        model.Found(wide);
        QVERIFY(model.WidestLine() > narrowWidth);
        model.Lost(wide.key);
        QCOMPARE(model.WidestLine(), narrowWidth);
    }
};

QTEST_MAIN(FoundGamesModelTest)
#include "found_games_model_test.moc"
