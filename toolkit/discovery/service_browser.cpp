#include "toolkit/discovery/service_browser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <net/if.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "toolkit/discovery/avahi_session.h"
#include "toolkit/network/system_sockets.h"

namespace {

// How good a target is: a name survives a change of address, and an IPv4 address needs no
// interface beside it.
enum class TargetRank { None, Ipv6Address, Ipv4Address, HostName };

// One service as the daemon sees it on one interface and protocol.
struct Sighting {
    AvahiIfIndex interface;
    AvahiProtocol protocol;
    auto operator<=>(const Sighting&) const = default;
};

// One service found, however many interfaces and protocols it is seen on.
struct Service {
    std::string name;
    // Those still announced.
    std::set<Sighting> sightings;
    std::string target;
    TargetRank rank = TargetRank::None;
    bool hostNameChecked = false;
};

using ServiceKey = std::pair<std::string, std::string>;  // name and domain

// What a resolver that has not answered yet resolves.
struct Resolving {
    ServiceKey key;
    Sighting sighting;
};

bool IsLinkLocal(const AvahiAddress& address) {
    const uint8_t* bytes = address.data.ipv6.address;
    return bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
}

// An IPv6 link-local address is reachable only through the interface it was seen on.
std::string AddressText(const AvahiAddress& address, AvahiIfIndex interface) {
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, &address);
    std::string result = text;
    char interfaceName[IF_NAMESIZE] = {};
    if (address.proto == AVAHI_PROTO_INET6 && IsLinkLocal(address) &&
        if_indextoname(static_cast<unsigned>(interface), interfaceName) != nullptr) {
        result += std::string("%") + interfaceName;
    }
    return result;
}

// Whether the system's own resolver knows the name, asked as the connection will ask it; the
// port plays no part in that.
bool SystemResolves(const std::string& hostName) {
    return ResolveHost(hostName, 0).failure.empty();
}

// Browses for one service type, resolves each service found and reports it with its best
// target so far.
class BrowseTask : public AvahiTask {
public:
    BrowseTask(std::string type, TServiceBrowser& component, AvahiLink link)
        : type_(std::move(type)), component_(component), link_(std::move(link)) {}

    void ClientRunning(AvahiClient* client) override {
        client_ = client;
        if (browser_ == nullptr) {
            browser_ = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                 type_.c_str(), nullptr, AvahiLookupFlags(0),
                                                 &BrowseTask::BrowseEvent, this);
        }
    }

    void ClientLost() override {
        for (const auto& [resolver, resolving] : resolving_) {
            avahi_service_resolver_free(resolver);
        }
        resolving_.clear();
        for (const auto& [key, service] : services_) {
            ReportLost(key, service);
        }
        services_.clear();
        if (browser_ != nullptr) {
            avahi_service_browser_free(browser_);
            browser_ = nullptr;
        }
        client_ = nullptr;
    }

