#!/usr/bin/env bash
# The program where the desktop is Wayland: Weston, nested in a private X display so that the
# test presses the title bars that Qt draws there as a player would and sees the screen.
# - With an X server at hand as well (Xwayland on GNOME and Plasma; here the X display itself),
#   the program runs on it; a player's own QT_QPA_PLATFORM still wins.
# - With only Wayland it runs there without aborting. The start-up dialog has no title bar, so
#   no box; maximize leaves each window as it was, and the program lives on through the repaints
#   that follow; minimize closes the About dialog and the notice instead of losing them with
#   the window behind them blocked; the notice belongs to the main window that asked for it
#   and its title bar shows its caption whole; the main window's close button ends the program
#   with code 0.
# Usage: wayland_test.sh PROGRAM SCREEN_MEASURE
set -euo pipefail

program=$1
measure=$2
source "$(dirname "$0")/../../tools/x_session.sh"

command -v weston >/dev/null || { echo "SKIP: Weston is not installed here"; exit 77; }
compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null ||
    { echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed here"; exit 77; }

KeepTidy
screen_width=1280 screen_height=1024
StartDisplay "${screen_width}x$screen_height"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --no-config --backend=x11-backend.so --use-pixman --width=$screen_width \
    --height=$screen_height --socket=wayland-test --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
session_pids+=("$weston_pid")
for ((i = 0; i < wait_limit * 10; i++)); do
    [[ -S $XDG_RUNTIME_DIR/wayland-test ]] && break
    kill -0 "$weston_pid" 2>/dev/null || Fail "Weston ended at its start: $(cat "$work/weston.log")"
    sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/wayland-test ]] || Fail "Weston did not start"
# Below Weston's panel, whose clock changes.
desktop_area="0 32 $screen_width $((screen_height - 32))"

# Weston's pointer follows the X pointer's moves from the first one it sees. It rests in the
# middle of the panel, where nothing is measured and no launcher shows its tooltip.
rest="$((screen_width / 2)) 10"
xdotool mousemove 0 0 sleep 0.2 mousemove $rest

Shot() {
    import -window root "$work/$1.png"
}

# How many times the program has been told, in the protocol log that WAYLAND_DEBUG writes, of
# the pointer coming or moving over its windows (enter|motion) or leaving them (leave).
PointerEvents() {
    local count
    count=$(grep -cE "wl_pointer@[0-9]+\\.($1)\\(" "$work/protocol" 2>/dev/null) || true
    echo "${count:-0}"
}

# Waits, at most 5 s, until the program has been told of the pointer $1 more often than $2
# times, or has ended.
WaitForPointer() {
    local i
    for ((i = 0; i < 50; i++)); do
        (($(PointerEvents "$1") > $2)) && return 0
        kill -0 "$program_pid" 2>/dev/null || return 0
        sleep 0.1
    done
}

# A press of the left button at ($1, $2) of the screen, on one of the program's windows; the
# pointer goes back to rest, off them. Weston follows the X pointer in its own time and tells
# nobody, but it tells the program: the button is pressed once the program has heard of the
# pointer's move there, and the next press waits until it has heard of the pointer leaving,
# else a loaded Weston would take a press where the pointer was before.
Press() {
    local moves leaves
    moves=$(PointerEvents 'enter|motion')
    xdotool mousemove "$1" "$2"
    WaitForPointer 'enter|motion' "$moves"
    leaves=$(PointerEvents leave)
    xdotool click 1 sleep 0.2 mousemove $rest
    WaitForPointer leave "$leaves"
}

# A press on control $3 (one of x_session.sh's control_at) of the window whose client area
# has its top left corner at ($1, $2) on the screen.
PressControl() {
    local x y
    read -r x y <<<"$(ControlAt "$3")"
    Press $(($1 + x)) $(($2 + y))
}

# Runs the check "$@" until it holds, a tenth of a second apart; fails with its last complaint
# when it never does.
Eventually() {
    local i
    for ((i = 0; i < wait_limit * 10; i++)); do
        "$@" && return 0
        if [[ -n $program_pid ]] && ! kill -0 "$program_pid" 2>/dev/null; then
            Fail "the program ended: $(tail -n 5 "$work/output")"
        fi
        sleep 0.1
    done
    Fail "$complaint"
}

# Whether the screen shows something new over the picture $1 that is $2 x $3 (any size when
# not given); sets "shown" to its "LEFT TOP WIDTH HEIGHT" and saves the screen as $4.
ShowsNew() {
    local width height
    Shot "$4"
    shown=$("$measure" changed "$work/$1.png" "$work/$4.png" $desktop_area) || shown=
    complaint="the screen shows ${shown:-nothing new} over $1, not ${2:-a window}${2:+ x $3}"
    [[ -n $shown ]] || return 1
    read -r _ _ width height <<<"$shown"
    [[ -z $2 || ($width == "$2" && $height == "$3") ]]
}

# Whether the screen stays as it was a moment ago; saves it as $1.
Settled() {
    Shot "$1"
    sleep 0.3
    Shot now
    complaint="the screen does not settle"
    ! "$measure" changed "$work/$1.png" "$work/now.png" $desktop_area >/dev/null
}

# Whether the screen shows nothing new over the picture $1.
ShowsNothingNew() {
    Shot now
    complaint="the screen still shows $("$measure" changed "$work/$1.png" "$work/now.png" \
        $desktop_area) over $1"
    ! "$measure" changed "$work/$1.png" "$work/now.png" $desktop_area >/dev/null
}

