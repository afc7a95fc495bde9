#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AvahiSession;

// A service that a browse found on the local network.
struct FoundService {
    // Tells the service apart from the others found; OnLost names it.
    QString key;
    // The name it is announced under.
    QString name;
    // What to connect to: the host's name where this system resolves it, otherwise one of the
    // host's addresses (IPv4 before IPv6).
    QString target;
};

// Browses the local network with DNS-SD, through the system's mDNS responder, for the
// services of one type, from Start until Stop or the component's end. Both return at once;
// the results arrive on the GUI thread, inside Guard, and nothing else is ever shown: with no
// responder nothing is found, and one that starts later is used once it runs.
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

    // A service was found, or the target of one found before changed to a better one.
    FoundHandler OnFound;
    // A service found before is no longer announced (or the responder went away).
    LostHandler OnLost;

private:
    std::unique_ptr<AvahiSession> session_;
};
