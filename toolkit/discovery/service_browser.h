#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AvahiSession;

// A service that a browse found on the local network: one place to join it.
struct FoundService {
    // Tells the service apart from the others found; OnLost names it.
    QString key;
    // The name it is announced under, as announced: any characters but NUL.
    QString name;
    // What to connect to: the host's ".local" name where that leads this system to the host
    // that announced the service, otherwise one of that host's addresses (IPv4 before IPv6).
    // Never a name outside ".local", nor this machine's loopback.
    QString target;
    // The port the service was announced on.
    int port = 0;
};

// Browses the local network with DNS-SD, through the system's mDNS responder, for the
// services of one type, from Start until Stop or the component's end. Both return at once;
// the results arrive on the GUI thread, inside Guard, and nothing else is ever shown: with no
// responder nothing is found, and one that starts later is used once it runs. A service that
// cannot be resolved yet is tried again, a little less often each time, for as long as it is
// announced; a few resolves and checks of names run at a time, however many services there are.
class TServiceBrowser : public QObject {
    Q_OBJECT

public:
    using FoundHandler = std::function<void(const FoundService& service)>;
    using LostHandler = std::function<void(const QString& key)>;

    explicit TServiceBrowser(QObject* parent = nullptr);
    ~TServiceBrowser() override;

    // type as "_name._tcp". Does nothing while browsing.
    void Start(const QString& type);
    // Nothing more is reported afterwards, and what was found is forgotten.
    void Stop();
    bool Browsing() const;

    // A service was found, or the target of one found before changed.
    FoundHandler OnFound;
    // A service found before is no longer announced (or the responder went away).
    LostHandler OnLost;

private:
    std::unique_ptr<AvahiSession> session_;
};
