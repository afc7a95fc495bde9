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
work=$(mktemp -d)
source "$(dirname "$0")/../../tools/x_session.sh"
source "$(dirname "$0")/game_to_the_end.sh"

cleanup() {
    kill "${host_pid:-}" "${guest_pid:-}" 2>/dev/null || true
    StopDisplay
    rm -rf "$work"
}
trap cleanup EXIT
StartDisplay 1280x800 $manager

title=墨竹网络五子棋
"$program" >"$work/host.log" 2>&1 &
host_pid=$!
host_login=$(WaitForWindow "$host_pid" 登录 263 140)
ClickIn "$host_login" 232 19                       # 确定, with 建立游戏 selected as at start
host_main=$(WaitForWindow "$host_pid" "$title" 563 400)
xdotool windowmove --sync "$host_main" 0 0

"$program" >"$work/guest.log" 2>&1 &
guest_pid=$!
guest_login=$(WaitForWindow "$guest_pid" 登录 263 140)
ClickIn "$guest_login" 130 68                      # 加入游戏
ClickIn "$guest_login" 120 110                     # the host name field
xdotool type --delay 20 localhost
xdotool key Return
guest_main=$(WaitForWindow "$guest_pid" "$title" 563 400)
xdotool windowmove --sync "$guest_main" 640 0

PlayToTheEnd "$host_pid" "$host_main" "$guest_pid" "$guest_main" "$work/host.log" "$work/guest.log"
host_pid= guest_pid=
echo "PASS: both copies played to the end and closed"
