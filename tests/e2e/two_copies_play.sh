#!/usr/bin/env bash
# Two real copies of the game play a whole game in a private X display, driven with
# xdotool as a player would: one creates a game, the other joins "localhost", they
# alternate until the host has five in a row, both show their notices, and both
# programs end with code 0 once the notices are dismissed. Bare, or under the window manager
# named after the program.
# Usage: two_copies_play.sh PROGRAM [WINDOW_MANAGER]
set -euo pipefail
program=$(realpath "$1")
manager=${2:-}
source "$(dirname "$0")/../../tools/x_session.sh"
source "$(dirname "$0")/game_to_the_end.sh"

KeepTidy
StartDisplay 1280x800 $manager

title=墨竹网络五子棋
"$program" >"$work/host.log" 2>&1 &
host_pid=$!
session_pids+=("$host_pid")
host_login=$(WaitForWindow "$host_pid" 登录 263 140)
ClickControl "$host_login" login-ok # with 建立游戏 selected as at start
host_main=$(WaitForWindow "$host_pid" "$title" 563 400)
xdotool windowmove --sync "$host_main" 0 0

"$program" >"$work/guest.log" 2>&1 &
guest_pid=$!
session_pids+=("$guest_pid")
guest_login=$(WaitForWindow "$guest_pid" 登录 263 140)
ClickControl "$guest_login" login-join
ClickControl "$guest_login" login-host
xdotool type --delay 20 localhost
xdotool key Return
guest_main=$(WaitForWindow "$guest_pid" "$title" 563 400)
xdotool windowmove --sync "$guest_main" 640 0

PlayToTheEnd "$host_pid" "$host_main" "$guest_pid" "$guest_main" "$work/host.log" "$work/guest.log"
session_pids=()
echo "PASS: both copies played to the end and closed"
