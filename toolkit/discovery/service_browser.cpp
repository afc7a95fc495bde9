#include "toolkit/discovery/service_browser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/discovery/avahi_session.h"
#include "toolkit/discovery/service_places.h"

namespace {

using Clock = std::chrono::steady_clock;

// The daemon refuses a client more objects than its limit (1024 by default) and times a
// resolve out after a few seconds: this many at a time keep the services moving.
constexpr std::size_t ResolvesAtOnce = 32;
constexpr std::chrono::seconds BrowseAgainAfter{10};

// One service as the daemon reports it: on one interface and protocol.
struct SightingKey {
    AvahiIfIndex interface;
    AvahiProtocol protocol;
    std::string name;
    std::string domain;
    auto operator<=>(const SightingKey&) const = default;
};

struct Sighting {
    AvahiServiceResolver* resolver = nullptr;  // while it resolves
    int failures = 0;
    std::optional<std::multimap<Clock::time_point, SightingKey>::iterator> retry;
    std::optional<PlaceKey> place;  // once resolved
};

// An IPv6 link-local address is reachable only through the interface it was seen on.
ServiceAddress AddressOf(const AvahiAddress& address, AvahiIfIndex interface) {
    ServiceAddress result;
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, &address);
    result.text = text;
    if (address.proto == AVAHI_PROTO_INET) {
        result.family = AF_INET;
        std::memcpy(result.bytes.data(), &address.data.ipv4.address, 4);
    } else {
        result.family = AF_INET6;
        std::memcpy(result.bytes.data(), address.data.ipv6.address, 16);
    }
    char interfaceName[IF_NAMESIZE] = {};
    if (IsLinkLocal(result) &&
        if_indextoname(static_cast<unsigned>(interface), interfaceName) != nullptr) {
        result.text += std::string("%") + interfaceName;
    }
    return result;
}

// A name may hold any character but NUL.
QString KeyText(const PlaceKey& key) {
    const QChar separator(u'\0');
    return QString::number(key.interface) + separator + QString::fromStdString(key.name) +
           separator + QString::fromStdString(key.domain) + separator +
           QString::fromStdString(key.host) + separator + QString::number(key.port);
}

// Browses for one service type, resolves each service found, a few at a time and again later
// when that fails, and reports each place to join it with its best target so far.
class BrowseTask : public AvahiTask {
public:
    BrowseTask(std::string type, TServiceBrowser& component, AvahiLink link, const AvahiPoll& poll)
        : type_(std::move(type)),
          component_(component),
          link_(std::move(link)),
          browseAgain_(poll, [this] { Browse(); }),
          resolveAgain_(poll, [this] { RetriesDue(); }),
          places_(link_, poll,
                  [this](const PlaceKey& key, const std::string& target) { Report(key, target); }) {
    }

    void ClientRunning(AvahiClient* client) override {
        client_ = client;
        Browse();
    }

