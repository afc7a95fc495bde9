#include "map_watch.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "monotonic_clock.h"

namespace {

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* reply) {
    return {reply, &std::free};
}

}  // namespace

MapWatch::MapWatch(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot reach the X display " + display);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &events);
    const char name[] = "_NET_WM_PID";
    // Its reply comes after the change above has been made.
    const auto atom = Owned(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
    if (!atom) {
        xcb_disconnect(connection_);
        throw std::runtime_error("the X display " + display + " does not answer");
    }
    pidAtom_ = atom->atom;
}

MapWatch::~MapWatch() {
    xcb_disconnect(connection_);
}

std::optional<std::int64_t> MapWatch::NextMapBy(pid_t process, int timeoutMilliseconds) {
    const std::int64_t deadline =
        MonotonicNanoseconds() + std::int64_t(timeoutMilliseconds) * 1'000'000;
    while (true) {
        // The time the event was read, before anything else is asked of the server.
        const auto event = Owned(xcb_poll_for_event(connection_));
        const std::int64_t readAt = MonotonicNanoseconds();
        if (event) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
                if (!map->override_redirect && BelongsTo(map->window, process)) {
                    return readAt;
                }
            }
            continue;
        }
        if (xcb_connection_has_error(connection_) != 0) {
            throw std::runtime_error("the connection to the X display broke");
        }
        const std::int64_t left = deadline - readAt;
        if (left <= 0) {
            return std::nullopt;
        }
        pollfd watch{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&watch, 1, int(left / 1'000'000) + 1);
    }
}

bool MapWatch::BelongsTo(std::uint32_t window, pid_t process) {
    const auto reply = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
        return false;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) ==
           std::uint32_t(process);
}
