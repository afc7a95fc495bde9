#include "tests/support/peer_process.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int WaitMilliseconds = 20000;

}  // namespace

PeerProcess::PeerProcess(const QStringList& arguments)
    : PeerProcess(QStringLiteral(MATCH_TEST_PEER), arguments) {}

PeerProcess::PeerProcess(const QString& program, const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
}

PeerProcess::~PeerProcess() {
    Kill();
}

QString PeerProcess::NextLine(int timeoutMilliseconds) {
    if (!process_.canReadLine()) {
        // A loop of its own rather than a polling wait that sleeps between rounds: the copy
        // under test must read as fast as the program's own loop would let it.
        QEventLoop loop;
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, [&] {
            if (process_.canReadLine()) {
                loop.quit();
            }
        });
        QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        if (!process_.canReadLine()) {
            return {};
        }
    }
    return QString::fromLatin1(process_.readLine()).chopped(1);
}

int PeerProcess::ListeningPort() {
    const QString line = NextLine();
    return line.startsWith(QStringLiteral("listening ")) ? line.mid(10).toInt() : 0;
}

QString PeerProcess::Ask(const QString& command) {
    Tell(command);
    return NextLine();
}

void PeerProcess::Tell(const QString& command) {
    process_.write(command.toLatin1() + '\n');
}

void PeerProcess::Kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(WaitMilliseconds);
    }
}