    void ClientLost() override {
        Forget();
        browseAgain_.Clear();
        client_ = nullptr;
    }

private:
    void Browse() {
        if (client_ == nullptr || browser_ != nullptr) {
            return;
        }
        browser_ =
            avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type_.c_str(),
                                      nullptr, AvahiLookupFlags(0), &BrowseTask::BrowseEvent, this);
        if (browser_ == nullptr) {
            browseAgain_.Set(Clock::now() + BrowseAgainAfter);
        }
    }

    static void BrowseEvent(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                            AvahiBrowserEvent event, const char* name, const char*,
                            const char* domain, AvahiLookupResultFlags, void* task) {
        auto& self = *static_cast<BrowseTask*>(task);
        if (event == AVAHI_BROWSER_NEW) {
            self.Sighted({interface, protocol, name, domain});
        } else if (event == AVAHI_BROWSER_REMOVE) {
            self.Unsighted({interface, protocol, name, domain});
        } else if (event == AVAHI_BROWSER_FAILURE) {
            // What it found is no longer followed: forgotten, and browsed for again.
            self.Forget();
            self.browseAgain_.Set(Clock::now() + RetryAfter(1));
        }
    }

    // Everything found goes, with the browser; the client stays.
    void Forget() {
        for (const auto& [resolver, key] : resolving_) {
            avahi_service_resolver_free(resolver);
        }
        resolving_.clear();
        toResolve_.Clear();
        retries_.clear();
        resolveAgain_.Clear();
        sightings_.clear();
        places_.Clear();
        if (browser_ != nullptr) {
            avahi_service_browser_free(browser_);
            browser_ = nullptr;
        }
    }

    void Sighted(const SightingKey& key) {
        if (sightings_.try_emplace(key).second) {
            toResolve_.Add(key);
            ResolveNext();
        }
    }

    void Unsighted(const SightingKey& key) {
        const auto found = sightings_.find(key);
        if (found == sightings_.end()) {
            return;
        }
        Sighting& sighting = found->second;
        if (sighting.resolver != nullptr) {
            avahi_service_resolver_free(sighting.resolver);
            resolving_.erase(sighting.resolver);
        }
        toResolve_.Remove(key);
        if (sighting.retry) {
            retries_.erase(*sighting.retry);
        }
        const std::optional<PlaceKey> place = sighting.place;
        sightings_.erase(found);
        if (place) {
            places_.Leave(*place, key.protocol);
        }
        ResolveNext();
    }

    // Starts resolvers while there are places for them and sightings waiting.
    void ResolveNext() {
        while (client_ != nullptr && resolving_.size() < ResolvesAtOnce) {
            const std::optional<SightingKey> key = toResolve_.Next();
            if (!key) {
                return;
            }
            // The address of the sighting's own protocol: the one its host is reached by there.
            AvahiServiceResolver* resolver = avahi_service_resolver_new(
                client_, key->interface, key->protocol, key->name.c_str(), type_.c_str(),
                key->domain.c_str(), key->protocol, AvahiLookupFlags(0), &BrowseTask::Resolved,
                this);
            Sighting& sighting = sightings_.at(*key);
            if (resolver == nullptr) {
                // Refused, as beyond the daemon's limit of objects: tried again later.
                RetryResolve(*key, sighting);
                continue;
            }
            sighting.resolver = resolver;
            resolving_.emplace(resolver, *key);
        }
    }

    static void Resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                         AvahiResolverEvent event, const char*, const char*, const char*,
                         const char* hostName, const AvahiAddress* address, uint16_t port,
                         AvahiStringList*, AvahiLookupResultFlags, void* task) {
        auto& self = *static_cast<BrowseTask*>(task);
        const auto resolving = self.resolving_.find(resolver);
        if (resolving == self.resolving_.end()) {
            return;
        }
        const SightingKey key = resolving->second;
        self.resolving_.erase(resolving);
        avahi_service_resolver_free(resolver);
        Sighting& sighting = self.sightings_.at(key);
        sighting.resolver = nullptr;
        if (event == AVAHI_RESOLVER_FOUND) {
            sighting.failures = 0;
            sighting.place = PlaceKey{key.interface, key.name, key.domain, hostName, port};
            self.places_.Join(*sighting.place, key.protocol, AddressOf(*address, key.interface));
        } else {
            self.RetryResolve(key, sighting);
        }
        self.ResolveNext();
    }

    void RetryResolve(const SightingKey& key, Sighting& sighting) {
        sighting.retry = retries_.emplace(Clock::now() + RetryAfter(++sighting.failures), key);
        resolveAgain_.Set(retries_.begin()->first);
    }

    // The resolves whose time has come wait for their turn again.
    void RetriesDue() {
        const Clock::time_point now = Clock::now();
        while (!retries_.empty() && retries_.begin()->first <= now) {
            const SightingKey key = retries_.begin()->second;
            retries_.erase(retries_.begin());
            sightings_.at(key).retry.reset();
            toResolve_.Add(key);
        }
        if (!retries_.empty()) {
            resolveAgain_.Set(retries_.begin()->first);
        }
        ResolveNext();
    }

    void Report(const PlaceKey& key, const std::string& target) {
        if (target.empty()) {
            link_.ToGui([&component = component_, lost = KeyText(key)] {
                if (component.OnLost) {
                    component.OnLost(lost);
                }
            });
            return;
        }
        const FoundService found{KeyText(key), QString::fromStdString(key.name),
                                 QString::fromStdString(target), key.port};
        link_.ToGui([&component = component_, found] {
            if (component.OnFound) {
                component.OnFound(found);
            }
        });
    }

    const std::string type_;
    TServiceBrowser& component_;
    const AvahiLink link_;
    AvahiClient* client_ = nullptr;
    AvahiServiceBrowser* browser_ = nullptr;
    AvahiAlarm browseAgain_;
    std::map<SightingKey, Sighting> sightings_;
    TurnQueue<SightingKey> toResolve_;
    std::map<AvahiServiceResolver*, SightingKey> resolving_;
    std::multimap<Clock::time_point, SightingKey> retries_;
    AvahiAlarm resolveAgain_;
    ServicePlaces places_;
};

}  // namespace

TServiceBrowser::TServiceBrowser(QObject* parent) : QObject(parent) {}

TServiceBrowser::~TServiceBrowser() = default;

void TServiceBrowser::Start(const QString& type) {
    if (session_ != nullptr) {
        return;
    }
    session_ = std::make_unique<AvahiSession>(
        [this, type = type.toStdString()](const AvahiLink& link, const AvahiPoll& poll) {
            return std::make_unique<BrowseTask>(type, *this, link, poll);
        });
}

void TServiceBrowser::Stop() {
    session_.reset();
}

bool TServiceBrowser::Browsing() const {
    return session_ != nullptr;
}
