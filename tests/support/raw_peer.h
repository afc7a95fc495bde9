#pragma once

#include <string>
#include <vector>

// Scripted peers for the socket component tests: plain blocking POSIX sockets on loopback,
// so a test controls exactly what goes on the wire (an orderly close, a reset, when bytes
// are read).

// A connected peer. Its descriptor is closed on destruction unless Close or Reset did so.
class RawPeer {
public:
    // Connects to address ("127.0.0.1" or "::1") at port; fails the process on error.
    RawPeer(const char* address, int port);
    // Takes over a connected descriptor.
    explicit RawPeer(int descriptor);
    RawPeer(RawPeer&& other) noexcept;
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    ~RawPeer();

    // Sends the bytes and waits until the other side's system has them.
    void Send(const std::string& bytes);
    // Reads until count bytes have arrived or the peer closed, keeping the Qt event loop
    // running meanwhile so the component under test can send.
    std::string Read(std::size_t count);
    // Orderly close (FIN).
    void Close();
    // Abortive close: SO_LINGER 0, so the other side gets a reset (RST).
    void Reset();

private:
    int descriptor_ = -1;
};

// A listening peer on address, port chosen by the system.
class RawListener {
public:
    explicit RawListener(const char* address);
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    int Port() const { return port_; }
    // Takes one connection that the kernel has already completed.
    RawPeer Accept();
    // True when a connection waits to be accepted.
    bool HasPending() const;

private:
    int descriptor_ = -1;
    int port_ = 0;
};

// A port on address on which nobody listens (bound once, then released).
int UnusedPort(const char* address);

// The number of descriptors this process has open.
int OpenDescriptorCount();
// How many more descriptors this process can open, counting up to most.
int FreeDescriptors(int most);
// The number of them that are sockets (pool threads add descriptors of their own).
int OpenSocketCount();
