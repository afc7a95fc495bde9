#pragma once

#include <sys/socket.h>

#include <QObject>
#include <functional>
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

// Resolves host (UTF-8, passed on exactly as given) for TCP to port on a background thread, and
// hands the outcome to done on the GUI thread, unless receiver has been destroyed by then.
void LookUpHostInBackground(std::string host, int port, QObject& receiver,
                            std::function<void(HostAddresses)> done);
