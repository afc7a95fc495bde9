#include "match/message_stream.h"

#include <QtTest>
#include <random>
#include <string>

class MessageStreamTest : public QObject {
    Q_OBJECT

private slots:
    void movesComeOutWholeAndInOrderWhateverTheCuts();
    void rejectionWordIsRecognizedOnlyWhole_data();
    void rejectionWordIsRecognizedOnlyWhole();
    void clearForgetsEverything();
};

// The unused front is cut off now and then; no byte may be lost or repeated by it.
void MessageStreamTest::movesComeOutWholeAndInOrderWhateverTheCuts() {
    std::mt19937 random(1600);
    std::string sent;
    for (int i = 0; i < 4000; ++i) {
        sent += char('0' + random() % 10);
    }
    MessageStream stream;
    std::string taken;
    std::size_t position = 0;
    while (position < sent.size()) {
        const std::size_t cut = std::min<std::size_t>(random() % 11, sent.size() - position);
        stream.Append(std::string_view(sent).substr(position, cut));
        position += cut;
        while (std::optional<std::string> move = stream.TakeMove()) {
            QCOMPARE(move->size(), MessageStream::MoveSize);
            taken += *move;
        }
        QCOMPARE(taken.size() + stream.Size(), position);
        QVERIFY(stream.Size() < MessageStream::MoveSize);
    }
    QCOMPARE(taken, sent);
}

void MessageStreamTest::rejectionWordIsRecognizedOnlyWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<bool>("mayBecome");
    QTest::newRow("nothing yet") << QByteArray() << false << true;
    QTest::newRow("E") << QByteArray("E") << false << true;
    QTest::newRow("ERRO") << QByteArray("ERRO") << false << true;
    QTest::newRow("ERROR") << QByteArray("ERROR") << true << false;
    QTest::newRow("ERRORS") << QByteArray("ERRORS") << false << false;
    QTest::newRow("lower case") << QByteArray("erro") << false << false;
    QTest::newRow("a move") << QByteArray("0312") << false << false;
}

void MessageStreamTest::rejectionWordIsRecognizedOnlyWhole() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, holds);
    QFETCH(bool, mayBecome);
    MessageStream stream;
    // Left over after a taken move, to show the used front is not looked at.
    stream.Append("0101");
    QVERIFY(stream.TakeMove().has_value());
    stream.Append(bytes.toStdString());
    QCOMPARE(stream.HoldsRejectionWord(), holds);
    QCOMPARE(stream.MayBecomeRejectionWord(), mayBecome);
}

void MessageStreamTest::clearForgetsEverything() {
    MessageStream stream;
    stream.Append("031219");
    QVERIFY(stream.TakeMove().has_value());
    stream.Clear();
    QCOMPARE(stream.Size(), std::size_t(0));
    stream.Append("0101");
    QCOMPARE(*stream.TakeMove(), std::string("0101"));
}

QTEST_APPLESS_MAIN(MessageStreamTest)
#include "message_stream_test.moc"
