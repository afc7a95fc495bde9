#pragma once

#include <memory>
#include <string>

class ChildProcess;

// A private session bus, as a desktop runs one: a dbus-daemon of the benchmark's own, its
// messages silenced; it is stopped when the object dies.
class SessionBus {
public:
    // Throws std::runtime_error when the daemon does not come up.
    SessionBus();
    ~SessionBus();

    // The value for DBUS_SESSION_BUS_ADDRESS.
    const std::string& Address() const { return address_; }

private:
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};
