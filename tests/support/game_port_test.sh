#!/usr/bin/env bash
# Runs a test of the real program, which always plays on TCP port 1600, where no other program
# can hold that port or be reached on it: in a network namespace of its own with only its
# loopback, which root can make, and other users through a user namespace where the system allows
# them. Its X displays' sockets get a folder of their own there too (/tmp/.X11-unix), which no X
# server of another namespace, blind to them, can take over. Where none can be made (or GOMOKU_SHARED_NETWORK=1 asks for the machine's own network),
# the test runs on the machine's network, kept apart from the others like it by CTest's lock;
# when another program holds the port there, it says so and reports itself skipped (exit 77)
# instead of failing on it.
# Usage: game_port_test.sh COMMAND [ARGUMENT...]
set -euo pipefail
port=1600

if [[ ${GOMOKU_SHARED_NETWORK:-} != 1 ]]; then
    for user in "" "--user --map-root-user"; do
        # shellcheck disable=SC2086 # the options are words
        if unshare $user --net --mount true 2>/dev/null; then
            exec unshare $user --net --mount bash -c \
                'mkdir -p /tmp/.X11-unix && mount -t tmpfs x11-sockets /tmp/.X11-unix && ip link set lo up && exec "$@"' game-port-test "$@"
        fi
    done
fi
if [[ -n $(ss -Hltn "sport = :$port" 2>/dev/null) ]]; then
    echo "SKIP: another program listens on TCP port $port here (a game left open?), and the" \
        "test cannot have a network of its own (that needs root or user namespaces);" \
        "close that program to run it"
    exit 77
fi
exec "$@"
