#include "toolkit/host_lookup.h"

#include <netdb.h>

#include <cstring>

#include "toolkit/background_work.h"
#include "toolkit/socket_error.h"

namespace {

HostAddresses LookUpHost(const std::string& host, int port) {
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

}  // namespace

void LookUpHostInBackground(std::string host, int port, QObject& receiver,
                            std::function<void(HostAddresses)> done) {
    // No deadline: a slow name server is no failure of the connection attempt.
    RunInBackground(receiver, [host = std::move(host), port, done]() -> std::function<void()> {
        return [done, found = LookUpHost(host, port)] { done(found); };
    });
}
