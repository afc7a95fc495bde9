// A relay between two copies of the program in two network namespaces, which holds each piece
// of what passes, in either direction, for a while before it passes it on: a slow link, such as
// Wi-Fi, on which both players can move before either move has arrived.
//
// Usage: match-test-relay PORT MILLISECONDS NETWORK_NAMESPACE
// Listens on PORT of every address of its own network namespace and prints "listening". It takes
// one connection, connects for it to 127.0.0.1:PORT in the network namespace named by the file
// (such as /proc/PID/ns/net) and prints "connected". Then it passes every piece read on either
// connection to the other MILLISECONDS after it arrived, in order, printing a line for each:
// "near>far" (from the connection it took) or "far>near", the bytes, "read" and the milliseconds
// since both connections stood at which it was read, "passed" and those at which it was passed
// on. An orderly close is passed on in turn, as "(closed)"; it ends once both directions are
// closed, or at once when either connection fails.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Die(const char* what) {
    std::perror(what);
    std::exit(1);
}

void NoDelay(int descriptor) {
    const int on = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int Listen(int port) {
    const int listener = socket(AF_INET6, SOCK_STREAM, 0);
    const int on = 1;
    const int off = 0;
    if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
        Die("relay socket");
    }
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(static_cast<std::uint16_t>(port));
    if (bind(listener, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        listen(listener, 1) != 0) {
        Die("relay listen");
    }
    return listener;
}

// A socket made in the other network namespace belongs to it, wherever it is used afterwards.
int ConnectIn(const char* networkNamespace, int port) {
    const int own = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int other = open(networkNamespace, O_RDONLY | O_CLOEXEC);
    if (own < 0 || other < 0 || setns(other, CLONE_NEWNET) != 0) {
        Die("relay enters the other network");
    }
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    if (descriptor < 0 || setns(own, CLONE_NEWNET) != 0) {
        Die("relay socket in the other network");
    }
    close(own);
    close(other);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    loopback.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) != 0) {
        Die("relay connect");
    }
    return descriptor;
}

// The bytes as text, each one that is not printable ASCII as \xHH.
std::string Printable(const std::string& bytes) {
    std::string text;
    for (const unsigned char byte : bytes) {
        if (byte > ' ' && byte < 0x7f && byte != '\\') {
            text += char(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    return text;
}

// One direction: what was read from one connection and is due on the other. An empty piece
// stands for the orderly close.
struct Direction {
    const char* name;
    int from;
    int to;
    struct Piece {
        Clock::time_point read;
        std::string bytes;
    };
    std::deque<Piece> held;
    bool readEnded = false;
    bool closed = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PORT MILLISECONDS NETWORK_NAMESPACE\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const auto delay = std::chrono::milliseconds(std::atoi(argv[2]));
    const int listener = Listen(port);
    std::printf("listening\n");
    std::fflush(stdout);

    const int near = accept(listener, nullptr, nullptr);
    if (near < 0) {
        Die("relay accept");
    }
    close(listener);
    const int far = ConnectIn(argv[3], port);
    NoDelay(near);
    NoDelay(far);
    std::printf("connected\n");
    std::fflush(stdout);
    Direction directions[2] = {{"near>far", near, far, {}}, {"far>near", far, near, {}}};
    const Clock::time_point start = Clock::now();
    const auto since = [&](Clock::time_point when) {
        return std::chrono::duration<double, std::milli>(when - start).count();
    };

    for (;;) {
        const Clock::time_point now = Clock::now();
        int timeout = -1;
        pollfd readable[2];
        for (int i = 0; i < 2; ++i) {
            Direction& direction = directions[i];
            while (!direction.held.empty() && direction.held.front().read + delay <= now) {
                const std::string& bytes = direction.held.front().bytes;
                // What passed, and when, so that a test can tell which moves crossed.
                std::printf("%s %s read %.3f passed %.3f\n", direction.name,
                            bytes.empty() ? "(closed)" : Printable(bytes).c_str(),
                            since(direction.held.front().read), since(Clock::now()));
                std::fflush(stdout);
                if (bytes.empty()) {
                    shutdown(direction.to, SHUT_WR);
                    direction.closed = true;
                } else if (send(direction.to, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
                           static_cast<ssize_t>(bytes.size())) {
                    return 0;  // the other side is gone
                }
                direction.held.pop_front();
            }
            if (!direction.held.empty()) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                    direction.held.front().read + delay - now);
                timeout = timeout < 0 ? int(wait.count()) : std::min(timeout, int(wait.count()));
            }
            readable[i] = {direction.readEnded ? -1 : direction.from, POLLIN, 0};
        }
        if (directions[0].closed && directions[1].closed) {
            return 0;
        }
        if (poll(readable, 2, timeout) < 0) {
            Die("relay poll");
        }
        for (int i = 0; i < 2; ++i) {
            if ((readable[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char bytes[4096];
            const ssize_t count = recv(readable[i].fd, bytes, sizeof bytes, 0);
            if (count < 0) {
                return 0;  // a reset: nothing more can pass
            }
            directions[i].held.push_back({Clock::now(), std::string(bytes, count)});
            directions[i].readEnded = count == 0;
        }
    }
}