# The board, 400 x 400 at the main window's top left, on the screen as "LEFT TOP".
Board() {
    local left top width height
    Shot board
    read -r left top width height <<<"$("$measure" extent "$work/board.png" 2DBBEA || true)"
    complaint="the screen shows no board of 400 x 400 (${width:-0} x ${height:-0})"
    [[ $width == 400 && $height == 400 ]] && board="$left $top"
}

# Whether the board is back at "$1".
BoardBackAt() {
    Board && complaint="the board is at $board, not back at $1" && [[ $board == "$1" ]]
}

# Qt's title bar, 30 pixels high across the top of a window of width W: its maximize and
# minimize buttons' middles, from the window's right edge, and the close button's.
readonly maximize_button=40 minimize_button=63 close_button=17

# --- With an X server at hand --------------------------------------------------------------------
# As a Plasma session's environment has it.
XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-test "$program" >"$work/output" 2>&1 &
program_pid=$!
dialog=$(WaitForWindow "$program_pid" 登录 263 140)
ClickControl "$dialog" login-exit
WaitForEnd "$program_pid" || Fail "the program on the X server ended with code $? (124: it did not end)"
program_pid=

# A player's own choice stands.
Eventually Settled desktop
QT_QPA_PLATFORM=wayland DISPLAY= WAYLAND_DISPLAY=wayland-test "$program" >"$work/output" 2>&1 &
program_pid=$!
Eventually ShowsNew desktop "" "" chosen
[[ -z $(WindowsOf "$program_pid" 登录) ]] || Fail "QT_QPA_PLATFORM=wayland was not followed"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
Eventually ShowsNothingNew desktop

# --- Only Wayland --------------------------------------------------------------------------------
env -u DISPLAY -u XDG_SESSION_TYPE WAYLAND_DISPLAY=wayland-test WAYLAND_DEBUG=client \
    "$program" >"$work/output" 2>"$work/protocol" &
program_pid=$!
Eventually ShowsNew desktop 263 140 login
read -r login_left login_top _ <<<"$shown"

PressControl "$login_left" "$login_top" login-about
Eventually ShowsNew login 284 243 about
read -r about_left about_top about_width _ <<<"$shown"
about_box="$shown"
Press $((about_left + about_width - maximize_button)) $((about_top + 15))
# Over 确定, which the pointer lights up: a repaint. (Weston tells nothing of the pointer's
# move; half a second is long enough for the button to light up.)
read -r x y <<<"$(ControlAt about-ok)"
xdotool mousemove $((about_left + 3 + x)) $((about_top + 30 + y)) sleep 0.5 mousemove $rest
Eventually ShowsNew login 284 243 about
[[ $shown == "$about_box" ]] || Fail "the About dialog moved from $about_box to $shown"
Press $((about_left + about_width - minimize_button)) $((about_top + 15))
Eventually ShowsNothingNew login
# The start-up dialog takes input again.
PressControl "$login_left" "$login_top" login-about
Eventually ShowsNew login 284 243 about
read -r about_left about_top _ <<<"$shown"
PressControl $((about_left + 3)) $((about_top + 30)) about-ok
Eventually ShowsNothingNew login

PressControl "$login_left" "$login_top" login-ok # as the host
Eventually Board
read -r board_left board_top <<<"$board"
main_box="$board"
main_right=$((board_left - 3 + 569))
Shot main
Press $((main_right - maximize_button)) $((board_top - 15))
Eventually BoardBackAt "$main_box"

# A press on the board before anyone has joined: "没有连接，不能行棋。", over a main window that
# is no longer active, a repaint of its title bar.
Press $((board_left + 200)) $((board_top + 200))
Eventually ShowsNew main "" "" notice
read -r notice_left notice_top notice_width notice_height <<<"$shown"
notice_box="$shown"
"$measure" same-caption "$work/main.png" $((board_left - 3)) $((board_top - 30)) 569 30 \
    "$work/notice.png" "$notice_left" "$notice_top" "$notice_width" 30 >/dev/null ||
    Fail "the notice's title bar does not show its caption whole"
# The notice belongs to the main window: the last two windows captioned with the title.
mapfile -t titled < <(grep -o 'xdg_toplevel@[0-9]*\.set_title("墨竹网络五子棋")' "$work/protocol" |
    grep -o '@[0-9]*' | tail -n 2)
((${#titled[@]} == 2)) || Fail "the protocol shows no notice after the main window"
grep -q "xdg_toplevel${titled[1]}\.set_parent(xdg_toplevel${titled[0]})" "$work/protocol" ||
    Fail "the notice does not belong to the main window"

Press $((notice_left + notice_width - maximize_button)) $((notice_top + 15))
# Over its button, a repaint, given the same half second.
xdotool mousemove $((notice_left + notice_width / 2)) $((notice_top + notice_height - 20)) \
    sleep 0.5 mousemove $rest
Eventually ShowsNew main "$notice_width" "$notice_height" notice
[[ $shown == "$notice_box" ]] || Fail "the notice moved from $notice_box to $shown"
Press $((notice_left + notice_width - minimize_button)) $((notice_top + 15))
Eventually ShowsNothingNew main
# The main window takes presses again.
Press $((board_left + 200)) $((board_top + 200))
Eventually ShowsNew main "" "" notice
read -r notice_left notice_top notice_width _ <<<"$shown"
Press $((notice_left + notice_width - close_button)) $((notice_top + 15))
Eventually ShowsNothingNew main

Press $((main_right - close_button)) $((board_top - 15))
status=0
WaitForEnd "$program_pid" || status=$?
program_pid=
((status == 0)) || Fail "the program ended with code $status: $(tail -n 5 "$work/output")"
echo "PASS: on Wayland, the program's windows and their title bars under Weston"