private:
    static void BrowseEvent(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                            AvahiBrowserEvent event, const char* name, const char* type,
                            const char* domain, AvahiLookupResultFlags, void* task) {
        auto& self = *static_cast<BrowseTask*>(task);
        const Sighting sighting{interface, protocol};
        if (event == AVAHI_BROWSER_NEW) {
            self.Sighted({name, domain}, sighting, type);
        } else if (event == AVAHI_BROWSER_REMOVE) {
            self.Unsighted({name, domain}, sighting);
        }
    }

    void Sighted(const ServiceKey& key, const Sighting& sighting, const char* type) {
        Service& service = services_[key];
        service.name = key.first;
        if (!service.sightings.insert(sighting).second) {
            return;
        }
        // The address of the sighting's own protocol: the one its host is reached by there.
        AvahiServiceResolver* resolver = avahi_service_resolver_new(
            client_, sighting.interface, sighting.protocol, key.first.c_str(), type,
            key.second.c_str(), sighting.protocol, AvahiLookupFlags(0), &BrowseTask::Resolved,
            this);
        if (resolver != nullptr) {
            resolving_[resolver] = {key, sighting};
        }
    }

    void Unsighted(const ServiceKey& key, const Sighting& sighting) {
        for (auto it = resolving_.begin(); it != resolving_.end(); ++it) {
            if (it->second.key == key && it->second.sighting == sighting) {
                avahi_service_resolver_free(it->first);
                resolving_.erase(it);
                break;
            }
        }
        const auto found = services_.find(key);
        if (found == services_.end()) {
            return;
        }
        found->second.sightings.erase(sighting);
        if (found->second.sightings.empty()) {
            ReportLost(key, found->second);
            services_.erase(found);
        }
    }

    static void Resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol,
                         AvahiResolverEvent event, const char*, const char*, const char*,
                         const char* hostName, const AvahiAddress* address, uint16_t,
                         AvahiStringList*, AvahiLookupResultFlags, void* task) {
        auto& self = *static_cast<BrowseTask*>(task);
        const auto resolving = self.resolving_.find(resolver);
        if (resolving == self.resolving_.end()) {
            return;
        }
        const ServiceKey key = resolving->second.key;
        self.resolving_.erase(resolving);
        avahi_service_resolver_free(resolver);
        const auto found = self.services_.find(key);
        if (event != AVAHI_RESOLVER_FOUND || found == self.services_.end()) {
            return;
        }
        Service& service = found->second;
        self.Offer(
            key, service, AddressText(*address, interface),
            address->proto == AVAHI_PROTO_INET ? TargetRank::Ipv4Address : TargetRank::Ipv6Address);
        if (!std::exchange(service.hostNameChecked, true)) {
            self.CheckHostName(key, hostName);
        }
    }

    // The system's lookup may take as long as its resolvers do: it runs on a thread of its
    // own, so that other services are still resolved and reported meanwhile.
    void CheckHostName(const ServiceKey& key, std::string hostName) {
        std::thread([this, link = link_, key, hostName = std::move(hostName)] {
            if (SystemResolves(hostName)) {
                link.ToSession([this, key, hostName] {
                    if (const auto found = services_.find(key); found != services_.end()) {
                        Offer(key, found->second, hostName, TargetRank::HostName);
                    }
                });
            }
        }).detach();
    }

    void Offer(const ServiceKey& key, Service& service, const std::string& target,
               TargetRank rank) {
        if (rank <= service.rank) {
            return;
        }
        service.rank = rank;
        service.target = target;
        const FoundService found{KeyText(key), QString::fromStdString(service.name),
                                 QString::fromStdString(target)};
        link_.ToGui([&component = component_, found] {
            if (component.OnFound) {
                component.OnFound(found);
            }
        });
    }

    void ReportLost(const ServiceKey& key, const Service& service) {
        if (service.rank == TargetRank::None) {
            return;  // never reported
        }
        link_.ToGui([&component = component_, lost = KeyText(key)] {
            if (component.OnLost) {
                component.OnLost(lost);
            }
        });
    }

    // A name may hold any character but NUL.
    static QString KeyText(const ServiceKey& key) {
        return QString::fromStdString(key.first) + QChar(u'\0') +
               QString::fromStdString(key.second);
    }

    const std::string type_;
    TServiceBrowser& component_;
    const AvahiLink link_;
    AvahiClient* client_ = nullptr;
    AvahiServiceBrowser* browser_ = nullptr;
    std::map<ServiceKey, Service> services_;
    std::map<AvahiServiceResolver*, Resolving> resolving_;
};

}  // namespace

TServiceBrowser::TServiceBrowser(QObject* parent) : QObject(parent) {}

TServiceBrowser::~TServiceBrowser() = default;

void TServiceBrowser::Start(const QString& type) {
    if (session_ != nullptr) {
        return;
    }
    session_ =
        std::make_unique<AvahiSession>([this, type = type.toStdString()](const AvahiLink& link) {
            return std::make_unique<BrowseTask>(type, *this, link);
        });
}

void TServiceBrowser::Stop() {
    session_.reset();
}

bool TServiceBrowser::Browsing() const {
    return session_ != nullptr;
}
