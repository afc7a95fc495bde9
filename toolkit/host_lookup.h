#pragma once

#include <sys/socket.h>

#include <QFuture>
#include <string>
#include <vector>

// One address that a host name resolved to, with what socket() needs to reach it.
struct SocketAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = 0;
    int type = 0;
    int protocol = 0;

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

// A finished name lookup: the addresses in the order the resolver gave them, or the text
// of its failure.
struct HostAddresses {
    std::vector<SocketAddress> addresses;
    std::string failure;  // empty on success
};

// Resolves host (UTF-8, passed on exactly as given) for TCP to port, on a pool thread.
QFuture<HostAddresses> LookUpHostInBackground(std::string host, int port);
