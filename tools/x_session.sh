# Helpers for scripts that drive the program in a private X display with xdotool, as a
# player would. Sourced by the end-to-end and start tests and by tools/screenshots. Every
# helper fails the script (exit 1) when what it waits for does not come, except WaitForEnd,
# which returns 124, and PlayPair and those it uses, which tools/play --pair runs on the
# player's own display.

wait_limit=${WAIT_LIMIT:-30}   # seconds to wait for anything the program should show

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a free display number and points DISPLAY at it. Given only a size, the display
# has no window manager: windows have no title bars and stay where they are put. Given the name
# of a window manager after the size (see StartWindowManager), it runs on the display and frames
# and places the windows as on a player's desktop. The number is one whose lock file no X server
# holds: an X server in another network namespace cannot see this one's socket, so only the lock
# files tell which numbers are taken, and one that loses the race for a lock file tries the next.
StartDisplay() {
    local size=${1:-1280x800} manager=${2:-} number_file number i
    number_file=$(mktemp)
    for ((number = 10; number < 1000; number++)); do
        [[ -e /tmp/.X$number-lock ]] && continue
        Xvfb ":$number" -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$number_file" \
            >/dev/null 2>&1 &
        xvfb_pid=$!
        for ((i = 0; i < wait_limit * 10; i++)); do
            [[ -s $number_file ]] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        [[ -s $number_file ]] && break
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    done
    [[ -s $number_file ]] || Fail "Xvfb did not start"
    DISPLAY=:$(head -n1 "$number_file")
    rm -f "$number_file"
    export DISPLAY
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    # Window captions are Chinese: xdotool matches them only in a UTF-8 locale, whatever
    # locale the caller runs in.
    export LC_ALL=C.UTF-8
    [[ -z $manager ]] || StartWindowManager "$manager"
}

# The command that runs window manager $1 as a player's desktop has it: openbox, xfwm4 (Xfce),
# kwin (Plasma on X11), mutter (GNOME on X11), fluxbox or icewm.
WindowManagerCommand() {
    case $1 in
        openbox) echo openbox --sm-disable ;;
        xfwm4) echo xfwm4 --compositor=off --sm-client-disable ;;
        kwin) echo kwin_x11 --replace ;;
        mutter) echo mutter --x11 --replace --sm-disable ;;
        fluxbox) echo fluxbox ;;
        icewm) echo icewm ;;
        *) return 1 ;;
    esac
}

# Whether window manager $1 can run here as a desktop has it; KWin frames windows only with the
# decoration that Plasma ships.
HaveWindowManager() {
    local command
    command=$(WindowManagerCommand "$1") || return 1
    command -v "${command%% *}" >/dev/null || return 1
    [[ $1 != kwin ]] || compgen -G "/usr/lib/*/qt5/plugins/org.kde.kdecoration2/*breeze*" >/dev/null
}

