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

#include "toolkit/core/background_work.h"
#include "toolkit/discovery/avahi_session.h"
#include "toolkit/discovery/service_target.h"
#include "toolkit/discovery/turn_queue.h"
#include "toolkit/network/system_sockets.h"

namespace {

using Clock = std::chrono::steady_clock;

// The daemon refuses a client more objects than its limit (1024 by default) and times a
// resolve out after a few seconds: this many at a time keep the services moving.
constexpr std::size_t ResolvesAtOnce = 32;
// Checks of names go to the background threads, which the connection's own lookup needs too.
constexpr int ChecksAtOnce = 2;
// The waits before a failed resolve or check is tried again: doubled at every failure.
constexpr std::chrono::seconds FirstRetry{1};
constexpr std::chrono::seconds LongestRetry{30};

Clock::duration RetryAfter(int failures) {
    return std::min<Clock::duration>(FirstRetry * (1 << std::min(failures - 1, 5)), LongestRetry);
}

// One service as the daemon reports it: on one interface and protocol.
struct SightingKey {
    AvahiIfIndex interface;
    AvahiProtocol protocol;
    std::string name;
    std::string domain;
    auto operator<=>(const SightingKey&) const = default;
};

// One place to join: a service's name on one interface, at one host and port, however many
// protocols it is seen on. Two hosts announcing the same name stay two places.
struct PlaceKey {
    AvahiIfIndex interface;
    std::string name;
    std::string domain;
    std::string host;
    std::uint16_t port;
    auto operator<=>(const PlaceKey&) const = default;
};

struct Sighting {
    AvahiServiceResolver* resolver = nullptr;  // while it resolves
    int failures = 0;
    std::optional<std::multimap<Clock::time_point, SightingKey>::iterator> retry;
    std::optional<PlaceKey> place;  // once resolved
};

struct Place {
    // The address each protocol's sighting resolved to.
    std::map<AvahiProtocol, ServiceAddress> addresses;
    // The host's name where it may be offered; empty where it never is.
    std::string hostName;
    // What the system resolved that name to at the last check.
    std::vector<ServiceAddress> resolved;
    bool checking = false;
    // The addresses changed while a check ran: the check is made again.
    bool checkAgain = false;
    int checkFailures = 0;
    std::optional<std::multimap<Clock::time_point, PlaceKey>::iterator> retry;
    // Tells an answer for this place from one for an earlier place of the same key.
    std::uint64_t id = 0;
    // The target last reported; empty before the first report.
    std::string reported;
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
    if (AddressRank(result) == 1 &&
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

// Browses for one service type, resolves each service found and reports each place to join
// it with its best target so far.
class BrowseTask : public AvahiTask {
public:
    BrowseTask(std::string type, TServiceBrowser& component, AvahiLink link, const AvahiPoll& poll)
        : type_(std::move(type)),
          component_(component),
          link_(std::move(link)),
          browseAgain_(poll, [this] { Browse(); }),
          resolveAgain_(poll, [this] { RetriesDue(resolveRetries_, toResolve_, resolveAgain_); }),
          checkAgain_(poll, [this] { RetriesDue(checkRetries_, toCheck_, checkAgain_); }) {}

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
            browseAgain_.Set(Clock::now() + LongestRetry);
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
            self.browseAgain_.Set(Clock::now() + FirstRetry);
        }
    }

    // Everything found goes, with the browser; the client stays.
    void Forget() {
        for (const auto& [resolver, key] : resolving_) {
            avahi_service_resolver_free(resolver);
        }
        resolving_.clear();
        toResolve_.Clear();
        resolveRetries_.clear();
        resolveAgain_.Clear();
        sightings_.clear();
        for (const auto& [key, place] : places_) {
            if (!place.reported.empty()) {
                ReportLost(key);
            }
        }
        places_.clear();
        toCheck_.Clear();
        checkRetries_.clear();
        checkAgain_.Clear();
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
            resolveRetries_.erase(*sighting.retry);
        }
        const std::optional<PlaceKey> place = sighting.place;
        sightings_.erase(found);
        if (place) {
            LeavePlace(*place, key.protocol);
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
            const PlaceKey place{key.interface, key.name, key.domain, hostName, port};
            sighting.place = place;
            self.JoinPlace(place, key.protocol, AddressOf(*address, key.interface));
        } else {
            self.RetryResolve(key, sighting);
        }
        self.ResolveNext();
    }

    void RetryResolve(const SightingKey& key, Sighting& sighting) {
        sighting.retry =
            resolveRetries_.emplace(Clock::now() + RetryAfter(++sighting.failures), key);
        resolveAgain_.Set(resolveRetries_.begin()->first);
    }

    // The retries whose time has come wait for their turn again.
    template <typename Key>
    void RetriesDue(std::multimap<Clock::time_point, Key>& retries, TurnQueue<Key>& queue,
                    AvahiAlarm& alarm) {
        const Clock::time_point now = Clock::now();
        while (!retries.empty() && retries.begin()->first <= now) {
            const Key key = retries.begin()->second;
            retries.erase(retries.begin());
            Entry(key).retry.reset();
            queue.Add(key);
        }
        if (!retries.empty()) {
            alarm.Set(retries.begin()->first);
        }
        ResolveNext();
        CheckNext();
    }

