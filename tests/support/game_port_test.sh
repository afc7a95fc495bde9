#!/usr/bin/env bash
# Runs a test of the real program, which always plays on TCP port 1600, where no other program
# can hold that port or be reached on it: in a network namespace of its own (own_network.sh).
# Where none can be made (or GOMOKU_SHARED_NETWORK=1 asks for the machine's own network), the
# test runs on the machine's network, kept apart from the others like it by CTest's lock; when
# another program holds the port there, it says so and reports itself skipped (exit 77) instead
# of failing on it.
# Usage: game_port_test.sh COMMAND [ARGUMENT...]
set -euo pipefail
port=1600

source "$(dirname "$0")/own_network.sh"

[[ ${GOMOKU_SHARED_NETWORK:-} == 1 ]] || ExecInOwnNetwork "$@"
if [[ -n $(ss -Hltn "sport = :$port" 2>/dev/null) ]]; then
    echo "SKIP: another program listens on TCP port $port here (a game left open?), and the" \
        "test cannot have a network of its own (that needs root or user namespaces);" \
        "close that program to run it"
    exit 77
fi
exec "$@"
