#include "tests/support/raw_peer.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

struct LoopbackAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

LoopbackAddress MakeAddress(const char* address, int port) {
    LoopbackAddress result;
    auto& v4 = reinterpret_cast<sockaddr_in&>(result.storage);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(result.storage);
    if (inet_pton(AF_INET, address, &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        result.length = sizeof v4;
    } else if (inet_pton(AF_INET6, address, &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        result.length = sizeof v6;
    } else {
        Fail("inet_pton");
    }
    return result;
}

int BoundPort(int descriptor) {
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        Fail("getsockname");
    }
    return ntohs(bound.ss_family == AF_INET6
                     ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                     : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
}

int BoundSocket(const char* address) {
    const LoopbackAddress local = MakeAddress(address, 0);
    const int descriptor = socket(local.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0 || bind(descriptor, local.Get(), local.length) != 0) {
        Fail("bind");
    }
    return descriptor;
}

constexpr int WaitMilliseconds = 20000;

}  // namespace

RawPeer::RawPeer(const char* address, int port) {
    const LoopbackAddress remote = MakeAddress(address, port);
    descriptor_ = socket(remote.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor_ < 0 || connect(descriptor_, remote.Get(), remote.length) != 0) {
        Fail("connect");
    }
}

RawPeer::RawPeer(int descriptor) : descriptor_(descriptor) {}

RawPeer::RawPeer(RawPeer&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
}

RawPeer::~RawPeer() {
    Close();
}

void RawPeer::Send(const std::string& bytes) {
    if (send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(bytes.size())) {
        Fail("send");
    }
    // Nothing unacknowledged left: the bytes sit in the receiver's buffer, so a test knows
    // what one read there will find.
    QDeadlineTimer deadline(WaitMilliseconds);
    int unacknowledged = 0;
    while (ioctl(descriptor_, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
           !deadline.hasExpired()) {
        usleep(1000);
    }
}

std::string RawPeer::Read(std::size_t count) {
    std::string bytes;
    QDeadlineTimer deadline(WaitMilliseconds);
    char buffer[65536];
    while (bytes.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const ssize_t received = recv(descriptor_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received == 0) {
            break;
        }
        if (received > 0) {
            bytes.append(buffer, static_cast<std::size_t>(received));
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Fail("recv");
        }
    }
    return bytes;
}

void RawPeer::Close() {
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
}

void RawPeer::Reset() {
    const linger abortive{1, 0};
    setsockopt(descriptor_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    Close();
}

RawListener::RawListener(const char* address) : descriptor_(BoundSocket(address)) {
    if (listen(descriptor_, 64) != 0) {
        Fail("listen");
    }
    port_ = BoundPort(descriptor_);
}

RawListener::~RawListener() {
    close(descriptor_);
}

RawPeer RawListener::Accept() {
    const int connection = accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        Fail("accept");
    }
    return RawPeer(connection);
}

bool RawListener::HasPending() const {
    pollfd waiting{descriptor_, POLLIN, 0};
    return poll(&waiting, 1, 0) == 1;
}

int UnusedPort(const char* address) {
    const int descriptor = BoundSocket(address);
    const int port = BoundPort(descriptor);
    close(descriptor);
    return port;
}

int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

int FreeDescriptors(int most) {
    std::vector<int> copies;
    for (int copy = dup(0); copy >= 0; copy = dup(0)) {
        copies.push_back(copy);
        if (int(copies.size()) == most) {
            break;
        }
    }
    for (int copy : copies) {
        close(copy);
    }
    return int(copies.size());
}

int OpenSocketCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone;  // an entry may have been closed meanwhile
        if (std::filesystem::read_symlink(entry.path(), gone).string().starts_with("socket:")) {
            ++count;
        }
    }
    return count;
}
