#pragma once

#include <sys/socket.h>

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

// How long a reverse lookup may take: one that has not answered by then counts as failed.
inline constexpr int PeerNameLookupMilliseconds = 1500;

// The name of a connection's peer, from one reverse lookup of its address in the background,
// kept once known. It belongs to the component that owns the connection, so that what waits for
// the name still gets it once the connection itself has been freed.
class TPeerName : public QObject {
    Q_OBJECT

public:
    // Starts the lookup of the address (length 0: none is known, and the name is empty at once).
    TPeerName(const sockaddr_storage& address, socklen_t length, QObject* owner);

    // Empty while the lookup runs, and when it found no name or gave up.
    QString Name() const { return name_; }

    // Runs step with the name once the lookup has ended: at once when it has, otherwise on the
    // GUI thread inside Guard when it answers or gives up. Steps run in the order given.
    void Then(std::function<void(const QString& name)> step);

    // Its connection is gone: it frees itself once every step has run.
    void Release();

private:
    void Settle(const QString& name);
    void RunSteps();

    QString name_;
    bool settled_ = false;
    bool running_ = false;
    bool released_ = false;
    std::deque<std::function<void(const QString&)>> steps_;
    QTimer giveUp_;
};
