#include "toolkit/network/custom_win_socket.h"

#include <QSocketNotifier>
#include <algorithm>
#include <unordered_map>

#include "toolkit/core/exception_guard.h"
#include "toolkit/network/peer_name.h"
#include "toolkit/network/socket_error.h"
#include "toolkit/network/system_sockets.h"

namespace {

// What one read notification takes at most; the rest waits for the next round of the event
// loop, so that a peer that sends without pause cannot hold the GUI thread.
constexpr std::size_t MaxReadPerNotification = 64 * 1024;

// Every connection of the process by its number, on the GUI thread. Never destroyed, so that a
// component that outlives main's return may still let go of its connections.
std::unordered_map<SocketId, TCustomWinSocket*>& Connections() {
    static auto* const connections = new std::unordered_map<SocketId, TCustomWinSocket*>;
    return *connections;
}

SocketId NextId() {
    static SocketId last = 0;
    return ++last;
}

}  // namespace

TCustomWinSocket* TCustomWinSocket::Find(SocketId id) {
    const auto found = Connections().find(id);
    return found != Connections().end() ? found->second : nullptr;
}

TCustomWinSocket::TCustomWinSocket(Events events, Lifetime lifetime, QObject* owner)
    : QObject(owner), id_(NextId()), events_(events), lifetime_(lifetime) {
    Connections().emplace(id_, this);
}

TCustomWinSocket::~TCustomWinSocket() {
    ReleaseDescriptor();
    Connections().erase(id_);
}

bool TCustomWinSocket::Connected() const {
    return descriptor_ >= 0;
}

std::size_t TCustomWinSocket::SendText(std::string_view text) {
    if (!Connected()) {
        return 0;
    }
    // Behind a queue the text must wait its turn.
    std::size_t sent = 0;
    if (outgoing_.empty()) {
        if (const int failure = SendNow(text, sent); failure != 0) {
            Close();
            throw SystemSocketError(failure, "send");
        }
    }
    if (sent < text.size()) {
        outgoing_.append(text.substr(sent));
        writeNotifier_->setEnabled(true);
    }
    return text.size();
}

std::optional<QString> TCustomWinSocket::RemoteHost() {
    if (remoteHost_ || lookingUp_ || events_.named == nullptr) {
        return remoteHost_;
    }
    if (peerLength_ == 0) {
        remoteHost_ = QString();
        return remoteHost_;
    }
    // The component takes the answer, which may come after this connection has been freed.
    const SocketNameHandler* named = events_.named;
    lookingUp_ =
        LookUpPeerName(peer_, peerLength_, *parent(), [named, id = id_](const QString& name) {
            if (TCustomWinSocket* connection = Find(id)) {
                connection->remoteHost_ = name;
            }
            if (*named) {
                (*named)(id, name);
            }
        });
    if (!lookingUp_) {
        remoteHost_ = QString();  // too many lookups waiting: as good as failed
    }
    return remoteHost_;
}

void TCustomWinSocket::Attach(int descriptor, const sockaddr_storage& peer, socklen_t peerLength) {
    descriptor_ = descriptor;
    peer_ = peer;
    peerLength_ = peerLength;
    // Moves are a few bytes each and must leave at once.
    SendAtOnce(descriptor_);

    readNotifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this,
            [this] { Guard([this] { ReadNotified(); }); });
    writeNotifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this,
            [this] { Guard([this] { Flush(); }); });
}

void TCustomWinSocket::Close() {
    if (!Connected()) {
        return;
    }
    ReleaseDescriptor();
    // Later, so that the handler that closed it, or saw it closed, still holds a live object.
    if (lifetime_ == Lifetime::FreedWhenClosed) {
        deleteLater();
    }
}

void TCustomWinSocket::ReleaseDescriptor() {
    if (!Connected()) {
        return;
    }
    // The notifiers must let go of the descriptor before it is closed and reused.
    for (QSocketNotifier* notifier : {readNotifier_, writeNotifier_}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    readNotifier_ = nullptr;
    writeNotifier_ = nullptr;
    CloseSocket(descriptor_);
    descriptor_ = -1;
    outgoing_.clear();
}

void TCustomWinSocket::ReadNotified() {
    if (!Connected()) {
        return;  // closed by an earlier notification of the same round
    }
    char received[MaxReadPerNotification];
    std::size_t size = 0;
    bool closedByPeer = false;
    int failure = 0;
    while (size < sizeof received) {
        const long taken = ReceiveSome(descriptor_, received + size, sizeof received - size);
        if (taken > 0) {
            size += static_cast<std::size_t>(taken);
        } else if (taken == 0) {
            closedByPeer = true;
            break;
        } else if (const int code = LastSocketError(); WouldBlock(code)) {
            break;
        } else if (!Interrupted(code)) {
            failure = code;
            break;
        }
    }
    if (closedByPeer || failure != 0) {
        // Nothing more can come; the end is handled below, after the bytes before it.
        readNotifier_->setEnabled(false);
    }
    if (size > 0 && events_.read != nullptr && *events_.read) {
        // A handler that throws must not keep the end from being handled.
        Guard([&] { (*events_.read)(id_, std::string_view(received, size)); });
    }
    if (!Connected()) {
        return;  // the handler closed it
    }
    if (closedByPeer) {
        if (events_.peerClosed != nullptr && *events_.peerClosed) {
            Guard([this] { (*events_.peerClosed)(id_); });
        }
        Close();
    } else if (failure != 0) {
        Fail(AsyncSocketError(failure));
    }
}

void TCustomWinSocket::Flush() {
    if (!Connected()) {
        return;
    }
    std::size_t sent = 0;
    const int failure = SendNow(outgoing_, sent);
    outgoing_.erase(0, sent);
    if (failure != 0) {
        Fail(SystemSocketError(failure, "send"));
    } else if (outgoing_.empty()) {
        writeNotifier_->setEnabled(false);
    }
}

int TCustomWinSocket::SendNow(std::string_view text, std::size_t& sent) {
    while (sent < text.size()) {
        const long taken = SendSome(descriptor_, text.data() + sent, text.size() - sent);
        if (taken >= 0) {
            sent += static_cast<std::size_t>(taken);
        } else if (const int code = LastSocketError(); WouldBlock(code)) {
            break;
        } else if (!Interrupted(code)) {
            return code;
        }
    }
    return 0;
}

void TCustomWinSocket::Fail(const ESocketError& error) {
    Close();
    if (events_.failed == nullptr || !*events_.failed || (*events_.failed)(id_)) {
        throw error;
    }
}
