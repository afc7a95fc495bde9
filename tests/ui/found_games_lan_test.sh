#!/usr/bin/env bash
# The start-up dialog's found games on a test network of three hosts: the test program's
# (the guest), one that announces a real game through its avahi-daemon, and a hostile one with
# no daemon that answers mDNS with a raw responder of the test's own. The guest's daemon keeps
# far more records than Debian's default, so that thousands of services reach the dialog.
# Reports itself skipped (77) where the test network cannot be built.
# Each test function runs in a program of its own, with the guest's daemon started afresh, so
# that no record one left in the daemon's cache reaches the next.
# Usage: found_games_lan_test.sh TEST_PROGRAM RESPONDER [TEST_FUNCTION...]
set -euo pipefail
program=$(realpath "$1")
responder=$(realpath "$2")
shift 2
source "$(dirname "$0")/../support/lan_rig.sh"
trap RigCleanup EXIT
RigCheck
rig_avahi_server=cache-entries-max=40000

RigHost guest
RigHost remote
RigHost hostile
RigLink guest remote 192.0.2.1/24 192.0.2.2/24
RigLink guest hostile 198.51.100.1/24 198.51.100.2/24
RigDaemons guest
RigDaemons remote

GOMOKU_RIG_HOSTILE="$(RigCommandOn hostile) $responder 198.51.100.2"
GOMOKU_RIG_REMOTE=$(RigCommandOn remote)
GOMOKU_RIG_REMOTE_HOST="$(RigMachineName remote).local"
export GOMOKU_RIG_HOSTILE GOMOKU_RIG_REMOTE GOMOKU_RIG_REMOTE_HOST
functions=("$@")
if ((${#functions[@]} == 0)); then
    mapfile -t functions < <(QT_QPA_PLATFORM=offscreen "$program" -functions | sed 's/()$//')
fi
for function in "${functions[@]}"; do
    RigStopResponder guest
    RigStartResponder guest
    RigRun guest env QT_QPA_PLATFORM=offscreen "$program" "$function"
done
echo "PASS: the found games on a crowded and hostile network"
