#!/usr/bin/env bash
# The program's windows carry the drawn icon: started in a private X display, its start-up
# dialog offers the window manager the icon in sizes of the icon theme, the common ones among
# them.
# Usage: window_icon_test.sh PROGRAM ICON_SIZE...
set -euo pipefail

program=$1
shift
sizes=("$@")
source "$(dirname "$0")/../../tools/x_session.sh"

KeepTidy
StartDisplay 1024x768

"$program" >"$work/output" 2>&1 &
program_pid=$!
dialog=$(WaitForWindow "$program_pid" 登录 263 140)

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
