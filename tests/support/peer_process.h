#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Drives the peer program (peer_program.cpp), or the attacker (attacker_program.cpp), from a
// test. Every wait runs the event loop,
// so the match under test goes on meanwhile, and gives up after a while with an empty line.
class PeerProcess {
public:
    // Starts the peer with its arguments ("connect" or "listen", then the port; 0 to listen on
    // one the system picks).
    explicit PeerProcess(const QStringList& arguments);
    // Starts another program that works the same way (the attacker).
    PeerProcess(const QString& program, const QStringList& arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line the peer writes, without its line end; empty when none has come within
    // the time given.
    QString NextLine(int timeoutMilliseconds = 20000);
    // The port of a peer started with "listen", once it listens; 0 when it does not.
    int ListeningPort();
    // Sends one command and returns the peer's answer.
    QString Ask(const QString& command);
    // Sends one command and returns at once: NextLine then has the answer.
    void Tell(const QString& command);
    // Whether a whole line of the peer's waits to be read.
    bool HasLine() const { return process_.canReadLine(); }
    // SIGKILL, as a crash ends a program; returns once the process is gone.
    void Kill();

private:
    QProcess process_;
};
