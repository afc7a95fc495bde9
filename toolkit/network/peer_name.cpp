#include "toolkit/network/peer_name.h"

#include <chrono>
#include <utility>

#include "toolkit/core/background_work.h"
#include "toolkit/core/exception_guard.h"
#include "toolkit/network/system_sockets.h"

namespace {

// Runs on a background thread: may take as long as the name servers do.
QString LookUpName(sockaddr_storage address, socklen_t length) {
    return QString::fromStdString(NameOfAddress(address, length));
}

}  // namespace

TPeerName::TPeerName(const sockaddr_storage& address, socklen_t length, QObject* owner)
    : QObject(owner) {
    if (length == 0) {
        settled_ = true;
        return;
    }
    giveUp_.setSingleShot(true);
    connect(&giveUp_, &QTimer::timeout, this, [this] { Settle({}); });
    giveUp_.start(PeerNameLookupMilliseconds);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(PeerNameLookupMilliseconds);
    const bool started = RunInBackground(
        *this,
        [this, address, length]() -> std::function<void()> {
            return [this, name = LookUpName(address, length)] { Settle(name); };
        },
        deadline);
    if (!started) {
        Settle({});  // too many lookups waiting: as good as failed
    }
}

void TPeerName::Then(std::function<void(const QString& name)> step) {
    if (settled_ && !running_) {
        step(name_);
        return;
    }
    steps_.push_back(std::move(step));
}

void TPeerName::Release() {
    released_ = true;
    if (settled_ && !running_) {
        deleteLater();
    }
}

void TPeerName::Settle(const QString& name) {
    if (settled_) {
        return;
    }
    settled_ = true;
    giveUp_.stop();
    name_ = name;
    RunSteps();
}

void TPeerName::RunSteps() {
    // Steps that a step gives wait their turn behind the rest.
    running_ = true;
    while (!steps_.empty()) {
        const std::function<void(const QString&)> step = std::move(steps_.front());
        steps_.pop_front();
        Guard([&] { step(name_); });
    }
    running_ = false;
    if (released_) {
        deleteLater();
    }
}