# Starts window manager $1 (one of WindowManagerCommand's) with its packaged settings, whatever
# the caller's own are, and waits until it has taken over the display. Those that keep their
# settings behind a session bus get a bus of their own.
StartWindowManager() {
    local manager=$1 command i
    HaveWindowManager "$manager" || Fail "no such window manager here: $manager"
    read -ra command <<<"$(WindowManagerCommand "$manager")"
    wm_config=$(mktemp -d)
    case $manager in
        # A style of its own: the packaged one calls for a wallpaper program that a bare
        # system lacks, which then reports so in a window of its own. Its title font, as
        # icewm's, is one with Chinese characters, as a Chinese desktop sets it.
        fluxbox) printf '%s\n' 'background: none' '*.font: AR PL UMing CN-10' >"$wm_config/style"
            echo "session.styleFile: $wm_config/style" >"$wm_config/init"
            command+=(-rc "$wm_config/init") ;;
        icewm) echo 'TitleFontNameXft="AR PL UMing CN:size=10"' >"$wm_config/preferences" ;;
        xfwm4 | kwin | mutter)
            { read -r wm_bus_address && read -r wm_bus_pid; } < <(
                dbus-daemon --session --fork --print-address=1 --print-pid=1)
            command=(env DBUS_SESSION_BUS_ADDRESS="$wm_bus_address" "${command[@]}") ;;
    esac
    XDG_CONFIG_HOME=$wm_config XDG_DATA_HOME=$wm_config/data XDG_CACHE_HOME=$wm_config/cache \
        ICEWM_PRIVCFG=$wm_config "${command[@]}" >/dev/null 2>&1 &
    wm_pid=$!
    for ((i = 0; i < wait_limit * 10; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2>/dev/null || Fail "$manager ended at its start"
        sleep 0.1
    done
    Fail "$manager did not take over the display"
}

StopDisplay() {
    local pid
    # The window manager has nothing to save, and one may hang in its own handler of the
    # polite signal (fluxbox does).
    [[ -z ${wm_pid:-} ]] || kill -KILL "$wm_pid" 2>/dev/null || true
    [[ -z ${xvfb_pid:-} ]] || kill "$xvfb_pid" 2>/dev/null || true
    for pid in "${wm_pid:-}" "${xvfb_pid:-}"; do
        [[ -z $pid ]] || wait "$pid" 2>/dev/null || true
    done
    # Forked, so not a child to wait for.
    [[ -z ${wm_bus_pid:-} ]] || kill "$wm_bus_pid" 2>/dev/null || true
    [[ -z ${wm_config:-} ]] || rm -rf "$wm_config"
    xvfb_pid= wm_pid= wm_config= wm_bus_pid=
}

# Ends the processes whose ids are given (empty ones are passed over) and waits for them: a host
# still listening would keep the next test off the port.
EndProcesses() {
    local pid
    for pid in "$@"; do
        [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
    done
    for pid in "$@"; do
        [[ -z $pid ]] || wait "$pid" 2>/dev/null || true
    done
}

# The one tidy-up of a script that drives the program in a private X display: makes the scratch
# folder $work and, when the script ends, runs the script's own tidy-up first where it named one
# (a command, such as a test network's RigCleanup), ends the processes whose ids are in
# $program_pid and session_pids (EndProcesses), stops the display, shows the end of each log in
# $work when the script failed, and removes the folder.
KeepTidy() {
    work=$(mktemp -d)
    program_pid=
    session_pids=()
    session_tidy_up=${1:-}
    trap EndSession EXIT
}

EndSession() {
    local status=$?
    if [[ $status != 0 && $status != 77 ]]; then
        tail -n 20 "$work"/*.log >&2 2>/dev/null || true
    fi
    [[ -z $session_tidy_up ]] || $session_tidy_up
    EndProcesses "$program_pid" "${session_pids[@]}"
    StopDisplay
    rm -rf "$work"
}

# Where the controls that the scripts click sit, as "X Y" in the client area of the start-up
# dialog (263 x 140) and of the About box (278 x 210).
declare -gA control_at=(
    [login-ok]="232 19"      # 确定
    [login-about]="232 95"   # 关于
    [login-exit]="232 123"   # 退出
    [login-join]="130 68"    # 加入游戏: the focus then goes into the host name field
    [login-host]="120 110"   # the host name field
    [about-ok]="240 187"     # the About box's 确定
)

# Prints where control $1 (one of control_at's) sits in its window's client area, as "X Y".
ControlAt() {
    [[ -n ${control_at[$1]:-} ]] || Fail "no control $1 in control_at"
    echo "${control_at[$1]}"
}

# A left click on control $2 (one of control_at's) of window $1.
ClickControl() {
    local at
    at=$(ControlAt "$2")
    # shellcheck disable=SC2086 # the point is two words
    ClickIn "$1" $at
}

# Waits until the command "${@:2}" succeeds, a tenth of a second apart; fails saying that $1
# did not come when it never does.
WaitFor() {
    local what=$1 i
    shift
    for ((i = 0; i < wait_limit * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    Fail "$what did not come"
}

# Waits for the process $1, a child of the script, to end; returns its exit code, or 124 when it
# does not end.
WaitForEnd() {
    local i
    for ((i = 0; i < wait_limit * 10; i++)); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && return 124
    wait "$1"
}

# Prints the client area of window $1 on the screen as "LEFT TOP WIDTH HEIGHT". (xdotool's
# position of a window that a window manager has framed is off by the frame.)
ClientAreaOf() {
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { left = $2 } /Absolute upper-left Y/ { top = $2 }
        /^ *Width/ { width = $2 } /^ *Height/ { height = $2 }
        END { print left + 0, top + 0, width + 0, height + 0 }'
}

# Prints the frame of window $1 on the screen as "LEFT TOP WIDTH HEIGHT": its client area with
# the borders and title bar that a window manager reports it draws around it (none without one).
FrameOf() {
    local window=$1 extents left top width height l=0 r=0 t=0 b=0
    read -r left top width height <<<"$(ClientAreaOf "$window")"
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p')
    if [[ -n $extents ]]; then
        IFS=', ' read -r l r t b <<<"$extents"
    fi
    echo "$((left - l)) $((top - t)) $((width + l + r)) $((height + t + b))"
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
    Fail "process $pid showed no window \"$caption\" $width${width:+x}$height; it shows:" \
        "$(VisibleWindowsOf "$pid")"
}

# The visible windows of process $1, each as its caption, size and place, on one line.
VisibleWindowsOf() {
    local window
    for window in $(xdotool search --all --onlyvisible --pid "$1" --name . 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
        printf '"%s" %sx%s at %s,%s; ' "$(xdotool getwindowname "$window" 2>/dev/null)" \
            "$WIDTH" "$HEIGHT" "$X" "$Y"
    done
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

# Waits until the screen pixel ($1, $2) has the color $3 (RRGGBB, upper case).
WaitForPixel() {
    local x=$1 y=$2 color=$3 i seen=
    for ((i = 0; i < wait_limit * 10; i++)); do
        seen=$(import -window root -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
            grep -o '#[0-9A-F]\{6\}' | head -n 1)
        [[ "$seen" == "#$color" ]] && return 0
        sleep 0.1
    done
    Fail "pixel ($x, $y) is $seen, not #$color"
}

# Starts two copies of the program $1 for one person to play both sides, as tools/play --pair
# does, and returns once both have ended, with the first code other than 0. Each copy centers
# its windows on the screen, so the two would open on the very same spot: on X11 each copy's
# start-up dialog, and then its main window, is moved into a half of the screen of its own as it
# opens, the first copy's to the left and the second's to the right.
PlayPair() {
    local copies=() half copy code status=0
    for half in 0 1; do
        "$1" &
        copies+=($!)
        if [[ -n ${DISPLAY:-} ]]; then
            PlaceCopy "${copies[half]}" "$half" &
        fi
    done
    for copy in "${copies[@]}"; do
        code=0
        wait "$copy" || code=$?
        ((status)) || status=$code
    done
    wait
    return "$status"
}

# Moves the windows of the copy whose process id is $1 into the half $2 of the screen (0 the
# left, 1 the right) as they open: its start-up dialog, then its main window. Returns once the
# main window is in place, or the copy has ended.
PlaceCopy() {
    local pid=$1 half=$2 caption window
    for caption in 登录 墨竹网络五子棋; do
        window=
        # No time limit: the main window opens once the player has chosen, however long that
        # takes; the wait ends with the copy.
        while [[ -z $window ]]; do
            kill -0 "$pid" 2>/dev/null || return 0
            window=$(WindowsOf "$pid" "$caption" | head -n1)
            [[ -n $window ]] || sleep 0.1
        done
        KeepInHalf "$window" "$half"
    done
}

# Moves window $1 so that its frame is centered in the half $2 of the screen's work area, and
# keeps it there until it has stayed for a second: the program centers its windows itself as
# they open, and again once the window manager has told their frames.
KeepInHalf() {
    local window=$1 half=$2 area_left area_top area_width area_height left top width height
    local client_left client_top target_left target_top stayed=0 i
    read -r area_left area_top area_width area_height <<<"$(WorkArea)"
    for ((i = 0; i < wait_limit * 10 && stayed < 10; i++)); do
        xwininfo -id "$window" >/dev/null 2>&1 || return 0
        read -r left top width height <<<"$(FrameOf "$window")"
        target_left=$((area_left + half * area_width / 2 + (area_width / 2 - width) / 2))
        target_left=$((target_left < area_left ? area_left : target_left))
        ((target_left + width <= area_left + area_width)) ||
            target_left=$((area_left + area_width - width))
        target_top=$((area_top + (area_height - height) / 2))
        if ((left == target_left && top == target_top)); then
            stayed=$((stayed + 1))
        else
            stayed=0
            # The program's windows keep their place as the window manager frames them: the
            # position asked for is the client area's.
            read -r client_left client_top _ <<<"$(ClientAreaOf "$window")"
            xdotool windowmove "$window" $((client_left + target_left - left)) \
                $((client_top + target_top - top)) 2>/dev/null || return 0
        fi
        sleep 0.1
    done
}

# Prints the part of the screen that panels leave to windows as "LEFT TOP WIDTH HEIGHT": the
# work area a window manager announces, else the whole screen.
WorkArea() {
    local area left top width height
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.* = //p')
    if [[ -n $area ]]; then
        IFS=', ' read -r left top width height _ <<<"$area"
        echo "$left $top $width $height"
    else
        xdotool getdisplaygeometry | awk '{ print 0, 0, $1, $2 }'
    fi
}
