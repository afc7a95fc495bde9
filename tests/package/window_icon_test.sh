#!/usr/bin/env bash
# The program's windows carry the drawn icon: started in a private X display, its start-up
# dialog offers the window manager the icon in sizes of the icon theme, the common ones among
# them.
# Usage: window_icon_test.sh PROGRAM ICON_SIZE...
set -euo pipefail

program=$1
shift
sizes=("$@")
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

"$program" >"$work/output" 2>&1 &
program_pid=$!
dialog=
for ((i = 0; i < wait_limit * 10; i++)); do
    dialog=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^登录$' 2>/dev/null | head -n1) || true
    [[ -n $dialog ]] && break
    kill -0 "$program_pid" 2>/dev/null || Fail "the program ended before its start-up dialog showed"
    sleep 0.1
done
[[ -n $dialog ]] || Fail "no start-up dialog"

# Qt leaves out the sizes too large for one X request; the window manager picks among the rest.
offered=$(xprop -id "$dialog" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1/p')
[[ -n $offered ]] || Fail "the start-up dialog has no icon"
for size in $offered; do
    [[ " ${sizes[*]} " == *" $size "* ]] || Fail "the start-up dialog offers an icon of $size pixels"
done
for size in 16 32 48; do
    [[ " $(echo $offered) " == *" $size "* ]] || Fail "the start-up dialog offers no icon of $size pixels"
done
echo "PASS: the start-up dialog offers the icon in the sizes" $offered
