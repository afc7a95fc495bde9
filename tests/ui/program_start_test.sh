#!/usr/bin/env bash
# The program as a player starts it: in a private X display, its start-up dialog left with
# "退出" by a mouse click. The process must end with code 0 without its main window ever
# appearing. Bare, or under the window manager named after the program. Started under a low
# soft limit on open descriptors, as desktops often start programs, it must have raised that
# limit to the hard one.
# Usage: program_start_test.sh PROGRAM [WINDOW_MANAGER]
set -euo pipefail

program=$1
manager=${2:-}
source "$(dirname "$0")/../../tools/x_session.sh"

KeepTidy
StartDisplay 1024x768 $manager

# Fails the test as soon as the main window shows.
CheckNoMainWindow() {
    if xdotool search --onlyvisible --name '^墨竹网络五子棋$' >/dev/null 2>&1; then
        Fail "the main window was shown"
    fi
}

low_limit=64
(ulimit -S -n "$low_limit" && exec "$program") >"$work/output" 2>&1 &
program_pid=$!

dialog=$(WaitForWindow "$program_pid" 登录 263 140)
CheckNoMainWindow
read -r soft hard < <(awk '/^Max open files/ {print $4, $5}' "/proc/$program_pid/limits")
[[ $soft == "$hard" ]] ||
    Fail "the soft limit on open descriptors is $soft, not the hard limit $hard"

ClickControl "$dialog" login-exit

for ((i = 0; i < wait_limit * 10; i++)); do
    CheckNoMainWindow
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && Fail "the program did not end after 退出"
status=0
wait "$program_pid" || status=$?
program_pid=
[[ $status == 0 ]] || Fail "the program ended with code $status: $(cat "$work/output")"
CheckNoMainWindow
echo "PASS: 退出 ended the program with code 0 and no main window"
