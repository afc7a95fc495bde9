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
# Where the boards are now; a window manager may have put them elsewhere.
read -r host_x host_y _ <<<"$(ClientAreaOf "$host_main")"
read -r guest_x guest_y _ <<<"$(ClientAreaOf "$guest_main")"

# The host's stones go along row 1, the guest's along row 3; each move is waited for on
# the other board before the next one, as the turn lock asks. A stone is seen 5 pixels
# off its intersection, clear of the grid lines.
for column in 1 2 3 4 5; do
    ClickIn "$host_main" $((20 * column)) 20
    WaitForPixel $((guest_x + 20 * column + 5)) $((guest_y + 25)) 000000
    [[ $column == 5 ]] && break
    ClickIn "$guest_main" $((20 * column)) 60
    WaitForPixel $((host_x + 20 * column + 5)) $((host_y + 65)) FFFFFF
done

[[ -n "${E2E_SCREENSHOT:-}" ]] && sleep 0.5 && import -window root "$E2E_SCREENSHOT"

# Each copy shows its notice, captioned like its main window; dismissing it ends the program.
for side in host guest; do
    pid_var=${side}_pid main_var=${side}_main
    notice=$(WaitForOtherWindow "${!pid_var}" "$title" "${!main_var}")
    xdotool windowfocus --sync "$notice" key Return
done
for side in host guest; do
    pid_var=${side}_pid
    status=0
    wait "${!pid_var}" || status=$?
    if [[ $status != 0 ]]; then
        cat "$work/host.log" "$work/guest.log" >&2
        Fail "the $side's program ended with code $status"
    fi
done
host_pid= guest_pid=
echo "PASS: both copies played to the end and closed"
