#pragma once

#include <QObject>
#include <QString>
#include <memory>

class AvahiSession;

// Announces one service on the local network with DNS-SD, through the system's mDNS
// responder, from Announce until Withdraw or the component's end. Both return at once and
// nothing of it is ever shown: with no responder the service is simply not announced, and
// one that starts later is used once it runs. A name another host already announces is
// replaced by the responder's usual alternative ("name #2").
class TServiceAnnouncer : public QObject {
    Q_OBJECT

public:
    explicit TServiceAnnouncer(QObject* parent = nullptr);
    ~TServiceAnnouncer() override;

    // type as "_name._tcp"; name in UTF-8, cut to the 63 bytes a service name may have.
    // Withdraws an announcement made before.
    void Announce(const QString& type, int port, const QString& name);
    void Withdraw();
    // Between Announce and Withdraw, whether or not a responder has taken it.
    bool Announcing() const;

private:
    std::unique_ptr<AvahiSession> session_;
};
