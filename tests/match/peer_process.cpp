#include "tests/match/peer_process.h"

#include <QtTest>

namespace {

constexpr int kWaitMilliseconds = 20000;

}  // namespace

PeerProcess::PeerProcess(const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(MATCH_TEST_PEER), arguments);
}

PeerProcess::~PeerProcess() {
    Kill();
}

QString PeerProcess::NextLine() {
    if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, kWaitMilliseconds)) {
        return {};
    }
    return QString::fromLatin1(process_.readLine()).chopped(1);
}

QString PeerProcess::Ask(const QString& command) {
    process_.write(command.toLatin1() + '\n');
    return NextLine();
}

void PeerProcess::Kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kWaitMilliseconds);
    }
}
