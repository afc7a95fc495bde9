# Sourced by the scripts that run the real program where no other program can hold its port or
# be reached on it.

# ExecInOwnNetwork COMMAND [ARGUMENT...]
# Runs the command in place of the script in a network namespace of its own with only its
# loopback, which root can make, and other users through a user namespace where the system
# allows them. Its X displays' sockets get a folder of their own there too (/tmp/.X11-unix),
# which no X server of another namespace, blind to them, can take over. Returns where no such
# namespace can be made.
ExecInOwnNetwork() {
    local user
    for user in "" "--user --map-root-user"; do
        # shellcheck disable=SC2086 # the options are words
        if unshare $user --net --mount true 2>/dev/null; then
            exec unshare $user --net --mount bash -c \
                'mkdir -p /tmp/.X11-unix && mount -t tmpfs x11-sockets /tmp/.X11-unix && ip link set lo up && exec "$@"' \
                own-network "$@"
        fi
    done
}
