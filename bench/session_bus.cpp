#include "session_bus.h"

#include <signal.h>

#include <stdexcept>

#include "child_process.h"

SessionBus::SessionBus()
    : daemon_(std::make_unique<ChildProcess>(ChildProcess::Options{
          {"dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"},
          {},
          {},
          true})) {
    const std::optional<std::string> address = daemon_->ReadLine(30'000);
    if (!address || address->empty()) {
        throw std::runtime_error("dbus-daemon did not start");
    }
    address_ = *address;
}

SessionBus::~SessionBus() {
    daemon_->Stop(SIGTERM);
}