    Sighting& Entry(const SightingKey& key) { return sightings_.at(key); }
    Place& Entry(const PlaceKey& key) { return places_.at(key); }

    void JoinPlace(const PlaceKey& key, AvahiProtocol protocol, ServiceAddress address) {
        const auto [entry, made] = places_.try_emplace(key);
        Place& place = entry->second;
        if (made) {
            place.id = ++placesMade_;
            place.hostName = OfferableHostName(key.host);
        }
        place.addresses[protocol] = std::move(address);
        AddressesChanged(key, place);
    }

    void LeavePlace(const PlaceKey& key, AvahiProtocol protocol) {
        const auto found = places_.find(key);
        if (found == places_.end()) {
            return;
        }
        Place& place = found->second;
        place.addresses.erase(protocol);
        if (!place.addresses.empty()) {
            AddressesChanged(key, place);
            return;
        }
        if (!place.reported.empty()) {
            ReportLost(key);
        }
        toCheck_.Remove(key);
        if (place.retry) {
            checkRetries_.erase(*place.retry);
        }
        places_.erase(found);
    }

    // A better target may exist now: the name is checked again, at once, unless it already
    // leads to the place.
    void AddressesChanged(const PlaceKey& key, Place& place) {
        Offer(key, place);
        if (place.hostName.empty() || NameLeads(place)) {
            return;
        }
        if (place.checking) {
            place.checkAgain = true;
            return;
        }
        if (place.retry) {
            checkRetries_.erase(*place.retry);
            place.retry.reset();
        }
        toCheck_.Add(key);
        CheckNext();
    }

    bool NameLeads(const Place& place) const {
        std::vector<ServiceAddress> announced;
        for (const auto& [protocol, address] : place.addresses) {
            announced.push_back(address);
        }
        return !place.hostName.empty() && NameLeadsTo(place.resolved, announced);
    }

    // Asks the system for the names waiting, as the connection will ask it, a few at a time:
    // its lookup may take as long as its resolvers do.
    void CheckNext() {
        while (checksRunning_ < ChecksAtOnce) {
            const std::optional<PlaceKey> key = toCheck_.Next();
            if (!key) {
                return;
            }
            Place& place = places_.at(*key);
            place.checking = true;
            ++checksRunning_;
            const bool handedOn = RunInBackground(
                [this, link = link_, key = *key, id = place.id, name = place.hostName] {
                    std::vector<ServiceAddress> resolved;
                    if (!link.Ended()) {
                        resolved = AddressesOf(ResolveHost(name, 0));
                    }
                    link.ToSession([this, key, id, resolved = std::move(resolved)] {
                        Checked(key, id, resolved);
                    });
                });
            if (!handedOn) {
                --checksRunning_;
                place.checking = false;
                RetryCheck(*key, place);
            }
        }
    }

    void Checked(const PlaceKey& key, std::uint64_t id, std::vector<ServiceAddress> resolved) {
        --checksRunning_;
        const auto found = places_.find(key);
        if (found != places_.end() && found->second.id == id) {
            Place& place = found->second;
            place.checking = false;
            place.resolved = std::move(resolved);
            Offer(key, place);
            if (std::exchange(place.checkAgain, false)) {
                toCheck_.Add(key);
            } else if (NameLeads(place)) {
                place.checkFailures = 0;
            } else {
                RetryCheck(key, place);
            }
        }
        CheckNext();
    }

    void RetryCheck(const PlaceKey& key, Place& place) {
        place.retry = checkRetries_.emplace(Clock::now() + RetryAfter(++place.checkFailures), key);
        checkAgain_.Set(checkRetries_.begin()->first);
    }

    // Reports the place with its best target, when that changed: the name where it leads to
    // the place, otherwise the best of its addresses; a place with none that may be offered is
    // not reported at all.
    void Offer(const PlaceKey& key, Place& place) {
        std::string target;
        if (NameLeads(place)) {
            target = place.hostName;
        } else {
            int best = 0;
            for (const auto& [protocol, address] : place.addresses) {
                if (AddressRank(address) > best) {
                    best = AddressRank(address);
                    target = address.text;
                }
            }
        }
        if (target == place.reported) {
            return;
        }
        if (target.empty()) {
            ReportLost(key);
        } else {
            ReportFound(key, target);
        }
        place.reported = target;
    }

    void ReportFound(const PlaceKey& key, const std::string& target) {
        const FoundService found{KeyText(key), QString::fromStdString(key.name),
                                 QString::fromStdString(target), key.port};
        link_.ToGui([&component = component_, found] {
            if (component.OnFound) {
                component.OnFound(found);
            }
        });
    }

    void ReportLost(const PlaceKey& key) {
        link_.ToGui([&component = component_, lost = KeyText(key)] {
            if (component.OnLost) {
                component.OnLost(lost);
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
    std::multimap<Clock::time_point, SightingKey> resolveRetries_;
    AvahiAlarm resolveAgain_;

    std::map<PlaceKey, Place> places_;
    std::uint64_t placesMade_ = 0;
    TurnQueue<PlaceKey> toCheck_;
    // Handed to the background threads, whose answers have not come back yet.
    int checksRunning_ = 0;
    std::multimap<Clock::time_point, PlaceKey> checkRetries_;
    AvahiAlarm checkAgain_;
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
