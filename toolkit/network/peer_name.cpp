#include "toolkit/network/peer_name.h"

#include <QTimer>
#include <chrono>
#include <memory>
#include <utility>

#include "toolkit/core/background_work.h"
#include "toolkit/core/exception_guard.h"
#include "toolkit/network/system_sockets.h"

bool LookUpPeerName(const sockaddr_storage& address, socklen_t length, QObject& receiver,
                    std::function<void(const QString& name)> found) {
    // The answer or the giving up, whichever comes first; both on the GUI thread.
    auto once = std::make_shared<std::function<void(const QString&)>>(std::move(found));
    const auto settle = [once](const QString& name) {
        if (*once) {
            std::exchange(*once, nullptr)(name);
        }
    };
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(PeerNameLookupMilliseconds);
    const bool started = RunInBackground(
        receiver,
        [address, length, settle]() -> std::function<void()> {
            // May take as long as the name servers do.
            return [settle, name = QString::fromStdString(NameOfAddress(address, length))] {
                settle(name);
            };
        },
        deadline);
    if (started) {
        QTimer::singleShot(PeerNameLookupMilliseconds, &receiver,
                           [settle] { Guard([&] { settle({}); }); });
    }
    return started;
}
