#include "tests/support/loopback_match.h"

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtTest>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr int WaitMilliseconds = 20000;

bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, WaitMilliseconds);
}

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    return 0;
}

// Bytes waiting unread on the connected sockets of this process with the port at either end.
int UnreadBytes(int port) {
    int unread = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        sockaddr_storage local{};
        sockaddr_storage remote{};
        socklen_t localLength = sizeof local;
        socklen_t remoteLength = sizeof remote;
        int waiting = 0;
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
            getpeername(descriptor, reinterpret_cast<sockaddr*>(&remote), &remoteLength) == 0 &&
            (PortOf(local) == port || PortOf(remote) == port) &&
            ioctl(descriptor, FIONREAD, &waiting) == 0) {
            unread += waiting;
        }
    }
    return unread;
}

}  // namespace

LoopbackMatch::LoopbackMatch(int port) : match(window, sockets, port), guestsPort_(port) {
    // Counted around the handlers that match play bound.
    server.OnClientRead = [this, handle = server.OnClientRead](SocketId id,
                                                               std::string_view bytes) {
        ++reads;
        handle(id, bytes);
    };
    client.OnRead = [this, handle = client.OnRead](SocketId id, std::string_view bytes) {
        ++reads;
        handle(id, bytes);
    };
}

void LoopbackMatch::StartGuest(const QString& hostName) {
    client.SetHost(hostName);
    Guard([this] { match.FormShow(Role::Guest); });
}

bool LoopbackMatch::WaitForReads(int count) {
    return WaitFor([&] { return reads >= count; });
}

bool LoopbackMatch::WaitForReports(std::size_t count) {
    return WaitFor([&] { return capture.reports.size() >= count; });
}

bool LoopbackMatch::WaitForStones(std::size_t count) {
    return WaitFor([&] { return window.stones.size() >= count; });
}

bool LoopbackMatch::WaitForLines(std::size_t count) {
    return WaitFor([&] { return window.statuses.size() >= count; });
}

bool LoopbackMatch::WaitUntilAllRead() {
    const int port = match.State().IsGuest ? guestsPort_ : Port();
    return WaitFor([port] { return UnreadBytes(port) == 0; });
}

int LoopbackMatch::CountLines(const QString& text) const {
    return static_cast<int>(window.StatusTexts().count(text));
}
