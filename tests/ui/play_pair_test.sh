#!/usr/bin/env bash
# Two copies started as tools/play --pair starts them, in a private X display, bare or under the
# window manager named after the program: their start-up dialogs both in view side by side; once
# one creates a game, its main window beside the other's dialog; once the other joins it on
# "localhost", the two main windows side by side. Side by side: both wholly on the screen,
# neither over the other.
# Usage: play_pair_test.sh PROGRAM [WINDOW_MANAGER]
# With PAIR_SCREENSHOTS naming a folder, the screen is shot there at each step, for a look.
set -euo pipefail
program=$(realpath "$1")
manager=${2:-}
source "$(dirname "$0")/../../tools/x_session.sh"

KeepTidy
screen_width=1280 screen_height=800
StartDisplay "${screen_width}x$screen_height" $manager
where=${manager:-the bare display}
title=墨竹网络五子棋

PlayPair "$program" >"$work/pair.log" 2>&1 &
program_pid=$!
# The copies end first: they are found as the children of the pair.
session_tidy_up=EndCopies

# The processes of the two copies.
Copies() {
    pgrep -P "$program_pid" -x "$(basename "$program")" || true
}

EndCopies() {
    # shellcheck disable=SC2046 # one word a process
    kill $(Copies) 2>/dev/null || true
}

# Whether the frames of windows $1 and $2 are side by side; says where they are in $complaint.
SideBySide() {
    local a b al at aw ah bl bt bw bh frame l t w h
    read -r al at aw ah <<<"$(FrameOf "$1")"
    read -r bl bt bw bh <<<"$(FrameOf "$2")"
    a="${aw}x$ah+$al+$at" b="${bw}x$bh+$bl+$bt"
    complaint="$a and $b"
    for frame in "$al $at $aw $ah" "$bl $bt $bw $bh"; do
        read -r l t w h <<<"$frame"
        ((l >= 0 && t >= 0 && l + w <= screen_width && t + h <= screen_height)) || return 1
    done
    ((al + aw <= bl || bl + bw <= al || at + ah <= bt || bt + bh <= at))
}

# Waits until windows $1 and $2 are side by side; $3 names them, $4 the screenshot.
WaitSideBySide() {
    local i
    for ((i = 0; i < wait_limit * 10; i++)); do
        if SideBySide "$1" "$2"; then
            [[ -z ${PAIR_SCREENSHOTS:-} ]] || import -window root "$PAIR_SCREENSHOTS/$4.png"
            return 0
        fi
        sleep 0.1
    done
    Fail "$3 overlap or leave the screen ($where): $complaint"
}

# Both dialogs; the host is the copy whose dialog is on the left.
for ((i = 0; i < wait_limit * 10; i++)); do
    read -r -a pids <<<"$(Copies | xargs)"
    ((${#pids[@]} == 2)) && break
    sleep 0.1
done
((${#pids[@]} == 2)) || Fail "tools/play --pair did not start two copies"
first_login=$(WaitForWindow "${pids[0]}" 登录 263 140)
second_login=$(WaitForWindow "${pids[1]}" 登录 263 140)
WaitSideBySide "$first_login" "$second_login" "the two start-up dialogs" dialogs
read -r first_left _ <<<"$(FrameOf "$first_login")"
read -r second_left _ <<<"$(FrameOf "$second_login")"
if ((first_left < second_left)); then
    host_pid=${pids[0]} host_login=$first_login guest_pid=${pids[1]} guest_login=$second_login
else
    host_pid=${pids[1]} host_login=$second_login guest_pid=${pids[0]} guest_login=$first_login
fi

ClickControl "$host_login" login-ok # with 建立游戏 selected as at start
host_main=$(WaitForWindow "$host_pid" "$title" 563 400)
WaitSideBySide "$host_main" "$guest_login" "the host's main window and the guest's dialog" host

ClickControl "$guest_login" login-join
ClickControl "$guest_login" login-host
xdotool type --delay 20 localhost
xdotool key Return
guest_main=$(WaitForWindow "$guest_pid" "$title" 563 400)
WaitSideBySide "$host_main" "$guest_main" "the two main windows" both
echo "PASS: the two copies' dialogs and main windows side by side on $where"
