#!/usr/bin/env bash
# The program as a player starts it: in a private X display, its start-up dialog left with
# "退出" by a mouse click. The process must end with code 0 without its main window ever
# appearing. Usage: program_start_test.sh PROGRAM
set -euo pipefail

program=$1
wait_limit=30 # seconds to wait for anything the program should do

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
xvfb_pid=
program_pid=
Cleanup() {
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap Cleanup EXIT

# The server picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for ((i = 0; i < wait_limit * 10; i++)); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || Fail "Xvfb did not start"
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# In a sanitizer build, the system's D-Bus library that Qt loads on X11 leaks a buffer of its own.
echo "leak:libdbus-1.so" >"$work/leaks"
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks

# Fails the test as soon as the main window shows.
CheckNoMainWindow() {
    if xdotool search --onlyvisible --name '^墨竹网络五子棋$' >/dev/null 2>&1; then
        Fail "the main window was shown"
    fi
}

"$program" >"$work/output" 2>&1 &
program_pid=$!

dialog=
for ((i = 0; i < wait_limit * 10; i++)); do
    CheckNoMainWindow
    dialog=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^登录$' 2>/dev/null | head -n1) || true
    [[ -n $dialog ]] && break
    kill -0 "$program_pid" 2>/dev/null || Fail "the program ended before its start-up dialog showed"
    sleep 0.1
done
[[ -n $dialog ]] || Fail "no start-up dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
[[ $WIDTH == 263 && $HEIGHT == 140 ]] || Fail "the start-up dialog is ${WIDTH}x${HEIGHT}"

# The middle of "退出" (208, 112, 49 x 22).
xdotool mousemove --window "$dialog" 232 123 click 1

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
