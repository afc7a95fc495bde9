#include "toolkit/network/custom_win_socket.h"

#include <QSocketNotifier>
#include <algorithm>
#include <utility>

#include "toolkit/core/exception_guard.h"
#include "toolkit/network/peer_name.h"
#include "toolkit/network/socket_error.h"
#include "toolkit/network/system_sockets.h"

namespace {

// What one read notification takes at most; the rest waits for the next round of the event
// loop, so that a peer that sends without pause cannot hold the GUI thread.
constexpr std::size_t MaxReadPerNotification = 64 * 1024;

}  // namespace

TCustomWinSocket::TCustomWinSocket(Events events, Lifetime lifetime, QObject* owner)
    : QObject(owner), events_(events), lifetime_(lifetime) {}

TCustomWinSocket::~TCustomWinSocket() {
    ReleaseDescriptor();
    if (peerName_) {
        peerName_->Release();
    }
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

std::string TCustomWinSocket::ReceiveText() {
    return std::exchange(received_, {});
}

void TCustomWinSocket::DropReceivedText() {
    dropReceived_ = true;
    received_.clear();
}

QString TCustomWinSocket::RemoteHost() {
    return PeerName().Name();
}

void TCustomWinSocket::WithRemoteHost(std::function<void(const QString& name)> step) {
    PeerName().Then(std::move(step));
}

TPeerName& TCustomWinSocket::PeerName() {
    if (!peerName_) {
        peerName_ = new TPeerName(peer_, peerLength_, parent());
    }
    return *peerName_;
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
    received_.clear();
}

void TCustomWinSocket::ReadNotified() {
    if (!Connected()) {
        return;  // closed by an earlier notification of the same round
    }
    const bool keep = !dropReceived_ && events_.read != nullptr && *events_.read;
    const std::size_t before = received_.size();
    bool closedByPeer = false;
    int failure = 0;
    char buffer[16384];
    for (std::size_t room = MaxReadPerNotification; room > 0;) {
        const long received = ReceiveSome(descriptor_, buffer, std::min(sizeof buffer, room));
        if (received > 0) {
            if (keep) {
                received_.append(buffer, static_cast<std::size_t>(received));
            }
            room -= static_cast<std::size_t>(received);
        } else if (received == 0) {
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
    if (received_.size() > before) {
        // A handler that throws must not keep the end from being handled.
        Guard([this] { (*events_.read)(*this); });
    }
    if (!Connected()) {
        return;  // the handler closed it
    }
    if (closedByPeer) {
        if (events_.peerClosed != nullptr && *events_.peerClosed) {
            Guard([this] { (*events_.peerClosed)(*this); });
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
    if (events_.failed == nullptr || !*events_.failed || (*events_.failed)(*this)) {
        throw error;
    }
}
