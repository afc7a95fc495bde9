#pragma once

#include <avahi-common/address.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/discovery/avahi_session.h"
#include "toolkit/discovery/service_target.h"
#include "toolkit/discovery/turn_queue.h"

// One place to join a service found: its name on one interface, at one host and port, however
// many protocols it is seen on. Two hosts announcing the same name stay two places.
struct PlaceKey {
    AvahiIfIndex interface;
    std::string name;
    std::string domain;
    std::string host;
    std::uint16_t port;
    auto operator<=>(const PlaceKey&) const = default;
};

// The places of a browse, each with the best target it may be offered by: its host's name where
// the system resolves that to one of the addresses the place was resolved to, otherwise the best
// of those addresses (service_target.h). The name is checked when the place is made, again
// whenever its addresses change while the name does not lead there, and again after a failed
// check, a little less often each time; the checks run on the background threads, a few at a
// time, however many places there are. Lives on the session's thread.
class ServicePlaces {
public:
    // The place's target changed; an empty target: the place is gone, or has nothing left
    // that may be offered.
    using Report = std::function<void(const PlaceKey& key, const std::string& target)>;

    ServicePlaces(AvahiLink link, const AvahiPoll& poll, Report report);

    // A sighting of the place on the protocol resolved to the address, or no longer does.
    void Join(const PlaceKey& key, AvahiProtocol protocol, ServiceAddress address);
    void Leave(const PlaceKey& key, AvahiProtocol protocol);
    // Every place goes; those reported are reported gone.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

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
        int failures = 0;
        std::optional<std::multimap<Clock::time_point, PlaceKey>::iterator> retry;
        // Tells an answer for this place from one for an earlier place of the same key.
        std::uint64_t id = 0;
        // The target last reported; empty before the first report.
        std::string reported;
    };

    // A better target may exist now: the name is checked again at once, unless it already
    // leads to the place.
    void AddressesChanged(const PlaceKey& key, Place& place);
    static bool NameLeads(const Place& place);
    // Hands the names waiting to the background threads while few enough are there.
    void CheckNext();
    void Checked(const PlaceKey& key, std::uint64_t id, std::vector<ServiceAddress> resolved);
    void RetryCheck(const PlaceKey& key, Place& place);
    void RetriesDue();
    // Reports the place's best target when that changed.
    void Offer(const PlaceKey& key, Place& place);

    const AvahiLink link_;
    const Report report_;
    std::map<PlaceKey, Place> places_;
    std::uint64_t placesMade_ = 0;
    TurnQueue<PlaceKey> toCheck_;
    // Handed to the background threads, whose answers have not come back yet.
    int checksRunning_ = 0;
    std::multimap<Clock::time_point, PlaceKey> retries_;
    AvahiAlarm retryAlarm_;
};

// The wait before the next try of what failed so many times in a row: doubled at every
// failure, from a second up to a few.
std::chrono::steady_clock::duration RetryAfter(int failures);
