#!/usr/bin/env bash
# The program's windows as the window system receives them and as the screen shows them, in a
# private X display, bare or under a real window manager: each window asks for the title-bar
# buttons it has and no others, and for a fixed size; each sits centered on the screen's work area
# (the screen less the window manager's panels), the notice box too once it has its final size;
# the Chinese text on the screen is solid ink; and under a window manager the notice's title bar
# shows its caption whole.
# Usage: windows_look_test.sh PROGRAM SCREEN_MEASURE [WINDOW_MANAGER]
set -euo pipefail

program=$1
measure=$2
manager=${3:-}
source "$(dirname "$0")/../../tools/x_session.sh"

if [[ -n $manager ]] && ! HaveWindowManager "$manager"; then
    echo "SKIP: the window manager $manager is not installed here"
    exit 77
fi
KeepTidy
screen_width=1280 screen_height=1024
StartDisplay "${screen_width}x$screen_height" $manager
where=${manager:-the bare display}

# The Motif hints' bits, as window managers read them.
declare -A function_bit=([resize]=2 [move]=4 [minimize]=8 [maximize]=16 [close]=32)
declare -A decoration_bit=([title]=8 [menu]=16 [minimize]=32 [maximize]=64)

# Checks the hints of window $1, called $2: its size $3 x $4 as both least and greatest size,
# then words "function:NAME", "no-function:NAME", "decoration:NAME", "no-decoration:NAME".
# A hint that leaves the decorations out lets the window manager draw its own: only the
# functions then say which boxes do anything.
CheckHints() {
    local window=$1 name=$2 width=$3 height=$4 motif flags functions decorations word bit
    shift 4
    xprop -id "$window" WM_NORMAL_HINTS >"$work/hints"
    grep -q "minimum size: $width by $height\$" "$work/hints" &&
        grep -q "maximum size: $width by $height\$" "$work/hints" ||
        Fail "$name does not ask for a fixed size of $width x $height: $(cat "$work/hints")"
    motif=$(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.* = //p')
    [[ -n $motif ]] || Fail "$name has no Motif hints"
    IFS=', ' read -r flags functions decorations _ <<<"$motif"
    ((flags & 1)) || Fail "$name leaves its functions to the window manager: $motif"
    for word in "$@"; do
        case $word in
            function:*) bit=${function_bit[${word#*:}]}
                ((functions & bit)) || Fail "$name asks for no ${word#*:} function: $motif" ;;
            no-function:*) bit=${function_bit[${word#*:}]}
                ((functions & bit)) && Fail "$name asks for the ${word#*:} function: $motif" ;;
            decoration:*) bit=${decoration_bit[${word#*:}]}
                ((flags & 2 && decorations & bit)) || Fail "$name asks for no ${word#*:} button: $motif" ;;
            no-decoration:*) bit=${decoration_bit[${word#*:}]}
                ((flags & 2 && decorations & bit)) && Fail "$name asks for a ${word#*:} button: $motif" ;;
        esac
    done
    return 0
}

# Runs the check "$@" until it holds, a tenth of a second apart; fails with its last complaint
# when it never does. What a window shows may take a moment to reach the screen.
Eventually() {
    local i
    for ((i = 0; i < wait_limit * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    cat "$work/output" >&2
    Fail "$complaint under $where"
}

# The work area as "LEFT TOP WIDTH HEIGHT": the screen less the panels that a window manager
# keeps, the whole screen where nothing says otherwise.
WorkArea() {
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.* = //p')
    if [[ -n $area ]]; then
        IFS=', ' read -r left top width height _ <<<"$area"
        echo "$left $top $width $height"
    else
        echo "0 0 $screen_width $screen_height"
    fi
}

# Whether the frame of window $1, called $2, is centered on the work area within 2 pixels.
Centered() {
    local left top width height area_left area_top area_width area_height dx dy
    read -r left top width height <<<"$(FrameOf "$1")"
    read -r area_left area_top area_width area_height <<<"$(WorkArea)"
    dx=$((2 * (left - area_left) + width - area_width))
    dy=$((2 * (top - area_top) + height - area_height))
    complaint="$2's frame ($width x $height at $left,$top) is not centered on the work area"
    complaint+=" ($area_width x $area_height at $area_left,$area_top)"
    ((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4))
}

# Whether the text in the area $3 $4 $5 $6 of window $1's client area, called $2, is at least
# 60 % solid ink on the screen.
Solid() {
    local left top share solid ink
    read -r left top _ <<<"$(ClientAreaOf "$1")"
    import -window root "$work/screen.png"
    read -r share solid ink <<<"$("$measure" ink "$work/screen.png" $((left + $3)) $((top + $4)) "$5" "$6")"
    complaint="$2: $solid of $ink ink pixels solid ($share %)"
    ((ink > 20 && share >= 60))
}

# The title bar of window $1, as "LEFT TOP WIDTH HEIGHT": the frame above the client area,
# inside the side borders.
TitleBar() {
    local top left client_top width
    read -r _ top _ <<<"$(FrameOf "$1")"
    read -r left client_top width _ <<<"$(ClientAreaOf "$1")"
    echo "$left $top $width $((client_top - top))"
}

# Whether the main window's title bar at $main_bar looks on the screen as it did a tenth of a
# second ago; the screen is then in $work/main.png.
BarSettled() {
    local code=0
    import -window root "$work/before.png"
    sleep 0.1
    import -window root "$work/main.png"
    complaint="the main window's title bar does not settle"
    # shellcheck disable=SC2086 # the bar is four numbers
    "$measure" changed "$work/before.png" "$work/main.png" $main_bar >/dev/null || code=$?
    ((code == 1))  # unchanged
}

# Whether the title bar of window $1 shows the caption whole, as the title bar in the picture
# $2 at $3 $4 $5 $6 shows it.
CaptionWhole() {
    import -window root "$work/bar.png"
    complaint="the notice's title bar does not show its caption whole"
    "$measure" same-caption "$2" "$3" "$4" "$5" "$6" "$work/bar.png" $(TitleBar "$1") >/dev/null
}

"$program" >"$work/output" 2>&1 &
program_pid=$!

login=$(WaitForWindow "$program_pid" 登录 263 140)
CheckHints "$login" "the start-up dialog" 263 140 function:move \
    no-function:close no-function:minimize no-function:maximize \
    no-decoration:menu no-decoration:minimize no-decoration:maximize
Eventually Centered "$login" "the start-up dialog"
Eventually Solid "$login" "建立游戏" 36 60 53 17

ClickControl "$login" login-about
about=$(WaitForWindow "$program_pid" 关于 278 210)
# Qt asks for the window menu with every close button, as the platform's dialog border has one.
CheckHints "$about" "the About dialog" 278 210 function:close decoration:title \
    no-function:minimize no-function:maximize no-decoration:minimize no-decoration:maximize
Eventually Centered "$about" "the About dialog"
Eventually Solid "$about" "the About text" 24 72 230 96
ClickControl "$about" about-ok
WaitForGone "$about"

ClickControl "$login" login-ok # as the host
main=$(WaitForWindow "$program_pid" 墨竹网络五子棋 563 400)
CheckHints "$main" "the main window" 563 400 function:minimize function:close decoration:menu \
    decoration:minimize no-function:maximize no-decoration:maximize
Eventually Centered "$main" "the main window"
# Inside the list's frame, right of the icon.
Eventually Solid "$main" "the status line 等待对方连接" 420 2 130 16
if [[ -n $manager ]]; then
    # Its title bar with the focus, as the notice's will have it, once the window manager has
    # drawn it so.
    xdotool windowactivate --sync "$main"
    main_bar=$(TitleBar "$main")
    Eventually BarSettled
fi

# A press on the board before anyone has joined: "没有连接，不能行棋。"
ClickIn "$main" 200 200
notice=$(WaitForOtherWindow "$program_pid" 墨竹网络五子棋 "$main")
read -r _ _ width height <<<"$(ClientAreaOf "$notice")"
CheckHints "$notice" "the notice" "$width" "$height" function:close decoration:title \
    decoration:menu no-function:minimize no-function:maximize \
    no-decoration:minimize no-decoration:maximize
Eventually Centered "$notice" "the notice"
[[ -z $manager ]] || Eventually CaptionWhole "$notice" "$work/main.png" $main_bar
xdotool windowfocus --sync "$notice" key Return
WaitForGone "$notice"
echo "PASS: the windows' hints, places and text under $where"
