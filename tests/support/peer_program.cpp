// A peer of match play in a process of its own, so that a test can kill it and the system
// closes its connection as it does for a program that crashed.
//
// Usage: match-test-peer connect|listen PORT
//        match-test-peer silent ADDRESS
// Connects to 127.0.0.1:PORT, or listens there (writing "listening" and the port, which 0 leaves
// to the system) and accepts one connection; then writes "connected" and obeys one command per
// input line, answering each with one line:
//   send TEXT   sends TEXT and waits until the other side's system holds it: "sent"
//   garbage N   the same with N bytes of which no four ever read as a move: "sent"
//   flood TEXT COUNT MICROSECONDS
//               sends TEXT COUNT times, each in a write of its own with a pause between, or
//               all at once when the pause is 0, and waits as send does: "sent"
//   read N      reads exactly N bytes: "read TEXT"
// It reads the connection only when told to, so bytes sent to it stay unread until then.
// It ends when its input ends.
// With "silent" it is a name server that never answers: it holds UDP port 53 of the IPv4
// ADDRESS, writes "listening 53", and reads nothing until its input ends.

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/support/peer_program_steps.h"

namespace {

int ListenAndAccept(int port) {
    const sockaddr_in address = Loopback(port);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0) {
        Fail("listen");
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        Fail("getsockname");
    }
    Answer("listening " + std::to_string(ntohs(bound.sin_port)));
    const int descriptor = accept(listener, nullptr, nullptr);
    if (descriptor < 0) {
        Fail("accept");
    }
    close(listener);
    return descriptor;
}

void Send(int descriptor, std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t taken = send(descriptor, bytes.data() + sent, bytes.size() - sent, 0);
        if (taken < 0) {
            Fail("send");
        }
        sent += static_cast<std::size_t>(taken);
    }
}

// As long as a test waits for an answer.
constexpr auto ReceivedWithin = std::chrono::seconds(20);

void WaitUntilReceived(int descriptor) {
    const auto deadline = std::chrono::steady_clock::now() + ReceivedWithin;
    int unacknowledged = 0;
    while (ioctl(descriptor, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "the other side did not take the last %d bytes sent within 20 s\n",
                         unacknowledged);
            std::exit(2);
        }
        usleep(1000);
    }
}

void SendAll(int descriptor, const std::string& bytes) {
    Send(descriptor, bytes);
    WaitUntilReceived(descriptor);
}

// Letters past 'f' and bytes above 127: no field of two of them is a number, in any base.
// One megabyte of them is sent over and over without a pause, so that a long stream costs
// this process little and comes as fast as the other side takes it.
void SendGarbage(int descriptor, std::size_t size) {
    std::string piece(std::min<std::size_t>(size, 1024 * 1024), '\0');
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const std::size_t pick = (i * 131 + i / 7) % 144;
        piece[i] = static_cast<char>(pick < 16 ? 'g' + pick : 0x80 + (pick - 16));
    }
    for (std::size_t sent = 0; sent < size; sent += piece.size()) {
        Send(descriptor, std::string_view(piece).substr(0, size - sent));
    }
    WaitUntilReceived(descriptor);
}

void Flood(int descriptor, const std::string& text, std::size_t count, useconds_t pause) {
    if (pause == 0) {
        std::string all;
        all.reserve(text.size() * count);
        for (std::size_t i = 0; i < count; ++i) {
            all += text;
        }
        SendAll(descriptor, all);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Send(descriptor, text);
        usleep(pause);
    }
    WaitUntilReceived(descriptor);
}

std::string ReadExactly(int descriptor, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t received = recv(descriptor, bytes.data() + got, count - got, 0);
        if (received <= 0) {
            Fail("recv");
        }
        got += static_cast<std::size_t>(received);
    }
    return bytes;
}

void HoldSilentNameServer(const char* address) {
    sockaddr_in bound = Loopback(53);
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0 || inet_pton(AF_INET, address, &bound.sin_addr) != 1 ||
        bind(descriptor, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
        Fail("bind");
    }
    Answer("listening 53");
    for (std::string line; std::getline(std::cin, line);) {
    }
    close(descriptor);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s connect|listen PORT | silent ADDRESS\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "silent") {
        HoldSilentNameServer(argv[2]);
        return 0;
    }
    const int port = std::atoi(argv[2]);
    const int descriptor = mode == "listen" ? ListenAndAccept(port) : Connect(port);
    const int on = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Answer("connected");

    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "send") {
            SendAll(descriptor, argument);
            Answer("sent");
        } else if (command == "garbage") {
            SendGarbage(descriptor, std::stoul(argument));
            Answer("sent");
        } else if (command == "flood") {
            std::istringstream words(argument);
            std::string text;
            std::size_t count = 0;
            useconds_t pause = 0;
            words >> text >> count >> pause;
            Flood(descriptor, text, count, pause);
            Answer("sent");
        } else if (command == "read") {
            Answer("read " + ReadExactly(descriptor, std::stoul(argument)));
        } else {
            Answer("unknown command " + command);
        }
    }
    close(descriptor);
    return 0;
}
