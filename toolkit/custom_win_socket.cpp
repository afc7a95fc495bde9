#include "toolkit/custom_win_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "toolkit/exception_guard.h"
#include "toolkit/socket_error.h"

namespace {

bool WouldBlock(int code) {
    return code == EAGAIN || code == EWOULDBLOCK;
}

// An IPv4 peer of a dual-stack listener shows as ::ffff:a.b.c.d; the reverse lookup knows
// it only by its plain IPv4 address.
socklen_t UnmapIpv4(sockaddr_storage& address, socklen_t length) {
    if (address.ss_family != AF_INET6) {
        return length;
    }
    sockaddr_in6 mapped;
    std::memcpy(&mapped, &address, sizeof mapped);
    if (!IN6_IS_ADDR_V4MAPPED(&mapped.sin6_addr)) {
        return length;
    }
    sockaddr_in plain{};
    plain.sin_family = AF_INET;
    plain.sin_port = mapped.sin6_port;
    std::memcpy(&plain.sin_addr, &mapped.sin6_addr.s6_addr[12], sizeof plain.sin_addr);
    std::memcpy(&address, &plain, sizeof plain);
    return sizeof plain;
}

}  // namespace

TCustomWinSocket::TCustomWinSocket(Events events, Lifetime lifetime, QObject* owner)
    : QObject(owner), events_(std::move(events)), lifetime_(lifetime) {}

TCustomWinSocket::~TCustomWinSocket() {
    ReleaseDescriptor();
}

bool TCustomWinSocket::Connected() const {
    return descriptor_ >= 0;
}

std::size_t TCustomWinSocket::SendText(std::string_view text) {
    if (!Connected()) {
        return 0;
    }
    // Behind a queue the text must wait its turn.
    const std::size_t sent = outgoing_.empty() ? SendNow(text) : 0;
    if (sent < text.size()) {
        outgoing_.append(text.substr(sent));
        writeNotifier_->setEnabled(true);
    }
    return text.size();
}

std::string TCustomWinSocket::ReceiveText() {
    std::string text;
    if (!Connected()) {
        return text;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t received = ::recv(descriptor_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received > 0) {
            text.append(buffer, static_cast<std::size_t>(received));
        } else if (received == 0 || WouldBlock(errno)) {
            break;  // a close is seen by the next notification
        } else if (errno != EINTR) {
            const int code = errno;
            Close();
            throw SystemSocketError(code, "recv");
        }
    }
    if (!peerClosed_) {
        readNotifier_->setEnabled(true);
    }
    return text;
}

QString TCustomWinSocket::RemoteHost() const {
    if (!Connected()) {
        return {};
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw SystemSocketError(errno, "getpeername");
    }
    length = UnmapIpv4(address, length);
    char name[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, name, sizeof name,
                      nullptr, 0, NI_NAMEREQD) != 0) {
        return {};
    }
    return QString::fromUtf8(name);
}

void TCustomWinSocket::Attach(int descriptor) {
    descriptor_ = descriptor;
    peerClosed_ = false;
    // Moves are a few bytes each and must leave at once. A failure only costs latency.
    const int on = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    readNotifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this,
            [this] { Dispatch([this] { ReadNotified(); }); });
    writeNotifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this,
            [this] { Dispatch([this] { Flush(); }); });
}

void TCustomWinSocket::Close() {
    if (!Connected()) {
        return;
    }
    ReleaseDescriptor();
    if (lifetime_ == Lifetime::FreedWhenClosed) {
        freeRequested_ = true;
        if (dispatchDepth_ == 0) {
            deleteLater();
        }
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
    ::close(descriptor_);
    descriptor_ = -1;
    outgoing_.clear();
}

void TCustomWinSocket::Dispatch(const std::function<void()>& step) {
    ++dispatchDepth_;
    Guard(step);
    if (--dispatchDepth_ == 0 && freeRequested_) {
        deleteLater();
    }
}

void TCustomWinSocket::ReadNotified() {
    if (!Connected()) {
        return;  // closed by an earlier notification of the same round
    }
    char first;
    const ssize_t peeked = ::recv(descriptor_, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0) {
        readNotifier_->setEnabled(false);  // until the handler reads
        events_.read(*this);
    } else if (peeked == 0) {
        peerClosed_ = true;
        readNotifier_->setEnabled(false);
        Dispatch([this] { events_.peerClosed(*this); });
        Close();
    } else if (!WouldBlock(errno) && errno != EINTR) {
        const int code = errno;
        Close();
        throw AsyncSocketError(code);
    }
}

void TCustomWinSocket::Flush() {
    if (!Connected()) {
        return;
    }
    outgoing_.erase(0, SendNow(outgoing_));
    if (outgoing_.empty()) {
        writeNotifier_->setEnabled(false);
    }
}

std::size_t TCustomWinSocket::SendNow(std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t taken =
            ::send(descriptor_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (taken >= 0) {
            sent += static_cast<std::size_t>(taken);
        } else if (WouldBlock(errno)) {
            break;
        } else if (errno != EINTR) {
            const int code = errno;
            Close();
            throw SystemSocketError(code, "send");
        }
    }
    return sent;
}
