// The plain floor of the move round trip: four bytes each way over loopback TCP, blocking
// send and recv, TCP_NODELAY on both ends, nothing else.
//   posix_ping_pong serve         prints "port N", answers every 4 bytes with 4 bytes until EOF
//   posix_ping_pong ping PORT N   times N round trips, prints one duration (ns) a line
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "monotonic_clock.h"

namespace {

constexpr std::size_t MessageSize = 4;

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void SetNoDelay(int descriptor) {
    const int on = 1;
    if (::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        Fail("setsockopt TCP_NODELAY");
    }
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// False at the end of the stream.
bool ReceiveMessage(int descriptor, char* message) {
    std::size_t got = 0;
    while (got < MessageSize) {
        const ssize_t part = ::recv(descriptor, message + got, MessageSize - got, 0);
        if (part == 0) {
            return false;
        }
        if (part < 0) {
            Fail("recv");
        }
        got += std::size_t(part);
    }
    return true;
}

void SendMessage(int descriptor, const char* message) {
    if (::send(descriptor, message, MessageSize, MSG_NOSIGNAL) != ssize_t(MessageSize)) {
        Fail("send");
    }
}

int Serve() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0) {
        Fail("bind/listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) {
        Fail("accept");
    }
    SetNoDelay(connection);
    char message[MessageSize];
    while (ReceiveMessage(connection, message)) {
        SendMessage(connection, message);
    }
    ::close(connection);
    ::close(listener);
    return 0;
}

int Ping(int port, int count) {
    const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Fail("connect");
    }
    SetNoDelay(connection);
    std::vector<std::int64_t> durations;
    durations.reserve(std::size_t(count));
    char message[MessageSize] = {'0', '1', '0', '1'};
    for (int i = 0; i < count; ++i) {
        const std::int64_t start = MonotonicNanoseconds();
        SendMessage(connection, message);
        if (!ReceiveMessage(connection, message)) {
            Fail("the server closed early");
        }
        durations.push_back(MonotonicNanoseconds() - start);
    }
    ::close(connection);
    for (const std::int64_t duration : durations) {
        std::printf("%lld\n", static_cast<long long>(duration));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 2) {
        return Serve();
    }
    if (mode == "ping" && argc == 4) {
        return Ping(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    std::fprintf(stderr, "usage: %s serve | ping PORT COUNT\n", argv[0]);
    return 2;
}
