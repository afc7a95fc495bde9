#!/usr/bin/env bash
# The tests of the real program pass while another program listens on port 1600, as a game left
# open does: holding the port here, each runs through game_port_test.sh and must pass, in a
# network of its own. Then the same on the machine's own network (GOMOKU_SHARED_NETWORK=1), where
# each must say plainly that the port is taken and report itself skipped. The port is held, and
# the tests run, in a network namespace of this test's own where one can be made, so that no
# other program on the machine is disturbed; otherwise only the second half runs.
# Usage: port_taken_test.sh HOLDER -- COMMAND... [-- COMMAND...]
# HOLDER is the peer program, which listens on the port it is given.
set -euo pipefail
holder=$1
shift
wrapper=$(dirname "$(realpath "$0")")/game_port_test.sh
port=1600

source "$(dirname "$0")/own_network.sh"

if [[ ${PORT_TAKEN_TEST_ISOLATED:-} != 1 ]]; then
    ExecInOwnNetwork env PORT_TAKEN_TEST_ISOLATED=1 bash "$0" "$holder" "$@"
fi

work=$(mktemp -d)
holder_pid=
cleanup() {
    [[ -z $holder_pid ]] || kill "$holder_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Holds the port until the test ends; where someone holds it already, so much the better.
if [[ -z $(ss -Hltn "sport = :$port") ]]; then
    "$holder" listen "$port" </dev/null >"$work/holder" 2>&1 &
    holder_pid=$!
    for ((i = 0; i < 100; i++)); do
        grep -q listening "$work/holder" && break
        sleep 0.1
    done
fi
[[ -n $(ss -Hltn "sport = :$port") ]] || { echo "FAIL: could not hold port $port" >&2; exit 1; }

# The commands, each ending at a "--".
commands=()
command=()
for word in "$@" --; do
    if [[ $word == -- ]]; then
        ((${#command[@]} == 0)) || commands+=("$(printf '%q ' "${command[@]}")")
        command=()
    else
        command+=("$word")
    fi
done

# Runs each command through the wrapper with the environment given, and checks that each ends
# with the status and says what is given.
RunAll() {
    local environment=$1 want_status=$2 want_text=$3 i status failed=0
    for i in "${!commands[@]}"; do
        status=0
        env $environment bash -c "bash $(printf '%q' "$wrapper") ${commands[i]}" \
            >"$work/out" 2>&1 || status=$?
        if [[ $status != "$want_status" ]] || ! grep -q "$want_text" "$work/out"; then
            cat "$work/out" >&2
            echo "FAIL: with port $port taken ($environment), '${commands[i]}' ended with" \
                "$status, not $want_status saying \"$want_text\"" >&2
            failed=1
        fi
    done
    return "$failed"
}

status=0
if [[ ${PORT_TAKEN_TEST_ISOLATED:-} == 1 ]]; then
    RunAll GOMOKU_SHARED_NETWORK=0 0 "PASS" || status=1
fi
RunAll GOMOKU_SHARED_NETWORK=1 77 "another program listens on TCP port $port" || status=1
((status == 0)) && echo "PASS: with port $port taken, ${#commands[@]} tests passed in networks" \
    "of their own, and said so and were skipped on the shared network"
exit "$status"
