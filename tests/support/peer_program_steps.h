#pragma once

// What the peer programs (peer_program.cpp, attacker_program.cpp) share: they answer the test
// one line at a time, give up on the first failure, and reach the copy on loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

[[noreturn]] inline void Fail(const char* what) {
    std::perror(what);
    std::exit(2);
}

inline void Answer(const std::string& line) {
    std::cout << line << std::endl;  // flushed: the test waits for it
}

inline sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline int Connect(int port) {
    const sockaddr_in address = Loopback(port);
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0 ||
        connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Fail("connect");
    }
    return descriptor;
}
