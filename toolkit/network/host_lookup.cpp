#include "toolkit/network/host_lookup.h"

#include "toolkit/core/background_work.h"

void LookUpHostInBackground(std::string host, int port, QObject& receiver,
                            std::function<void(HostAddresses)> done) {
    // No deadline: a slow name server is no failure of the connection attempt.
    RunInBackground(receiver, [host = std::move(host), port, done]() -> std::function<void()> {
        return [done, found = ResolveHost(host, port)] { done(found); };
    });
}
