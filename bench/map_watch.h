#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

// A connection of the benchmark's own to an X server, which sees every top-level window that any
// client maps, at the moment the server reports it. Held open, it also keeps the server from
// resetting when its last other client leaves.
class MapWatch {
public:
    // Throws std::runtime_error when the display cannot be reached.
    explicit MapWatch(const std::string& display);
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;
    ~MapWatch();

    // CLOCK_MONOTONIC when the server's report that the process mapped a top-level window of its
    // own (by its _NET_WM_PID) was read; none once the timeout has passed. Windows of other
    // processes, and of runs before, are passed over.
    std::optional<std::int64_t> NextMapBy(pid_t process, int timeoutMilliseconds);

private:
    bool BelongsTo(std::uint32_t window, pid_t process);

    xcb_connection_t* connection_;
    std::uint32_t pidAtom_ = 0;
};
