#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/network/system_sockets.h"

// What a found service may be offered as: the player joins what the list shows, so a name is
// offered only when it leads this system to the service itself, and an address only when it is
// another machine's.

// One address of a host, as the connection reaches it.
struct ServiceAddress {
    int family = 0;                        // AF_INET or AF_INET6
    std::array<std::uint8_t, 16> bytes{};  // the first four for IPv4
    // What the connection is given: an IPv6 link-local address with its "%interface".
    std::string text;

    // The same address, whatever interface it was seen on.
    bool SameAs(const ServiceAddress& other) const {
        return family == other.family && bytes == other.bytes;
    }
};

// Ranks the offered addresses: IPv4 needs no interface beside it, and a global IPv6 address
// survives a change of link; zero for one never offered (this machine's loopback, or the
// address of no machine).
int AddressRank(const ServiceAddress& address);

// An IPv6 link-local address, which is reached only through the interface it was seen on.
bool IsLinkLocal(const ServiceAddress& address);

// The addresses the system resolved, in the order the connection tries them.
std::vector<ServiceAddress> AddressesOf(const HostAddresses& found);

// The announced host name, without its final dot, when it may be offered as the host: a
// ".local" name of letters, digits and hyphens short enough to be shown whole. Empty for any
// other name: a name outside ".local" would send the system's lookups, and the player, where
// the announcer chose, and "localhost" leads to this machine.
std::string OfferableHostName(std::string_view hostName);

// Whether the name the system resolved so may stand for a host of the announced addresses: the
// first address it resolved to, the one the connection tries first, is one of them, and none
// of them is this machine's loopback. Two hosts of the same name are thus told apart: only the
// one the name leads to is offered by it.
bool NameLeadsTo(const std::vector<ServiceAddress>& resolved,
                 const std::vector<ServiceAddress>& announced);
