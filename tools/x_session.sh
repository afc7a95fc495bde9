# Helpers for scripts that drive the program in a private X display with xdotool, as a
# player would. Sourced by the end-to-end and start tests and by tools/screenshots. Every
# helper fails the script (exit 1) when what it waits for does not come.

wait_limit=${WAIT_LIMIT:-30}   # seconds to wait for anything the program should show

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a display number it picks itself and points DISPLAY at it. The display has
# no window manager: windows have no title bars and stay where they are put.
StartDisplay() {
    local size=${1:-1280x800} number_file i
    number_file=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < wait_limit * 10; i++)); do
        [[ -s $number_file ]] && break
        sleep 0.1
    done
    [[ -s $number_file ]] || Fail "Xvfb did not start"
    DISPLAY=:$(head -n1 "$number_file")
    rm -f "$number_file"
    export DISPLAY
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    # Window captions are Chinese: xdotool matches them only in a UTF-8 locale, whatever
    # locale the caller runs in.
    export LC_ALL=C.UTF-8
}

StopDisplay() {
    if [[ -n "${xvfb_pid:-}" ]]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}

# The visible windows of process $1 captioned exactly $2, one id per line.
WindowsOf() {
    xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null || true
}

# Prints the id of the visible window of process $1 captioned $2; with $3 x $4 given, only
# one of that size.
WaitForWindow() {
    local pid=$1 caption=$2 width=${3:-} height=${4:-} i window
    for ((i = 0; i < wait_limit * 10; i++)); do
        for window in $(WindowsOf "$pid" "$caption"); do
            if [[ -n $width ]]; then
                eval "$(xdotool getwindowgeometry --shell "$window")"
                [[ $WIDTH == "$width" && $HEIGHT == "$height" ]] || continue
            fi
            echo "$window"
            return 0
        done
        kill -0 "$pid" 2>/dev/null || Fail "process $pid ended before it showed \"$caption\""
        sleep 0.1
    done
    Fail "process $pid showed no window \"$caption\" $width${width:+x}$height"
}

# Prints the id of a visible window of process $1 captioned $2 other than window $3.
WaitForOtherWindow() {
    local pid=$1 caption=$2 known=$3 i window
    for ((i = 0; i < wait_limit * 10; i++)); do
        for window in $(WindowsOf "$pid" "$caption"); do
            [[ $window == "$known" ]] && continue
            echo "$window"
            return 0
        done
        sleep 0.1
    done
    Fail "process $pid showed no second window \"$caption\""
}

WaitForGone() {
    local window=$1 i
    for ((i = 0; i < wait_limit * 10; i++)); do
        xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$window" || return 0
        sleep 0.1
    done
    Fail "window $window did not close"
}

# A left click at ($2, $3) of window $1's client area.
ClickIn() {
    xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

# Waits until the screen pixel ($1, $2) has the colour $3 (RRGGBB, upper case).
WaitForPixel() {
    local x=$1 y=$2 colour=$3 i seen=
    for ((i = 0; i < wait_limit * 10; i++)); do
        seen=$(import -window root -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
            grep -o '#[0-9A-F]\{6\}' | head -n 1)
        [[ "$seen" == "#$colour" ]] && return 0
        sleep 0.1
    done
    Fail "pixel ($x, $y) is $seen, not #$colour"
}
