#include "toolkit/discovery/service_announcer.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <cstdint>
#include <string>

#include "toolkit/discovery/avahi_session.h"

namespace {

// The longest service name DNS-SD allows, in bytes.
constexpr int MaxServiceNameBytes = 63;

// Cuts a UTF-8 name to the bytes a service name may have, never inside a character.
std::string ServiceName(const QString& name) {
    std::string bytes = name.toStdString();
    if (static_cast<int>(bytes.size()) > MaxServiceNameBytes) {
        std::size_t end = MaxServiceNameBytes;
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
            --end;  // bytes[end] continues a character that starts before it
        }
        bytes.resize(end);
    }
    return bytes;
}

// Keeps the service in one entry group of the client while the daemon runs.
class AnnouncementTask : public AvahiTask {
public:
    AnnouncementTask(std::string type, std::uint16_t port, std::string name)
        : type_(std::move(type)), port_(port), name_(std::move(name)) {}

    void ClientRunning(AvahiClient* client) override {
        if (group_ == nullptr) {
            group_ = avahi_entry_group_new(client, &AnnouncementTask::GroupChanged, this);
        }
        if (group_ != nullptr && avahi_entry_group_is_empty(group_)) {
            Publish();
        }
    }

    void ServerRenaming() override {
        if (group_ != nullptr) {
            avahi_entry_group_reset(group_);
        }
    }

    void ClientLost() override {
        if (group_ != nullptr) {
            avahi_entry_group_free(group_);
            group_ = nullptr;
        }
    }

private:
    void Publish() {
        const int result = avahi_entry_group_add_service(
            group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name_.c_str(),
            type_.c_str(), nullptr, nullptr, port_, nullptr);
        if (result == AVAHI_ERR_COLLISION) {
            Rename();
        } else if (result == AVAHI_OK) {
            avahi_entry_group_commit(group_);
        }
    }

    // Another service of the type has the name: announce under the responder's alternative.
    void Rename() {
        char* alternative = avahi_alternative_service_name(name_.c_str());
        name_ = alternative;
        avahi_free(alternative);
        avahi_entry_group_reset(group_);
        Publish();
    }

    static void GroupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* task) {
        auto& self = *static_cast<AnnouncementTask*>(task);
        // Called first from inside avahi_entry_group_new, before group_ is set.
        self.group_ = group;
        if (state == AVAHI_ENTRY_GROUP_COLLISION) {
            self.Rename();
        }
    }

    const std::string type_;
    const std::uint16_t port_;
    std::string name_;
    AvahiEntryGroup* group_ = nullptr;
};

}  // namespace

TServiceAnnouncer::TServiceAnnouncer(QObject* parent) : QObject(parent) {}

TServiceAnnouncer::~TServiceAnnouncer() = default;

void TServiceAnnouncer::Announce(const QString& type, int port, const QString& name) {
    session_.reset();
    session_ = std::make_unique<AvahiSession>(
        [type = type.toStdString(), port = static_cast<std::uint16_t>(port),
         name = ServiceName(name)](const AvahiLink&, const AvahiPoll&) {
            return std::make_unique<AnnouncementTask>(type, port, name);
        });
}

void TServiceAnnouncer::Withdraw() {
    session_.reset();
}

bool TServiceAnnouncer::Announcing() const {
    return session_ != nullptr;
}
