#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <string>
#include <vector>

// The socket layer's calls into the operating system, all of them here and nowhere else: Linux's
// (POSIX sockets with Linux's flags and codes). A port to another system changes this file.
// Calls that fail return -1 (or what is said) with the system's error code in LastSocketError().

// One address that a host name resolved to, with what NewSocket needs to reach it.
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

int LastSocketError();
// The call would have had to wait, or was interrupted before it did anything.
bool WouldBlock(int code);
bool Interrupted(int code);
// accept's errors that belong to one waiting connection (it went away before it was taken)
// rather than to the listener, and those that mean the process has run out of something.
bool LostBeforeAccept(int code);
bool OutOfResources(int code);
// The family the system does not have (IPv6 where it is off).
bool FamilyMissing(int code);

// A new socket, non-blocking and not inherited by programs this one starts.
int NewSocket(int family, int type, int protocol);
void CloseSocket(int descriptor);
// The dual-stack IPv6 listener takes IPv4 peers too.
int AcceptIpv4Too(int descriptor);
// A restart right after a game is not refused for the old connection's TIME_WAIT.
int ReuseAddress(int descriptor);
// Moves leave at once rather than waiting to be joined with more.
void SendAtOnce(int descriptor);
int BindToEveryAddress(int descriptor, int family, int port);
int StartListening(int descriptor);
// The local port, or -1.
int LocalPort(int descriptor);
// The next waiting connection, non-blocking and not inherited, with its peer's address.
int AcceptConnection(int listener, sockaddr_storage& peer, socklen_t& peerLength);
// 0 when connected at once; -1 with WouldBlock or EINPROGRESS's code while it goes on.
int StartConnecting(int descriptor, const SocketAddress& address);
bool ConnectingGoesOn(int code);
// The outcome of a connection attempt that went on: 0 or the error code.
int ConnectOutcome(int descriptor);
// What the system takes or has, at most size bytes, without waiting; 0 from Receive is the
// peer's orderly close. Sending never raises a signal when the peer has gone.
long SendSome(int descriptor, const char* bytes, std::size_t size);
long ReceiveSome(int descriptor, char* buffer, std::size_t size);

// Resolves host (UTF-8, exactly as given) for TCP to port; blocks for as long as the resolver.
HostAddresses ResolveHost(const std::string& host, int port);
// The name of the address, from a reverse lookup; empty when none is found. Blocks as long.
std::string NameOfAddress(sockaddr_storage address, socklen_t length);

// File descriptors, which every connection costs one of: a peer that holds many connections
// open must not take the last ones, which Qt needs (its wake-up pipes, fonts, windows).

// How many descriptors at the top of the limit are kept for everything but accepted connections.
inline constexpr int DescriptorReserve = 64;

// Raises the process's soft limit on open descriptors to its hard limit. Call once at start.
void RaiseDescriptorLimit();

// True when every descriptor below the reserve is in use: a new connection would eat into it.
// held is any descriptor the caller has open; it is duplicated for a moment to find out.
bool DescriptorsRunningLow(int held);
