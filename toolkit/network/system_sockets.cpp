#include "toolkit/network/system_sockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "toolkit/network/socket_error.h"

namespace {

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

int SetSocketOption(int descriptor, int level, int option, int value) {
    return ::setsockopt(descriptor, level, option, &value, sizeof value);
}

}  // namespace

int LastSocketError() {
    return errno;
}

bool WouldBlock(int code) {
    return code == EAGAIN || code == EWOULDBLOCK;
}

bool Interrupted(int code) {
    return code == EINTR;
}

bool LostBeforeAccept(int code) {
    switch (code) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

bool OutOfResources(int code) {
    return code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
}

bool FamilyMissing(int code) {
    return code == EAFNOSUPPORT;
}

int NewSocket(int family, int type, int protocol) {
    return ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
}

void CloseSocket(int descriptor) {
    ::close(descriptor);
}

int AcceptIpv4Too(int descriptor) {
    return SetSocketOption(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, 0);
}

int ReuseAddress(int descriptor) {
    return SetSocketOption(descriptor, SOL_SOCKET, SO_REUSEADDR, 1);
}

void SendAtOnce(int descriptor) {
    SetSocketOption(descriptor, IPPROTO_TCP, TCP_NODELAY, 1);  // a failure only costs latency
}

int BindToEveryAddress(int descriptor, int family, int port) {
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto& any = reinterpret_cast<sockaddr_in6&>(address);
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof any;
    } else {
        auto& any = reinterpret_cast<sockaddr_in&>(address);
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof any;
    }
    return ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), length);
}

int StartListening(int descriptor) {
    return ::listen(descriptor, SOMAXCONN);
}

int LocalPort(int descriptor) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    const in_port_t port = address.ss_family == AF_INET6
                               ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                               : reinterpret_cast<const sockaddr_in&>(address).sin_port;
    return ntohs(port);
}

int AcceptConnection(int listener, sockaddr_storage& peer, socklen_t& peerLength) {
    peerLength = sizeof peer;
    return ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
}

int StartConnecting(int descriptor, const SocketAddress& address) {
    return ::connect(descriptor, address.Get(), address.length);
}

bool ConnectingGoesOn(int code) {
    return code == EINPROGRESS || code == EINTR;
}

int ConnectOutcome(int descriptor) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

long SendSome(int descriptor, const char* bytes, std::size_t size) {
    return ::send(descriptor, bytes, size, MSG_NOSIGNAL);
}

long ReceiveSome(int descriptor, char* buffer, std::size_t size) {
    return ::recv(descriptor, buffer, size, MSG_DONTWAIT);
}

HostAddresses ResolveHost(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    HostAddresses result;
    const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (error != 0) {
        // Built here, on the thread whose errno belongs to the lookup.
        result.failure = SystemSocketError(error, AsyncLookupApi).what();
        return result;
    }
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        SocketAddress address;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        address.family = entry->ai_family;
        address.type = entry->ai_socktype;
        address.protocol = entry->ai_protocol;
        result.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return result;
}

std::string NameOfAddress(sockaddr_storage address, socklen_t length) {
    length = UnmapIpv4(address, length);
    char name[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, name, sizeof name,
                      nullptr, 0, NI_NAMEREQD) != 0) {
        return {};
    }
    return name;
}

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);  // a refusal only leaves the limit as it was
    }
}

bool DescriptorsRunningLow(int held) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return false;
    }
    // The system hands out the lowest free descriptor; when that lies in the reserve, none
    // below it is free.
    const int lowestFree = ::fcntl(held, F_DUPFD_CLOEXEC, 0);
    if (lowestFree < 0) {
        return errno == EMFILE;
    }
    ::close(lowestFree);
    return static_cast<rlim_t>(lowestFree) + DescriptorReserve >= limit.rlim_cur;
}
