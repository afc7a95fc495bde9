#include "toolkit/discovery/service_target.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace {

// Wide enough for any line of the list to show it whole.
constexpr std::size_t LongestOfferedName = 63;
constexpr std::size_t LongestLabel = 63;

bool IsLoopback(const ServiceAddress& address) {
    if (address.family == AF_INET) {
        return address.bytes[0] == 127;
    }
    static constexpr std::array<std::uint8_t, 16> Ipv6Loopback{0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr std::array<std::uint8_t, 12> MappedPrefix{0, 0, 0, 0, 0,    0,
                                                               0, 0, 0, 0, 0xff, 0xff};
    return address.bytes == Ipv6Loopback ||
           (std::equal(MappedPrefix.begin(), MappedPrefix.end(), address.bytes.begin()) &&
            address.bytes[12] == 127);
}

bool IsUnspecified(const ServiceAddress& address) {
    const std::size_t size = address.family == AF_INET ? 4 : 16;
    return std::all_of(address.bytes.begin(), address.bytes.begin() + size,
                       [](std::uint8_t byte) { return byte == 0; });
}

bool IsLetterDigitHyphen(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool EndsWithLocal(std::string_view name) {
    constexpr std::string_view Local = ".local";
    if (name.size() <= Local.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - Local.size());
    return std::equal(end.begin(), end.end(), Local.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}

}  // namespace

bool IsLinkLocal(const ServiceAddress& address) {
    return address.family == AF_INET6 && address.bytes[0] == 0xfe &&
           (address.bytes[1] & 0xc0) == 0x80;
}

int AddressRank(const ServiceAddress& address) {
    if (IsLoopback(address) || IsUnspecified(address)) {
        return 0;
    }
    if (address.family == AF_INET) {
        return 3;
    }
    return IsLinkLocal(address) ? 1 : 2;
}

std::vector<ServiceAddress> AddressesOf(const HostAddresses& found) {
    std::vector<ServiceAddress> addresses;
    for (const SocketAddress& socket : found.addresses) {
        ServiceAddress address;
        address.family = socket.family;
        if (socket.family == AF_INET) {
            const auto& in = reinterpret_cast<const sockaddr_in&>(socket.address);
            std::memcpy(address.bytes.data(), &in.sin_addr, 4);
        } else if (socket.family == AF_INET6) {
            const auto& in6 = reinterpret_cast<const sockaddr_in6&>(socket.address);
            std::memcpy(address.bytes.data(), &in6.sin6_addr, 16);
        } else {
            continue;
        }
        addresses.push_back(address);
    }
    return addresses;
}

std::string OfferableHostName(std::string_view hostName) {
    if (!hostName.empty() && hostName.back() == '.') {
        hostName.remove_suffix(1);
    }
    if (hostName.size() > LongestOfferedName || !EndsWithLocal(hostName)) {
        return {};
    }
    std::size_t labelStart = 0;
    for (std::size_t i = 0; i <= hostName.size(); ++i) {
        if (i == hostName.size() || hostName[i] == '.') {
            const std::size_t length = i - labelStart;
            if (length == 0 || length > LongestLabel || hostName[labelStart] == '-' ||
                hostName[i - 1] == '-') {
                return {};
            }
            labelStart = i + 1;
        } else if (!IsLetterDigitHyphen(hostName[i])) {
            return {};
        }
    }
    return std::string(hostName);
}

bool NameLeadsTo(const std::vector<ServiceAddress>& resolved,
                 const std::vector<ServiceAddress>& announced) {
    if (resolved.empty() ||
        std::any_of(resolved.begin(), resolved.end(),
                    [](const ServiceAddress& address) { return IsLoopback(address); })) {
        return false;
    }
    return std::any_of(announced.begin(), announced.end(), [&](const ServiceAddress& address) {
        return AddressRank(address) > 0 && address.SameAs(resolved.front());
    });
}
