#!/usr/bin/env bash
# Two real copies of the game on two hosts of a test network (private namespaces joined by a
# virtual Ethernet pair, each with its own system bus and avahi-daemon), shown in one private
# X display and driven with xdotool as players would:
#  1. the host creates a game and is announced; the guest chooses 加入游戏, its host field
#     offers the game in a list that drops by itself, where a click on 关于 opens the About box
#     at once; the guest opens the list again, picks the game (the field then holds the host's
#     ".local" name) and presses Enter; the announcement is gone once the guest is connected; they play to the
#     end over the link;
#  2. with no avahi-daemon on the guest's host the dialog is as it always was: nothing is
#     offered, the host's address is typed by hand, and they play to the end again.
# Reports itself skipped (77) where the test network cannot be built.
# Usage: two_hosts_play.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../support/lan_rig.sh"
RigOwnTmp "$0" "$@"
program=$(realpath "$1")
here=$(dirname "$0")
source "$here/../../tools/x_session.sh"
source "$here/game_to_the_end.sh"

work=$(mktemp -d)
cleanup() {
    local status=$?
    if [[ $status != 0 && $status != 77 ]]; then
        tail -n 20 "$work"/*.log >&2 2>/dev/null || true
    fi
    RigCleanup
    StopDisplay
    rm -rf "$work"
}
trap cleanup EXIT
RigCheck
RigHost host
RigHost guest
RigLink host guest 192.0.2.1/24 192.0.2.2/24
RigDaemons host
RigDaemons guest
StartDisplay 1280x800
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

title=墨竹网络五子棋
service=$(RigMachineName host)
type=_mozhu-gomoku._tcp

# Whether the host's game is announced, as the guest's host sees the network.
Announced() {
    RigRun guest avahi-browse --parsable --terminate "$type" | grep -q ";$service;$type;"
}
NotAnnounced() {
    ! Announced
}

# The visible windows of process $1 other than window $2: the field's drop-down list is one.
OtherWindows() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
        [[ $window == "$2" ]] || echo "$window"
    done
}

# Starts a host copy on the host and creates a game; sets host_pid and host_main.
StartHostCopy() {
    local login
    RigSpawn host "$program" >"$work/host.log" 2>&1
    host_pid=$rig_spawned
    login=$(WaitForWindow "$host_pid" 登录 263 140)
    ClickIn "$login" 232 19                        # 确定, with 建立游戏 selected as at start
    host_main=$(WaitForWindow "$host_pid" "$title" 563 400)
    xdotool windowmove --sync "$host_main" 0 0
}

# Whether process $1 runs a thread that talks to avahi-daemon.
TalksToTheDaemon() {
    grep -qx 'avahi session' /proc/"$1"/task/*/comm 2>/dev/null
}

# Starts a guest copy on the guest and chooses 加入游戏; sets guest_pid and guest_login.
# Nothing of the browse may run before the choice, and so before the dialog's first frame.
StartGuestCopy() {
    RigSpawn guest "$program" >"$work/guest.log" 2>&1
    guest_pid=$rig_spawned
    guest_login=$(WaitForWindow "$guest_pid" 登录 263 140)
    ! TalksToTheDaemon "$guest_pid" || Fail "the guest's dialog looked for games before 加入游戏"
    ClickIn "$guest_login" 130 68                  # 加入游戏: the focus goes into the field
    RigWaitFor "the guest's browse" TalksToTheDaemon "$guest_pid"
}

JoinedGuest() {
    guest_main=$(WaitForWindow "$guest_pid" "$title" 563 400)
    xdotool windowmove --sync "$guest_main" 640 0
}

# 1. The game found and picked.
StartHostCopy
RigWaitFor "the host's announcement on the guest's host" Announced
StartGuestCopy
list=
for ((i = 0; i < wait_limit * 10; i++)); do
    list=$(OtherWindows "$guest_pid" "$guest_login" | head -n1)
    [[ -n $list ]] && break
    sleep 0.1
done
[[ -n $list ]] || Fail "the host field offered no game"
# The list dropped by itself; a click outside it acts at once, as well as closing it.
ClickIn "$guest_login" 232 95                      # 关于
about=$(WaitForWindow "$guest_pid" 关于 278 210)
ClickIn "$about" 240 187                           # its 确定
WaitForGone "$about"
WaitForGone "$list"
xdotool key Down                                   # the field's drop-down key opens it again
for ((i = 0; i < wait_limit * 10; i++)); do
    xdotool search --onlyvisible --pid "$guest_pid" 2>/dev/null | grep -qx "$list" && break
    sleep 0.1
done
ClickIn "$list" 10 7                               # the first line of the list
xdotool key --clearmodifiers ctrl+a ctrl+c
picked=$(xclip -selection clipboard -out)
[[ $picked == "$service.local" ]] || Fail "picking the game filled the field with '$picked'"
xdotool key Return
JoinedGuest
RigWaitFor "the end of the announcement once the guest is connected" NotAnnounced
PlayToTheEnd "$host_pid" "$host_main" "$guest_pid" "$guest_main" "$work/host.log" "$work/guest.log"

# 2. No daemon on the guest's host: the address typed by hand.
RigStopResponder guest
StartHostCopy
StartGuestCopy
xdotool type --delay 20 192.0.2.1
sleep 1  # as long as a list took to open with the daemon, and more
[[ -z $(OtherWindows "$guest_pid" "$guest_login") ]] || Fail "a list opened with no daemon"
xdotool key Return
JoinedGuest
PlayToTheEnd "$host_pid" "$host_main" "$guest_pid" "$guest_main" "$work/host.log" "$work/guest.log"
echo "PASS: the two hosts found each other, played to the end, and played again by address"
