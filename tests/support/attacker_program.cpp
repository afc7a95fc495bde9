// A hostile peer of the host with many connections, in a process of its own so that its
// descriptors and its memory are not those of the copy under attack.
//
// Usage: match-test-attacker PORT
// Connects to 127.0.0.1:PORT as it is told, one command per input line, answering each with
// one line:
//   resets COUNT MICROSECONDS
//               COUNT times: connects, waits for the refusal, and resets the connection;
//               pauses between them: "done N", N the connections that were refused
//   closes COUNT MICROSECONDS
//               COUNT times: connects and closes at once, reading nothing, as a port scan does;
//               pauses between them: "done"
//   flood COUNT SOURCES
//               COUNT connections from SOURCES loopback addresses, 127.0.0.2 on, up to 64 of
//               them under way at once; each waits for the refusal, then closes, every other one
//               by a reset: "done N", N the connections that were refused
//   open COUNT  opens COUNT connections and holds them, reading nothing: "held"
//   release     says how many of the held connections have the refusal waiting, then closes
//               them all (a reset, with the refusal unread): "released N"
// It ends when its input ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/peer_program_steps.h"

namespace {

constexpr char Refusal[] = "ERROR";
constexpr std::size_t RefusalSize = sizeof Refusal - 1;
constexpr int WaitMilliseconds = 20000;

// Waits until the refusal has arrived whole, or the connection ends, or a long while passed.
bool WaitForRefusal(int descriptor) {
    char bytes[RefusalSize];
    pollfd readable{descriptor, POLLIN, 0};
    while (poll(&readable, 1, WaitMilliseconds) == 1) {
        const ssize_t waiting = recv(descriptor, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
        if (waiting <= 0) {
            return false;
        }
        if (static_cast<std::size_t>(waiting) == RefusalSize) {
            return std::memcmp(bytes, Refusal, RefusalSize) == 0;
        }
        usleep(1000);
    }
    return false;
}

bool RefusalWaiting(int descriptor) {
    char bytes[RefusalSize];
    return recv(descriptor, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT) ==
               static_cast<ssize_t>(RefusalSize) &&
           std::memcmp(bytes, Refusal, RefusalSize) == 0;
}

void Reset(int descriptor) {
    const linger abortive{1, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close(descriptor);
}

// Starts a connection to the port from the source address, without waiting for it.
int StartConnecting(int port, in_addr_t source) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        Fail("socket");
    }
    const int on = 1;
    // The system then picks the local port for the whole address pair, so that the many
    // connections that linger after an orderly close do not use up the ports.
    setsockopt(descriptor, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    const sockaddr_in to = Loopback(port);
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        (connect(descriptor, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
         errno != EINPROGRESS)) {
        Fail("connect");
    }
    return descriptor;
}

// Makes count connections, at most 64 under way at once, each until its refusal has come or
// it has ended; returns how many were refused.
int FloodWithConnections(int port, int count, int sources) {
    constexpr std::size_t UnderWay = 64;
    std::vector<pollfd> underWay;
    int started = 0;
    int refused = 0;
    while (started < count || !underWay.empty()) {
        while (started < count && underWay.size() < UnderWay) {
            const in_addr_t source = INADDR_LOOPBACK + 1 + in_addr_t(started % sources);
            underWay.push_back({StartConnecting(port, source), POLLIN, 0});
            ++started;
        }
        if (poll(underWay.data(), underWay.size(), WaitMilliseconds) <= 0) {
            Fail("poll");
        }
        for (std::size_t i = 0; i < underWay.size();) {
            if (underWay[i].revents == 0) {
                ++i;
                continue;
            }
            const int descriptor = underWay[i].fd;
            char bytes[RefusalSize];
            const ssize_t waiting = recv(descriptor, bytes, sizeof bytes, MSG_PEEK);
            if (waiting > 0 && static_cast<std::size_t>(waiting) < RefusalSize) {
                ++i;  // the rest of the word is on its way
                continue;
            }
            const bool isRefusal = waiting == static_cast<ssize_t>(RefusalSize) &&
                                   std::memcmp(bytes, Refusal, RefusalSize) == 0;
            refused += isRefusal ? 1 : 0;
            if (refused % 2 == 0) {
                close(descriptor);
            } else {
                Reset(descriptor);
            }
            underWay[i] = underWay.back();
            underWay.pop_back();
        }
    }
    return refused;
}

// The process that started this one may have lowered its own limit.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return 2;
    }
    RaiseDescriptorLimit();
    const int port = std::atoi(argv[1]);
    std::vector<int> held;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "resets") {
            int count = 0;
            useconds_t pause = 0;
            words >> count >> pause;
            int refused = 0;
            for (int i = 0; i < count; ++i) {
                const int descriptor = Connect(port);
                refused += WaitForRefusal(descriptor) ? 1 : 0;
                Reset(descriptor);
                usleep(pause);
            }
            Answer("done " + std::to_string(refused));
        } else if (command == "closes") {
            int count = 0;
            useconds_t pause = 0;
            words >> count >> pause;
            for (int i = 0; i < count; ++i) {
                close(Connect(port));
                usleep(pause);
            }
            Answer("done");
        } else if (command == "flood") {
            int count = 0;
            int sources = 1;
            words >> count >> sources;
            Answer("done " + std::to_string(FloodWithConnections(port, count, sources)));
        } else if (command == "open") {
            int count = 0;
            words >> count;
            for (int i = 0; i < count; ++i) {
                held.push_back(Connect(port));
            }
            Answer("held");
        } else if (command == "release") {
            int refused = 0;
            for (const int descriptor : held) {
                refused += RefusalWaiting(descriptor) ? 1 : 0;
                close(descriptor);
            }
            held.clear();
            Answer("released " + std::to_string(refused));
        } else {
            Answer("unknown command " + command);
        }
    }
    return 0;
}
