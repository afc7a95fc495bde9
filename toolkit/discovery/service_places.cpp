#include "toolkit/discovery/service_places.h"

#include <algorithm>
#include <utility>

#include "toolkit/core/background_work.h"
#include "toolkit/network/system_sockets.h"

namespace {

// The checks share the background threads with the connection's own lookup, which must find
// one free.
constexpr int ChecksAtOnce = 2;
constexpr std::chrono::seconds FirstRetry{1};
constexpr std::chrono::seconds LongestRetry{10};

}  // namespace

std::chrono::steady_clock::duration RetryAfter(int failures) {
    std::chrono::steady_clock::duration wait = FirstRetry;
    for (int failure = 1; failure < failures && wait < LongestRetry; ++failure) {
        wait *= 2;
    }
    return std::min<std::chrono::steady_clock::duration>(wait, LongestRetry);
}

ServicePlaces::ServicePlaces(AvahiLink link, const AvahiPoll& poll, Report report)
    : link_(std::move(link)),
      report_(std::move(report)),
      retryAlarm_(poll, [this] { RetriesDue(); }) {}

void ServicePlaces::Join(const PlaceKey& key, AvahiProtocol protocol, ServiceAddress address) {
    const auto [entry, made] = places_.try_emplace(key);
    Place& place = entry->second;
    if (made) {
        place.id = ++placesMade_;
        place.hostName = OfferableHostName(key.host);
    }
    place.addresses[protocol] = std::move(address);
    AddressesChanged(key, place);
}

void ServicePlaces::Leave(const PlaceKey& key, AvahiProtocol protocol) {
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
        report_(key, {});
    }
    toCheck_.Remove(key);
    if (place.retry) {
        retries_.erase(*place.retry);
    }
    places_.erase(found);
}

void ServicePlaces::Clear() {
    for (const auto& [key, place] : places_) {
        if (!place.reported.empty()) {
            report_(key, {});
        }
    }
    places_.clear();
    toCheck_.Clear();
    retries_.clear();
    retryAlarm_.Clear();
}

void ServicePlaces::AddressesChanged(const PlaceKey& key, Place& place) {
    Offer(key, place);
    if (place.hostName.empty() || NameLeads(place)) {
        return;
    }
    if (place.checking) {
        place.checkAgain = true;
        return;
    }
    if (place.retry) {
        retries_.erase(*place.retry);
        place.retry.reset();
    }
    toCheck_.Add(key);
    CheckNext();
}

bool ServicePlaces::NameLeads(const Place& place) {
    std::vector<ServiceAddress> announced;
    for (const auto& [protocol, address] : place.addresses) {
        announced.push_back(address);
    }
    return !place.hostName.empty() && NameLeadsTo(place.resolved, announced);
}

// The system is asked as the connection will ask it; its lookup may take as long as its
// resolvers do.
void ServicePlaces::CheckNext() {
    while (checksRunning_ < ChecksAtOnce) {
        const std::optional<PlaceKey> key = toCheck_.Next();
        if (!key) {
            return;
        }
        Place& place = places_.at(*key);
        place.checking = true;
        ++checksRunning_;
        const bool handedOn =
            RunInBackground([this, link = link_, key = *key, id = place.id, name = place.hostName] {
                // An answer comes back whatever happens: the place waits for it.
                std::vector<ServiceAddress> resolved;
                try {
                    if (!link.Ended()) {
                        resolved = AddressesOf(ResolveHost(name, 0));
                    }
                } catch (...) {
                    resolved.clear();  // as good as not resolved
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

void ServicePlaces::Checked(const PlaceKey& key, std::uint64_t id,
                            std::vector<ServiceAddress> resolved) {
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
            place.failures = 0;
        } else {
            RetryCheck(key, place);
        }
    }
    CheckNext();
}

void ServicePlaces::RetryCheck(const PlaceKey& key, Place& place) {
    place.retry = retries_.emplace(Clock::now() + RetryAfter(++place.failures), key);
    retryAlarm_.Set(retries_.begin()->first);
}

void ServicePlaces::RetriesDue() {
    const Clock::time_point now = Clock::now();
    while (!retries_.empty() && retries_.begin()->first <= now) {
        const PlaceKey key = retries_.begin()->second;
        retries_.erase(retries_.begin());
        places_.at(key).retry.reset();
        toCheck_.Add(key);
    }
    if (!retries_.empty()) {
        retryAlarm_.Set(retries_.begin()->first);
    }
    CheckNext();
}

// The name where it leads to the place, otherwise the best of its addresses; nothing where
// none may be offered.
void ServicePlaces::Offer(const PlaceKey& key, Place& place) {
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
    if (target != place.reported) {
        place.reported = target;
        report_(key, target);
    }
}
