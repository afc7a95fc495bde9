# Helpers for tests that drive the program in a private X display with xdotool.
# Sourced; every helper fails the test (exit 1) when what it waits for does not come.

wait_limit=${WAIT_LIMIT:-30}   # seconds to wait for anything the program should show

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

StartDisplay() {
    local number
    for number in $(seq 90 190); do
        [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] || break
    done
    export DISPLAY=:$number
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    local i
    for ((i = 0; i < wait_limit * 10; i++)); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    Fail "Xvfb did not start on $DISPLAY"
}

StopDisplay() {
    [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null || true
}

# The visible windows of a process, one id per line.
WindowsOf() {
    xdotool search --onlyvisible --pid "$1" 2>/dev/null || true
}

# Prints the id of the visible window of process $1 whose size is $2 x $3.
WaitForWindow() {
    local pid=$1 width=$2 height=$3 i window
    for ((i = 0; i < wait_limit * 10; i++)); do
        for window in $(WindowsOf "$pid"); do
            eval "$(xdotool getwindowgeometry --shell "$window")"
            if [[ $WIDTH == "$width" && $HEIGHT == "$height" ]]; then
                echo "$window"
                return 0
            fi
        done
        sleep 0.1
    done
    Fail "process $pid showed no ${width}x${height} window"
}

# Prints the id of a visible window of process $1 that is neither its main window nor its
# start-up dialog: the notice box.
WaitForNotice() {
    local pid=$1 i window
    for ((i = 0; i < wait_limit * 10; i++)); do
        for window in $(WindowsOf "$pid"); do
            eval "$(xdotool getwindowgeometry --shell "$window")"
            if [[ "$WIDTH x $HEIGHT" != "563 x 400" && "$WIDTH x $HEIGHT" != "263 x 140" ]]; then
                echo "$window"
                return 0
            fi
        done
        sleep 0.1
    done
    Fail "process $pid showed no notice"
}

# A left click at ($2, $3) inside window $1.
ClickIn() {
    xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

# Waits until the screen pixel ($1, $2) has the colour $3 (RRGGBB, upper case).
WaitForPixel() {
    local x=$1 y=$2 colour=$3 i seen
    for ((i = 0; i < wait_limit * 10; i++)); do
        seen=$(import -window root -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
            grep -o '#[0-9A-F]\{6\}' | head -n 1)
        [[ "$seen" == "#$colour" ]] && return 0
        sleep 0.1
    done
    Fail "pixel ($x, $y) is $seen, not #$colour"
}
